// civil.plan beyond the picture of the current view: the frame of every
// item, PNG files, the marks of problem items, and colours only for the
// drawing state the report describes; view.set and view.extents.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "fixture.h"
#include "standin/civil/drawing_identity.h"
#include "standin/civil/plan.h"
#include "standin/civil/plan_command.h"
#include "standin/host_extensions.h"
#include "standin/view/view_state.h"

namespace {

using namespace civiltest;
namespace view = standin::view;

// The longer prefix keeps these files apart from those of the other plan tests, even within one
// process.
std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "plan_view_" + std::to_string(getpid()) + "_" + name;
}

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The width is 1.6 times the height; the last test counts on this shape when it gives view.set one
// of the two.
void SetPlanView(double cx, double cy, double height) {
    view::ResetViewState();
    view::ViewSnapshot snap = view::TakeSnapshot();
    snap.model.center = {cx, cy};
    snap.model.height = height;
    snap.model.width = height * 1.6;
    std::string error;
    ASSERT_TRUE(view::RestoreSnapshot(snap, &error)) << error;
}

// MH1 at the origin and MH2 at (40, 10), joined by P1.
SmallDrawing BuildDrawing() {
    SmallDrawing d = BuildSmallDrawing();
    d.net->addStructure(d.manhole->sizes()[0], {0, 0, 10}, 0, u"MH1");
    d.net->addStructure(d.manhole->sizes()[0], {40, 10, 10}, 0, u"MH2");
    d.net->addPipe(d.circular->sizes()[0], {0, 0, 8}, {40, 10, 7.5}, u"P1");
    return d;
}

// The result of one command run. svg and xml are filled after a successful run that wrote an SVG
// file, and stay empty after a failure or for a PNG.
struct PlanRun {
    bool ok = false;
    std::string error, console, svg;
    pugi::xml_document xml;
};

// Runs the command with its output captured and loads the picture back. The capture ends before
// any assertion can leave the function, so the next run can start its own.
void Plan(const std::vector<std::string>& args, PlanRun* r) {
    testing::internal::CaptureStdout();
    r->ok = standin::civil::PlanCommand(args, &r->error);
    r->console = testing::internal::GetCapturedStdout();
    // ok is tested first, so an empty argument list, which the command refuses, is not indexed.
    // The size test keeps the start position of the comparison from wrapping below zero.
    if (r->ok && args[0].size() > 4 && args[0].compare(args[0].size() - 4, 4, ".svg") == 0) {
        r->svg = ReadAll(args[0]);
        ASSERT_TRUE(r->xml.load_string(r->svg.c_str())) << r->svg;
    }
}

std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A report of the three items, with the drawing object given.
std::string Report(const std::string& drawing) {
    // The argument is pasted in as it is, so it must be empty or a complete member with its
    // trailing comma. MH1 wanted 1100 and got 1200, and P1 has a message, which makes two problem
    // items; MH2 matches exactly and has none.
    return R"({"format":"qlimport-report","version":1,"network":"Storm",)" + drawing + R"("items":[
      {"kind":"structure","fileName":"S1","outcome":"created","drawingItem":{"name":"MH1","network":"Storm"},
       "size":{"partId":"MH","wanted":{"SID":1100},"chosen":{"SID":1200},"exactMatch":false},"messages":[]},
      {"kind":"structure","fileName":"S2","outcome":"created","drawingItem":{"name":"MH2","network":"Storm"},
       "size":{"partId":"MH","wanted":{"SID":1200},"chosen":{"SID":1200},"exactMatch":true},"messages":[]},
      {"kind":"pipe","fileName":"1","outcome":"created","drawingItem":{"name":"P1","network":"Storm"},
       "size":null,"messages":[{"number":1302,"text":"Pipe P1: no size","logged":true}]}],"notInFile":[]})";
}

std::size_t Count(const PlanRun& r, const char* xpath) { return r.xml.select_nodes(xpath).size(); }

