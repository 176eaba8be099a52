// What the plan draws: the networks' pipes and structures with their sizes
// and, when a report was read, what the import did to each.
#include <algorithm>

#include "standin/civil/civil_document.h"
#include "standin/civil/plan.h"

namespace standin::civil {
namespace {

bool IsTarget(const ImportReport& report, const std::u16string& network) {
    return std::find(report.targetNetworks.begin(), report.targetNetworks.end(), network) !=
           report.targetNetworks.end();
}

// The report's outcome for a drawing item. Items of a network the import
// went to that the report does not list are items the file lacks.
PlanOutcome OutcomeOf(const ImportReport* report, PlanKind kind, const std::u16string& network,
                      const std::u16string& name) {
    if (!report) return PlanOutcome::None;
    const ImportReport::Key key{kind, network, name};
    if (report->missingFromFile.count(key)) return PlanOutcome::MissingFromFile;
    if (auto it = report->outcomes.find(key); it != report->outcomes.end()) return it->second;
    return IsTarget(*report, network) ? PlanOutcome::MissingFromFile : PlanOutcome::None;
}

void AddNetwork(const Network& n, const ImportReport* report, PlanScene* scene,
                std::size_t* matched) {
    scene->networks.push_back(n.name());
    for (const Pipe* p : n.pipes()) {
        PlanPipe pp;
        pp.name = p->name();
        pp.network = n.name();
        pp.start = p->start();
        pp.end = p->end();
        pp.innerWidthMm = p->innerDiameter().value_or(0.0) * 1000.0;
        pp.outcome = OutcomeOf(report, PlanKind::Pipe, pp.network, pp.name);
        pp.problem = report && report->problems.count({PlanKind::Pipe, pp.network, pp.name});
        if (report && report->outcomes.count({PlanKind::Pipe, pp.network, pp.name})) ++*matched;
        scene->pipes.push_back(std::move(pp));
    }
    for (const Structure* s : n.structures()) {
        PlanStructure ps;
        ps.name = s->name();
        ps.network = n.name();
        ps.at = s->position();
        ps.rotation = s->rotation();
        const std::optional<double> length = s->innerLength();
        ps.box = length.has_value();
        ps.widthM = s->innerDiameter().value_or(0.0);
        ps.lengthM = length.value_or(ps.widthM);
        ps.outcome = OutcomeOf(report, PlanKind::Structure, ps.network, ps.name);
        ps.problem = report && report->problems.count({PlanKind::Structure, ps.network, ps.name});
        if (report && report->outcomes.count({PlanKind::Structure, ps.network, ps.name}))
            ++*matched;
        scene->structures.push_back(std::move(ps));
    }
}

}  // namespace

PlanScene GatherScene(const CivilDocument& doc, const Network* only, const ImportReport* report) {
    PlanScene scene;
    scene.coloured = report != nullptr;
    std::size_t matched = 0;
    if (only) {
        AddNetwork(*only, report, &scene, &matched);
    } else {
        for (const Network* n : doc.networks()) AddNetwork(*n, report, &scene, &matched);
    }
    if (report) {
        // Items of the report that no drawn item carries: not imported into
        // the drawing, or of a network not drawn.
        std::size_t inDrawn = 0;
        for (const auto& [key, outcome] : report->outcomes)
            if (std::find(scene.networks.begin(), scene.networks.end(), std::get<1>(key)) !=
                scene.networks.end())
                ++inDrawn;
        scene.reportOnly = report->itemsWithoutDrawingName + (inDrawn - std::min(inDrawn, matched));
    }
    return scene;
}

}  // namespace standin::civil
