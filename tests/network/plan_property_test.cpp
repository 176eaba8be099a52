// The overview shown at OK is what the run does, across random drawings
// (items in several networks, moved, renamed, reversed, deleted), random
// files and changed choices: every item the plan calls found is the item the
// run updated, in its network; every item it calls new was created; nothing
// was created, moved or renamed that the overview did not list.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "network/import_plan.h"
#include "network/import_run.h"
#include "tests/network/import_host.h"

namespace {

using namespace importtest;

struct Scenario {
    std::mt19937 random;
    explicit Scenario(unsigned seed) : random(seed) {}
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(random); }
};

std::u16string Text(const std::string& s) { return standin::FromUtf8(s); }

// A chain of structures S0 ... Sn-1 on a line, with pipes n.000 between
// neighbours and a branch or two.
void FileModel(Scenario& s, ExchangeModel& model) {
    const int count = 3 + s.Below(6);
    for (int i = 0; i < count; ++i) {
        auto st = std::make_unique<QlStruct>();
        st->name = Text("S" + std::to_string(i));
        st->diameter = s.Chance(0.2) ? 2000 : 1200;
        st->easting = 1000 + 30.0 * i;
        st->northing = 2000 + (i % 2) * 10.0;
        st->coverLevel = 110 - 0.1 * i;
        st->invertLevel = 108 - 0.1 * i;
        st->given = {true, false, true, true, true, true};
        model.structs.Add(std::move(st));
    }
    for (int i = 0; i + 1 < count; ++i) {
        auto p = std::make_unique<QlPipe>();
        p->name = Text(std::to_string(i + 1) + ".000");
        p->diameter = s.Chance(0.2) ? 1000 : 300;
        p->usStruct = model.structs.GetAt(i);
        p->dsStruct = model.structs.GetAt(i + 1);
        p->usInvert = p->usStruct->invertLevel;
        p->dsInvert = p->dsStruct->invertLevel;
        p->given = {true, true, true, true, true};
        model.pipes.Add(std::move(p));
    }
}

// Networks A, B and C holding some of the file's items as they might stand
// after an earlier import, changed: moved, renamed, reversed, left out.
void Drawing(Scenario& s, const ExchangeModel& model) {
    sc::PartSize* pipeSize = Doc().findSize(u"Standard", u"Concrete Pipe", u"Pipe 300");
    sc::PartSize* manhole = Doc().findSize(u"Standard", u"Round Manhole", u"Manhole 1200");
    sc::Network* networks[] = {Doc().addNetwork(u"A"), Doc().addNetwork(u"B"),
                               Doc().addNetwork(u"C")};
    std::map<const QlStruct*, std::pair<sc::Network*, TvGePoint3d>> placed;
    for (const auto& st : model.structs) {
        if (s.Chance(0.25)) continue;
        sc::Network* n = networks[s.Below(3)];
        TvGePoint3d at{st->easting, st->northing, st->coverLevel};
        if (s.Chance(0.2)) at.x += 5;  // moved
        const std::u16string name = s.Chance(0.15) ? st->name + u"x" : st->name;
        if (n->addStructure(manhole, at, 0.0, name)) placed[st.get()] = {n, at};
    }
    for (const auto& p : model.pipes) {
        if (s.Chance(0.25)) continue;
        const auto up = placed.find(p->usStruct);
        const auto down = placed.find(p->dsStruct);
        sc::Network* n = up != placed.end() ? up->second.first : networks[s.Below(3)];
        TvGePoint3d a = up != placed.end()
                            ? up->second.second
                            : TvGePoint3d{p->usStruct->easting, p->usStruct->northing, 0};
        TvGePoint3d b = down != placed.end()
                            ? down->second.second
                            : TvGePoint3d{p->dsStruct->easting, p->dsStruct->northing, 0};
        a.z = p->usInvert + 0.15;
        b.z = p->dsInvert + 0.15;
        if (s.Chance(0.2)) std::swap(a, b);  // reversed
        const int naming = s.Below(4);
        const std::u16string name = naming == 0   ? p->name
                                    : naming == 1 ? u"NF " + p->name
                                    : naming == 2 ? u"X " + p->name
                                                  : u"Other " + p->name + u"b";
        n->addPipe(pipeSize, a, b, name);
    }
}

ImportChoices Choices(Scenario& s) {
    static const char16_t* const kNetworks[] = {u"A", u"B", u"C"};
    static const char16_t* const kPrefixes[] = {u"", u"NF", u"X"};
    ImportChoices c;
    c.partsList = u"Standard";
    c.pipeStyle = u"Storm";
    c.structureStyle = u"Storm";
    c.pipePrefix = kPrefixes[s.Below(3)];
    if (s.Chance(0.3)) {
        c.target = TargetNetwork::New;
        c.newNetworkName = u"New";
    } else {
        c.target = TargetNetwork::Existing;
        c.existingNetworkName = kNetworks[s.Below(3)];
        c.rename = s.Chance(0.3);
        c.renamedNetworkName = c.rename ? u"Renamed" : c.existingNetworkName;
    }
    return c;
}

// What a drawing item is before and after the run.
struct ItemState {
    std::u16string network;
    std::u16string name;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const ItemState&) const = default;
};

std::map<const void*, ItemState> Snapshot() {
    std::map<const void*, ItemState> items;
    for (sc::Network* n : Doc().networks()) {
        for (sc::Structure* st : n->structures())
            items[st] = {n->name(), st->name(), st->position().x, st->position().y, 0, 0};
        for (sc::Pipe* p : n->pipes())
            items[p] = {n->name(), p->name(), p->start().x, p->start().y, p->end().x, p->end().y};
    }
    return items;
}