TEST(PlanView, ExtentsFrameEveryItemWhateverTheView) {
    BuildDrawing();
    SetPlanView(5000, 5000, 20);  // far from the network
    const std::string svg = TempPath("extents.svg");
    PlanRun current, extents;
    // Both runs write the same path, so the second also replaces an existing picture.
    ASSERT_NO_FATAL_FAILURE(Plan({svg}, &current));
    ASSERT_TRUE(current.ok) << current.error;
    EXPECT_NE(current.console.find("0 pipes, 0 structures, 3 items outside the view"),
              std::string::npos)
        << current.console;
    ASSERT_NO_FATAL_FAILURE(Plan({svg, "--extents"}, &extents));
    ASSERT_TRUE(extents.ok) << extents.error;
    EXPECT_NE(extents.console.find("1 pipes, 2 structures"), std::string::npos) << extents.console;
    EXPECT_EQ(extents.console.find("outside the view"), std::string::npos) << extents.console;
    std::remove(svg.c_str());

    // view.extents moves the view itself onto the same rectangle.
    const standin::HostCommand* command = nullptr;
    // Commands are looked up by name in the shared list. The address is kept after the loop, so it
    // relies on that list lasting longer than the loop.
    for (const standin::HostCommand& c : standin::HostCommands())
        if (c.name == "view.extents") command = &c;
    ASSERT_NE(command, nullptr);
    std::string error;
    ASSERT_TRUE(command->run({}, &error)) << error;
    const view::ViewportView v = view::CurrentView();
    // The centre lies midway between the manholes at (0, 0) and (40, 10), which are of equal size,
    // so their radii cancel out.
    EXPECT_NEAR(v.center.x, 20, 1e-9);
    EXPECT_NEAR(v.center.y, 5, 1e-9);
    // The centres are 40 apart and each manhole adds a radius of 0.6, which gives 41.2; a tenth
    // more makes 45.32. This is a lower bound, since walls or the view's shape may widen the frame
    // further.
    EXPECT_GE(v.width, 41.2 * 1.1 - 1e-9) << "both manholes with their walls and a margin";

    // With an empty document there is no rectangle to move to, and the command must say so instead
    // of setting a view without size.
    ResetActiveDocument();
    EXPECT_FALSE(command->run({}, &error));
    EXPECT_NE(error.find("nothing to frame"), std::string::npos) << error;
}

TEST(PlanView, APictureIsSvgOrPngByItsSuffix) {
    BuildDrawing();
    SetPlanView(20, 5, 60);
    PlanRun png, jpg;
    const std::string pngPath = TempPath("plan.png");
    ASSERT_NO_FATAL_FAILURE(Plan({pngPath}, &png));
    // What is expected depends on the machine: without the converter the run must fail with an
    // error that names the tool.
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") == 0) {
        ASSERT_TRUE(png.ok) << png.error;
        // These eight bytes are the PNG signature, enough to tell that the file is not SVG text
        // under another suffix.
        EXPECT_EQ(ReadAll(pngPath).substr(0, 8), "\x89PNG\r\n\x1a\n");
    } else {
        EXPECT_FALSE(png.ok);
        EXPECT_NE(png.error.find("rsvg-convert"), std::string::npos) << png.error;
    }
    std::remove(pngPath.c_str());
    ASSERT_NO_FATAL_FAILURE(Plan({TempPath("plan.jpg")}, &jpg));
    EXPECT_FALSE(jpg.ok);
    EXPECT_NE(jpg.error.find("SVG (FILE.svg) or PNG (FILE.png)"), std::string::npos) << jpg.error;
}

// Items whose size is not an exact match, or with messages, are ringed; a
// manhole far smaller than a pixel still shows its colour.
TEST(PlanView, ProblemItemsAreMarkedAndSymbolsKeepAVisibleSize) {
    BuildDrawing();
    SetPlanView(20, 5, 4000);  // 1280 px for 6400 m: a 1.2 m manhole is a quarter pixel
    const std::string svg = TempPath("marks.svg");
    const std::string report = WriteFile("marks.json", Report(""));
    PlanRun r;
    ASSERT_NO_FATAL_FAILURE(Plan({svg, "--report", report}, &r));
    ASSERT_TRUE(r.ok) << r.error;
    // The class is compared whole, so the marks must carry x and no other class. The order of the
    // titles also shows that P1's mark comes before MH1's in the picture.
    const pugi::xpath_node_set marks = r.xml.select_nodes("//*[@class='x']");
    std::vector<std::string> titles;
    for (const auto& m : marks) titles.push_back(m.node().child_value("title"));
    EXPECT_EQ(titles, (std::vector<std::string>{"P1: see the report", "MH1: see the report"}));
    EXPECT_NE(r.svg.find("dashed orange ring: 2 items whose size is not an exact match"),
              std::string::npos);
    const double pixelsPerUnit = standin::civil::CurrentPlanFrame().pixelsPerUnit;
    for (const char* name : {"MH1", "MH2"}) {
        const pugi::xml_node circle =
            r.xml.select_node(("//circle[title='" + std::string(name) + "']").c_str()).node();
        ASSERT_TRUE(circle) << name;
        // At 0.2 pixels per unit, the true radius of 0.6 would be 0.12 pixels. The symbol must be
        // drawn with at least 5, which is 25 units here; the small allowance is for rounding.
        EXPECT_GE(circle.attribute("r").as_double() * pixelsPerUnit, 5.0 - 1e-6) << name;
    }
    std::remove(svg.c_str());
    std::remove(report.c_str());
}

