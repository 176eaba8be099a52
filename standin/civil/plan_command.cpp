// civil.plan FILE.svg [NETWORK] [--report REPORT.json]
#include "standin/civil/civil_document.h"
#include "standin/civil/plan.h"
#include "standin/civil/plan_command.h"
#include "standin/console.h"
#include "standin/svg_text.h"

namespace standin::civil {
namespace {

// Runs the console command that writes the network plan as an SVG file. The arguments are parsed
// first, then the optional network and report are looked up, the scene is gathered, and the
// current view is turned into a frame for drawing. Bad arguments, an unknown network or a failed
// write end the command with an error, while an unreadable report only costs the colours.
struct PlanArguments {
    std::string file;
    std::string network;
    bool hasNetwork = false;
    std::string report;
    bool hasReport = false;
};

// The option may stand anywhere: "a.svg --report r.json N" gives file a.svg, report r.json and
// network N. A third positional argument is an error.
bool ReadArguments(const std::vector<std::string>& args, PlanArguments* out, std::string* error) {
    int positional = 0;
    bool ok = true;
    for (std::size_t i = 0; i < args.size() && ok; ++i) {
        if (args[i] == "--report") {
            // Fails when no value follows or the option is repeated. The next argument is taken as
            // the value whatever it looks like.
            ok = i + 1 < args.size() && !out->hasReport;
            if (ok) out->report = args[++i];
            out->hasReport = true;
        } else if (positional == 0) {
            out->file = args[i];
            ++positional;
        } else if (positional == 1) {
            out->network = args[i];
            out->hasNetwork = true;
            ++positional;
        } else {
            ok = false;
        }
    }
    if (!ok || out->file.empty()) {
        *error = "usage: " + std::string(kPlanUsage);
        return false;
    }
    return true;
}

std::string Summary(const std::string& file, const PlanScene& scene, const PlanStats& s) {
    std::string text = "Plan written to " + file + ": " + std::to_string(s.pipes) + " pipes, " +
                       std::to_string(s.structures) + " structures";
    if (s.outside) text += ", " + std::to_string(s.outside) + " items outside the view left out";
    // The writer counts a name in labels before trying to place it, so labels is the total and
    // labelsLeftOut a part of it.
    if (s.labelsLeftOut)
        text += ", " + std::to_string(s.labelsLeftOut) + " of " + std::to_string(s.labels) +
                " names left out where they would overlap";
    text += scene.coloured ? "; coloured by " + scene.reportNote : "";
    return text + "\n";
}

}  // namespace

bool PlanCommand(const std::vector<std::string>& args, std::string* error) {
    PlanArguments a;
    if (!ReadArguments(args, &a, error)) return false;
    const CivilDocument& doc = ActiveDocument();
    // Null means all networks. An unknown name must stop the command, or a typing error would draw
    // everything.
    const Network* only = nullptr;
    if (a.hasNetwork) {
        only = doc.findNetwork(FromUtf8(a.network));
        if (!only) {
            *error = "no network is named \"" + a.network + "\"";
            return false;
        }
    }
    ImportReport report;
    bool haveReport = false;
    std::string why;
    if (a.hasReport) {
        haveReport = ReadImportReport(a.report, &report, &why);
        if (!haveReport) ConsoleWrite("civil.plan: no import report (" + why + "); the plan is drawn without colours\n");
    }
    PlanScene scene = GatherScene(doc, only, haveReport ? &report : nullptr);
    // Set after GatherScene so that this text is the one PlanSvg sees.
    scene.reportNote = haveReport ? "import report " + a.report : (a.hasReport ? "no import report (" + why + ")"
                                                                                : "no import report given");
    const PlanFrame frame = CurrentPlanFrame();
    for (const std::string& note : frame.notes) ConsoleWrite("civil.plan: " + note + "\n");
    PlanStats stats;
    const std::string svg = PlanSvg(scene, frame, &stats);
    // The summary comes after the write, so a failed write reports no success.
    if (!WriteSvgFile(a.file, svg, error)) return false;
    ConsoleWrite(Summary(a.file, scene, stats));
    return true;
}

}  // namespace standin::civil
