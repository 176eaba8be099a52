// civil.plan FILE.svg|FILE.png [NETWORK] [--report REPORT.json] [--extents]
#include "standin/civil/plan_command.h"

#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#include "standin/civil/civil_document.h"
#include "standin/civil/drawing_identity.h"
#include "standin/civil/plan.h"
#include "standin/console.h"
#include "standin/svg_text.h"

namespace standin::civil {
namespace {

// Turns the argument list of civil.plan into a picture file. The arguments are checked before the
// drawing is touched; then an optional import report is read and compared with the drawing, the
// scene is gathered, a frame is chosen and the SVG text is built in memory. That text is written
// as it is or rendered to PNG by a child process. Bad arguments, an unknown network or a failed
// write end the command with a message in *error, while an unusable report merely costs the plan
// its colours.
struct PlanArguments {
    std::string file;
    std::string network;
    // Kept apart from the name, so that an empty name given on the command line is still looked up
    // and not taken for no name.
    bool hasNetwork = false;
    std::string report;
    bool hasReport = false;
    bool extents = false;
};

// Options may stand before, between or after the positional arguments; the loop stops at the first
// argument that does not fit. *out may be partly filled when false is returned.
bool ReadArguments(const std::vector<std::string>& args, PlanArguments* out, std::string* error) {
    int positional = 0;
    bool ok = true;
    for (std::size_t i = 0; i < args.size() && ok; ++i) {
        if (args[i] == "--extents") {
            // A repeated option is refused: the second --extents finds the flag already set.
            ok = !out->extents;
            out->extents = true;
        } else if (args[i] == "--report") {
            // The next argument is taken as the path whatever it looks like, so "--report
            // --extents" names a report called --extents. As the last argument, --report has no
            // value and fails.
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
    const std::string suffix = std::filesystem::path(out->file).extension().string();
    // The comparison is exact, so plan.SVG is refused, and so is a bare ".svg", which has no
    // extension for std::filesystem.
    if (suffix != ".svg" && suffix != ".png") {
        *error = out->file +
                 ": the picture is written as SVG (FILE.svg) or PNG (FILE.png); give one of these "
                 "suffixes";
        return false;
    }
    return true;
}

extern "C" char** environ;

// Renders the SVG text to a PNG file with rsvg-convert, the renderer the
// demo uses: the text goes to a temporary file beside the picture, the
// program is started without a shell, and the temporary file is removed.
bool WritePng(const std::string& path, const std::string& svg, std::string* error) {
    const std::filesystem::path target(path);
    // For out/plan.png the pattern is out/.plan.png.svgXXXXXX; mkstemp replaces the six X in this
    // very string, so temp holds the real name afterwards.
    std::string temp =
        (target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path()) /
        ("." + target.filename().string() + ".svgXXXXXX");
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    // Declared once mkstemp has succeeded, so that each return below removes the file.
    struct Remove {
        std::string file;
        ~Remove() { std::remove(file.c_str()); }
    } removeTemp{temp};
    {
        // The inner block closes the stream before the renderer opens the file.
        std::ofstream out(temp, std::ios::binary);
        out << svg;
        if (!out.flush()) {
            *error = "cannot write " + path + ": the picture's temporary file could not be written";
            return false;
        }
    }
    std::string program = "rsvg-convert", format = "--format=png", option = "-o";
    std::string output = path;
    // posix_spawnp wants pointers to writable characters, hence the local strings, which must
    // outlive the call.
    char* argv[] = {program.data(), format.data(), option.data(),
                    output.data(),  temp.data(),   nullptr};
    pid_t pid = 0;
    // The error number comes back as the result, not in errno.
    if (const int failed = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
        failed != 0) {
        *error = "cannot write " + path +
                 ": rendering PNG needs rsvg-convert (Debian's librsvg2-bin), which could "
                 "not be started (" +
                 std::strerror(failed) + "); write FILE.svg instead";
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait; without the retry the status would be judged before the
    // child had ended.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = "cannot write " + path + ": rsvg-convert failed to render the picture";
        return false;
    }
    return true;
}

// The report must describe the drawing as it is now: the same file and the
// same revision of its networks (undo, or a change since, gives another).
bool ReportDescribesDrawing(const ImportReport& report, std::string* why) {
    if (!report.namesDrawing) return true;  // an older report: nothing to compare
    const std::u16string file = FromUtf8(DrawingFilePath());
    const std::u16string revision = FromUtf8(CivilContentRevision());
    // Paths are compared only when both are known; the revision below is compared even when it is
    // empty.
    if (!report.drawingFile.empty() && !file.empty() && report.drawingFile != file) {
        *why = "it describes the drawing " + ToUtf8(report.drawingFile) + ", not " + ToUtf8(file);
        return false;
    }
    if (report.drawingRevision != revision) {
        *why = "it describes revision " + ToUtf8(report.drawingRevision) +
               " of the drawing's networks, which are now "
               "at revision " +
               ToUtf8(revision) + " (changed or undone since the import)";
        return false;
    }
    return true;
}

std::string Summary(const std::string& file, const PlanScene& scene, const PlanStats& s) {
    std::string text = "Plan written to " + file + ": " + std::to_string(s.pipes) + " pipes, " +
                       std::to_string(s.structures) + " structures";
    if (s.outside) text += ", " + std::to_string(s.outside) + " items outside the view left out";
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
        if (!haveReport) {
            ConsoleWrite("civil.plan: no import report (" + why +
                         "); the plan is drawn without colours\n");
        } else if (!ReportDescribesDrawing(report, &why)) {
            ConsoleWrite("civil.plan: warning: the import report " + a.report +
                         " does not describe this drawing: " + why +
                         "; the plan is drawn without colours\n");
            haveReport = false;
            // The console has had the full reason; the legend gets this short one through
            // reportNote.
            why = "another state of the drawing";
        }
    }
    // Gathered before the frame is chosen, because ExtentsPlanFrame measures the scene's items.
    PlanScene scene = GatherScene(doc, only, haveReport ? &report : nullptr);
    scene.reportNote =
        haveReport ? "import report " + a.report
                   : (a.hasReport ? "no import report (" + why + ")" : "no import report given");
    const PlanFrame frame = a.extents ? ExtentsPlanFrame(scene) : CurrentPlanFrame();
    for (const std::string& note : frame.notes) ConsoleWrite("civil.plan: " + note + "\n");
    PlanStats stats;
    const std::string svg = PlanSvg(scene, frame, &stats);
    const bool png = std::filesystem::path(a.file).extension() == ".png";
    if (!(png ? WritePng(a.file, svg, error) : WriteSvgFile(a.file, svg, error))) return false;
    ConsoleWrite(Summary(a.file, scene, stats));
    return true;
}

}  // namespace standin::civil