// The report says which state of the drawing it describes; another state
// (a change or an undo since) is warned of and drawn without colours.
TEST(PlanView, ColoursOnlyTheDrawingStateTheReportDescribes) {
    const SmallDrawing d = BuildDrawing();
    SetPlanView(20, 5, 60);
    // Taken once the drawing is complete, because a change to its content would change the value
    // the second case puts in its report.
    const std::string revision = standin::civil::CivilContentRevision();
    const struct {
        const char* desc;
        std::string drawing;
        bool coloured;
    } cases[] = {
        {"a report that names no state", "", true},
        {"the drawing as it is", R"("drawing":{"file":"","revision":")" + revision + R"("},)",
         true},
        {"another revision", R"("drawing":{"file":"","revision":"0000000000000000"},)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        const std::string svg = TempPath("state.svg");
        const std::string report = WriteFile("state.json", Report(c.drawing));
        PlanRun r;
        ASSERT_NO_FATAL_FAILURE(Plan({svg, "--report", report}, &r));
        ASSERT_TRUE(r.ok) << r.error;
        // Asking for a title child limits the count to named elements; the three are MH1, MH2 and
        // P1.
        EXPECT_EQ(Count(r, "//*[title][contains(concat(' ', @class, ' '), ' created ')]"),
                  c.coloured ? 3u : 0u)
            << r.svg;
        // One comparison covers both directions: the warning must appear when colours are withheld
        // and must be absent when they are used.
        EXPECT_EQ(r.console.find("does not describe this drawing") != std::string::npos,
                  !c.coloured)
            << r.console;
        std::remove(svg.c_str());
        std::remove(report.c_str());
    }
    // The revision follows the content: another content, another revision;
    // the same content again, the same one.
    ASSERT_NE(d.net->addStructure(d.manhole->sizes()[0], {1, 1, 1}, 0, u"X"), nullptr);
    EXPECT_NE(standin::civil::CivilContentRevision(), revision);
    // Builds the same content again without X. The revision must depend on the content alone, not
    // on how many drawings or edits came before.
    BuildDrawing();
    EXPECT_EQ(standin::civil::CivilContentRevision(), revision);
}

TEST(PlanView, AHeightOrAWidthAloneKeepsTheViewsShape) {
    const standin::HostCommand* set = nullptr;
    for (const standin::HostCommand& c : standin::HostCommands())
        if (c.name == "view.set") set = &c;
    ASSERT_NE(set, nullptr);
    // The starting view is 10 high and 16 wide, a ratio of 1.6. A height of 3 gives a width of 3 *
    // 1.6 = 4.8, and a width of 40 gives a height of 40 / 1.6 = 25; when both are given, both are
    // taken as they are.
    const struct {
        std::vector<std::string> args;
        double height, width;
    } cases[] = {
        {{"height=3"}, 3, 4.8},
        {{"height=300"}, 300, 480},
        {{"width=40"}, 25, 40},
        {{"height=5", "width=8"}, 5, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // Set again for each case, so that the shape kept is the one from here and not the result
        // of the case before.
        SetPlanView(0, 0, 10);
        std::string error;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(set->run(c.args, &error)) << error;
        testing::internal::GetCapturedStdout();
        EXPECT_NEAR(view::CurrentView().height, c.height, 1e-9);
        EXPECT_NEAR(view::CurrentView().width, c.width, 1e-9);
    }
}

}  // namespace