bool Lists(const ImportPlan& plan, const std::u16string& item, std::set<FindingKind> kinds) {
    for (const Finding& f : plan.overview)
        if (f.item == item && kinds.count(f.kind)) return true;
    return false;
}

const std::set<FindingKind> kStructureMoved = {FindingKind::StructureElsewhere,
                                               FindingKind::StructurePosition};
const std::set<FindingKind> kPipeMoved = {FindingKind::PipeStartMoved, FindingKind::PipeEndMoved};
const std::set<FindingKind> kStructureRenamed = {FindingKind::StructureRenamed};
const std::set<FindingKind> kPipeRenamed = {FindingKind::PipeRenamed, FindingKind::PipeNameRenamed};

// The network a found item is in after the run.
std::u16string NetworkAfter(const std::u16string& found, const ImportPlan& plan,
                            const ImportRecord& record) {
    return plan.targetExists && found == plan.choices.existingNetworkName ? record.network : found;
}

class PlanPropertyTest : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override {
        ResetHost();
        ASSERT_TRUE(scratch.ok());
    }
    void TearDown() override { standin::ClearFaults(); }
    ScratchDirectory scratch;
};

TEST_P(PlanPropertyTest, TheRunDoesWhatTheOverviewAtOkSays) {
    Scenario s(GetParam());
    ExchangeModel model;
    FileModel(s, model);
    Drawing(s, model);
    NetworkImporter importer;
    std::vector<std::u16string> names;
    importer.session.GetNetworkNames(names);
    const ImportCatalogs catalogs{importer.pipeCatalog, importer.structCatalog};
    // A first plan for other choices, then the one shown at OK.
    MakeImportPlan(importer.session, model, catalogs, Choices(s), names);
    const ImportPlan plan = MakeImportPlan(importer.session, model, catalogs, Choices(s), names);
    ASSERT_FALSE(plan.refusal);
    const std::map<const void*, ItemState> before = Snapshot();

    const ImportRecord record = RunImport(importer, model, plan);

    const std::map<const void*, ItemState> after = Snapshot();
    std::set<const void*> matched;
    int created = 0;
    auto check = [&](const auto& planned, const ItemRecord& item) {
        SCOPED_TRACE(standin::ToUtf8(item.fileName));
        if (planned.mergedInto) return;
        if (planned.action == PlannedAction::Create) {
            EXPECT_EQ(item.placement.result, PlacementResult::Created);
            ++created;
            return;
        }
        if (planned.action == PlannedAction::NotImported) {
            EXPECT_EQ(item.placement.result, PlacementResult::NotImported);
            return;
        }
        EXPECT_TRUE(item.placement.result == PlacementResult::Updated ||
                    item.placement.result == PlacementResult::Unchanged);
    };
    ASSERT_EQ(record.items.size(), plan.structures.size() + plan.pipes.size());
    // A found item is updated in its network under the planned name; a rename
    // is listed. Its states before and after are handed back for more checks.
    auto found =
        [&](const auto& p, const void* key,
            const std::set<FindingKind>& renamed) -> std::pair<const ItemState*, const ItemState*> {
        matched.insert(key);
        const ItemState& was = before.at(key);
        const ItemState& now = after.at(key);
        EXPECT_EQ(now.network, NetworkAfter(was.network, plan, record)) << "updated in its network";
        EXPECT_EQ(now.name, p.name);
        if (now.name != was.name) {
            EXPECT_TRUE(Lists(plan, p.record->name, renamed));
        }
        return {&was, &now};
    };
    for (std::size_t i = 0; i < plan.structures.size(); ++i) {
        const PlannedStructure& p = plan.structures[i];
        check(p, record.items[i]);
        if (!p.item) continue;
        const auto [was, now] =
            found(p, dynamic_cast<sc::Structure*>(p.item.get()), kStructureRenamed);
        if (now->x0 != was->x0 || now->y0 != was->y0) {
            EXPECT_TRUE(Lists(plan, p.record->name, kStructureMoved));
        }
    }
    for (std::size_t j = 0; j < plan.pipes.size(); ++j) {
        const PlannedPipe& p = plan.pipes[j];
        check(p, record.items[plan.structures.size() + j]);
        if (!p.item) continue;
        const auto [was, now] = found(p, dynamic_cast<sc::Pipe*>(p.item.get()), kPipeRenamed);
        const bool moved = std::hypot(now->x0 - was->x0, now->y0 - was->y0) > 1e-9 ||
                           std::hypot(now->x1 - was->x1, now->y1 - was->y1) > 1e-9;
        // A pipe found between its structures stays between them (it may be
        // turned to run as the file says); one found by name and moved is listed.
        if (moved && p.matchedBy != MatchedBy::Position) {
            EXPECT_TRUE(Lists(plan, p.record->name, kPipeMoved));
        }
    }
    // Nothing else was touched, and only what the plan creates is new.
    for (const auto& [key, was] : before) {
        if (matched.count(key)) continue;
        ASSERT_TRUE(after.count(key));
        const ItemState& now = after.at(key);
        EXPECT_EQ(now.name, was.name);
        EXPECT_EQ(now.x0, was.x0);
        EXPECT_EQ(now.y0, was.y0);
        EXPECT_EQ(now.x1, was.x1);
        EXPECT_EQ(now.y1, was.y1);
        EXPECT_EQ(now.network, NetworkAfter(was.network, plan, record));
    }
    EXPECT_EQ(after.size(), before.size() + static_cast<std::size_t>(created));
}

INSTANTIATE_TEST_SUITE_P(RandomScenarios, PlanPropertyTest, ::testing::Range(1u, 151u));

}  // namespace
