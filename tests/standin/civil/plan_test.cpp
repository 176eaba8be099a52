// civil.plan: the SVG picture of the networks, read back as XML.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <pugixml.hpp>
#include <sstream>
#include <sys/stat.h>

#include "fixture.h"
#include "standin/civil/plan.h"
#include "standin/civil/plan_command.h"
#include "standin/view/view_state.h"

namespace {

using namespace civiltest;
namespace view = standin::view;

// The process id keeps test processes running side by side apart. Within one process the name
// alone tells files apart, so two files alive at once need different names.
std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "plan_" + std::to_string(getpid()) + "_" + name;
}

// Reads without newline translation. A file that cannot be opened gives an empty string and no
// error, so a comparison with expected text fails instead of the read.
std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A plan view centred on (cx, cy) of the given height, with a twist.
void SetPlanView(double cx, double cy, double height, double twistDeg = 0) {
    // The reset comes before the snapshot, so that fields not set below have their defaults and
    // not what an earlier test left, such as a layout or a perspective mode.
    view::ResetViewState();
    view::ViewSnapshot snap = view::TakeSnapshot();
    snap.model.center = {cx, cy};
    snap.model.height = height;
    // The fixed shape lets a test work out what is in view: a height of 60 gives a width of 96, so
    // a centre of (40, 5) shows x from -8 to 88 and y from -25 to 35.
    snap.model.width = height * 1.6;
    snap.model.twist = twistDeg * std::numbers::pi / 180;
    std::string error;
    // A fatal assertion leaves just this helper; the calling test goes on with the view as it then
    // is.
    ASSERT_TRUE(view::RestoreSnapshot(snap, &error)) << error;
}

// Handles to the items BuildDrawing adds, so that a test can rename them or add to their network.
// The item pointers come from the network's add calls, and the tests do not delete them.
struct Drawing {
    SmallDrawing d;
    Structure* mh = nullptr;
    Structure* box = nullptr;
    Pipe* round = nullptr;
    Pipe* rect = nullptr;
};

// Two structures and two pipes in "Storm": MH1 (cylinder 1200 mm) at the
// origin, B1 (box 1500 x 2000 mm, turned 30 degrees) at (40, 10).
Drawing BuildDrawing() {
    Drawing r;
    r.d = BuildSmallDrawing();
    r.mh = r.d.net->addStructure(r.d.manhole->sizes()[0], {0, 0, 10}, 0, u"MH1");
    r.box =
        r.d.net->addStructure(r.d.chamber->sizes()[0], {40, 10, 10}, std::numbers::pi / 6, u"B1");
    r.round = r.d.net->addPipe(r.d.circular->sizes()[0], {0, 0, 8}, {40, 10, 7.5}, u"P1");
    r.rect = r.d.net->addPipe(r.d.rectangular->sizes()[0], {40, 10, 7.5}, {80, 0, 7}, u"P2");
    return r;
}

// One drawn picture in its three forms: the raw text for checks of escaping and size, the parsed
// tree for XPath, and the counts reported while drawing. Nodes selected from xml point into it, so
// the Picture must outlive them. A pugixml document cannot be copied, which is why Draw fills a
// Picture through a pointer.
struct Picture {
    std::string text;
    pugi::xml_document xml;
    standin::civil::PlanStats stats;
};

// Returns void because gtest's ASSERT macros need that; callers wrap it in ASSERT_NO_FATAL_FAILURE
// to stop when the text does not parse. With only left null, the items of each network are drawn,
// which the colour test relies on for F1 in "Foul".
void Draw(Picture* p, const standin::civil::ImportReport* report = nullptr,
          const Network* only = nullptr) {
    // The scene comes from the active document and the frame from the current view, both shared
    // state, so the drawing must be built and the view set before this call.
    const auto scene = standin::civil::GatherScene(ActiveDocument(), only, report);
    p->text = standin::civil::PlanSvg(scene, standin::civil::CurrentPlanFrame(), &p->stats);
    const pugi::xml_parse_result parsed = p->xml.load_string(p->text.c_str());
    ASSERT_TRUE(parsed) << parsed.description() << " at " << parsed.offset;
}

pugi::xpath_node_set Select(const Picture& p, const std::string& xpath) {
    return p.xml.select_nodes(xpath.c_str());
}

// Elements of a CSS class (class lists are space-separated).
std::string WithClass(const std::string& element, const std::string& cls) {
    // The spaces put around both the class list and the name make this a whole-word match: "p"
    // finds class="p w3" but not class="plain".
    return "//" + element + "[contains(concat(' ', @class, ' '), ' " + cls + " ')]";
}

// Pulls the numbers out of path data or a viewBox: "M0 0L20 -5" gives 0, 0, 20, -5. A minus sign
// does not start a new number, so "20-5" would be one token read as 20; the values must be
// separated by something else. A lone letter e in the text would count as 0.
std::vector<double> Numbers(const std::string& text) {
    std::vector<double> out;
    std::string token;
    // The added space ends the last token, which would otherwise be lost when the text ends in a
    // digit.
    for (char c : text + " ") {
        if ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e') token += c;
        else if (!token.empty()) {
            out.push_back(std::strtod(token.c_str(), nullptr));
            token.clear();
        }
    }
    return out;
}

TEST(PlanTest, OnePathPerPipeFromStartToEndAndShapesAtTrueInnerSize) {
    BuildDrawing();
    // The view spans x from -8 to 88 and y from -25 to 35, so both structures and both pipes lie
    // inside it.
    SetPlanView(40, 5, 60);
    Picture p;
    ASSERT_NO_FATAL_FAILURE(Draw(&p));
    ASSERT_EQ(Select(p, WithClass("path", "p")).size(), 2u);
    EXPECT_EQ(p.stats.pipes, 2u);
    // P1: start, middle (the arrow), end; y turned to point down.
    pugi::xml_node p1 = p.xml.select_node("//path[title='P1']").node();
    ASSERT_TRUE(p1);
    // P1 runs from (0, 0) to (40, 10), so its middle is (20, 5); each y is written negated because
    // SVG's y axis points down.
    EXPECT_EQ(Numbers(p1.attribute("d").value()), (std::vector<double>{0, 0, 20, -5, 40, -10}));
    // A wider pipe gets a wider line.
    const std::string c1 = p1.attribute("class").value();
    const std::string c2 =
        p.xml.select_node("//path[title='P2']").node().attribute("class").value();
    // The line width is carried by a class made of w and a number. The offset of 2 skips the space
    // and the w, and stoi stops at the first character that is no digit.
    EXPECT_LT(std::stoi(c1.substr(c1.find(" w") + 2)), std::stoi(c2.substr(c2.find(" w") + 2)));

    pugi::xml_node circle = p.xml.select_node("//circle[title='MH1']").node();
    ASSERT_TRUE(circle);
    // The 1200 mm diameter is 1.2 drawing units, hence a radius of 0.6.
    EXPECT_DOUBLE_EQ(circle.attribute("r").as_double(), 0.6);
    pugi::xml_node box = p.xml.select_node("//path[title='B1']").node();
    ASSERT_TRUE(box);
    const std::vector<double> v = Numbers(box.attribute("d").value());
    ASSERT_EQ(v.size(), 8u);
    // Length of the edge between corners a and b; corner n has its x at v[2n] and its y at v[2n +
    // 1], so four corners make the eight numbers asserted above.
    auto side = [&](int a, int b) {
        return std::hypot(v[2 * b] - v[2 * a], v[2 * b + 1] - v[2 * a + 1]);
    };
    EXPECT_NEAR(side(0, 1), 2.0, 1e-3) << "length along the rotation";
    EXPECT_NEAR(side(1, 2), 1.5, 1e-3) << "width across";
    // The picture's y is negated back before the angle is taken; without that, the box's 30
    // degrees would read as -30.
    EXPECT_NEAR(std::atan2(-(v[3] - v[1]), v[2] - v[0]), std::numbers::pi / 6, 1e-3);
    // The structure class is shared by both shapes, a circle for MH1 and a path for B1, so any
    // element name is accepted.
    EXPECT_EQ(Select(p, WithClass("*", "s")).size(), 2u);
    EXPECT_EQ(Select(p, "//marker").size(), 7u) << "one shared arrow per colour";
}

TEST(PlanTest, FrameIsTheCurrentViewInDisplayCoordinates) {
    struct Case {
        const char* what;
        double cx, cy, height, twist;
    } cases[] = {
        {"plan view", 40, 5, 60, 0},
        {"twisted view", 10, -20, 120, 90},
        {"small view", 0, 0, 2, 30},
    };
    // The drawing and the view are set up afresh for each case, so no case depends on the one
    // before.
    for (const Case& c : cases) {
        BuildDrawing();
        SetPlanView(c.cx, c.cy, c.height, c.twist);
        Picture p;
        ASSERT_NO_FATAL_FAILURE(Draw(&p));
        const view::ViewportView v = view::CurrentView();
        pugi::xml_node frame = p.xml.select_node(WithClass("svg", "frame").c_str()).node();
        ASSERT_TRUE(frame) << c.what;
        const std::vector<double> box = Numbers(frame.attribute("viewBox").value());
        ASSERT_EQ(box.size(), 4u) << c.what;
        // The viewBox starts at the top left corner. In the first case that is x = 40 - 48 = -8
        // and y = -(5 + 30) = -35: the view's top edge, negated like the other y values.
        EXPECT_NEAR(box[0], v.center.x - v.width / 2, 1e-3) << c.what;
        EXPECT_NEAR(box[1], -(v.center.y + v.height / 2), 1e-3) << c.what;
        EXPECT_NEAR(box[2], v.width, 1e-3) << c.what;
        EXPECT_NEAR(box[3], v.height, 1e-3) << c.what;
        // The end of P1 at (40, 10) is written where the display system puts it.
        pugi::xml_node p1 = p.xml.select_node("//path[title='P1']").node();
        if (!p1) continue;  // outside the small view
        double world[3] = {40, 10, 7.5}, dcs[3];
        // The expected point comes from the view's own transform, so the twisted cases are checked
        // without repeating the rotation here.
        ASSERT_TRUE(view::Transform(world, kCsWorld, kCsDisplay, false, dcs));
        const std::vector<double> d = Numbers(p1.attribute("d").value());
        // The path holds start, middle and end as three x, y pairs, so indexes 4 and 5 are the end
        // point.
        EXPECT_NEAR(d[4], dcs[0], 1e-3) << c.what;
        EXPECT_NEAR(d[5], -dcs[1], 1e-3) << c.what;
    }
}

TEST(PlanTest, ViewsTheScreenCannotShowAsTheyAreAreDrawnAndNamed) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. Each one alters
        // a snapshot of the ordinary plan view, so a case states just what differs from it.
        void (*change)(view::ViewSnapshot&);
        const char* note;
        double cx, height;  // the frame drawn
    } cases[] = {
        {"perspective",
         [](view::ViewSnapshot& s) { s.model.viewMode = view::kViewModePerspective; },
         "drawn as a parallel projection", 40, 60},
        {"no size",
         [](view::ViewSnapshot& s) {
             // With no size to go by, the frame expected is 10 units high and keeps its centre at
             // x = 40.
             s.model.height = 0;
             s.model.width = 0;
         },
         "the view has no size", 40, 10},
        {"paper space",
         [](view::ViewSnapshot& s) {
             s.hasLayout = true;
             s.tileMode = 0;
             s.cvport = view::kPaperViewport;
             s.paper = view::ViewportView{};
             s.paper.center = {210, 148.5};
             s.paper.height = 297;
             s.paper.width = 475.2;
             s.layoutModel = s.model;
             // The model view stays centred on x = 40 while the layout's viewport is moved to -7,
             // so the expected centre of -7 shows which of the two was used. The height of 60
             // comes with the copy above.
             s.layoutModel.center = {-7, 5};
         },
         "drawn through the layout's model viewport", -7, 60},
    };
    for (const Case& c : cases) {
        BuildDrawing();
        SetPlanView(40, 5, 60);
        view::ViewSnapshot snap = view::TakeSnapshot();
        c.change(snap);
        std::string error;
        ASSERT_TRUE(view::RestoreSnapshot(snap, &error)) << c.what << ": " << error;
        const standin::civil::PlanFrame frame = standin::civil::CurrentPlanFrame();
        // Exactly one note is wanted: a view with one oddity must not collect remarks about
        // others.
        ASSERT_EQ(frame.notes.size(), 1u) << c.what;
        EXPECT_NE(frame.notes[0].find(c.note), std::string::npos)
            << c.what << ": " << frame.notes[0];
        // The frame stores its left edge, so half the width is added to get back to the centre.
        EXPECT_NEAR(frame.left + frame.width / 2, c.cx, 1e-9) << c.what;
        EXPECT_NEAR(frame.height, c.height, 1e-9) << c.what;
        Picture p;
        ASSERT_NO_FATAL_FAILURE(Draw(&p));
        bool said = false;
        // The note has to reach the reader of the picture as well as the frame, so the legend's
        // text elements are searched for it.
        for (const pugi::xpath_node& t : Select(p, "//g[@class='legend']/text"))
            said = said || std::string(t.node().child_value()).find(c.note) != std::string::npos;
        EXPECT_TRUE(said) << c.what << ": the legend says so";
    }
}

TEST(PlanTest, ItemsOutsideTheViewAreLeftOutAndCounted) {
    BuildDrawing();
    // The view is 6.4 wide and 4 high around the origin; B1 and the nearer end of P2 are at x =
    // 40, far outside.
    SetPlanView(0, 0, 4);  // MH1 only
    Picture p;
    ASSERT_NO_FATAL_FAILURE(Draw(&p));
    EXPECT_TRUE(p.xml.select_node("//circle[title='MH1']"));
    EXPECT_FALSE(p.xml.select_node("//path[title='P2']"));
    EXPECT_FALSE(p.xml.select_node("//path[title='B1']"));
    EXPECT_EQ(p.stats.outside, 2u);  // P1 reaches into the view; P2 and B1 do not
    EXPECT_NE(p.text.find("2 items outside the view"), std::string::npos);
}

TEST(PlanTest, NamesAreEscaped) {
    Drawing r = BuildDrawing();
    // Holds the characters XML treats specially, both kinds of quote, and a control character that
    // XML 1.0 does not allow even as an entity. The > also ends the hex escape, which would
    // otherwise take in any hex digits after it.
    const std::u16string odd = u"<P&1 \"q\" 'a'\x01>";
    ASSERT_EQ(r.round->setName(odd), kHostOk);
    ASSERT_EQ(r.d.net->setName(u"Net <&>"), kHostOk);
    SetPlanView(40, 5, 60);
    Picture p;
    ASSERT_NO_FATAL_FAILURE(Draw(&p));
    // These two checks look at the raw text, since the parsed tree shows names already decoded and
    // could not tell how they were written.
    EXPECT_EQ(p.text.find("<P&"), std::string::npos);
    EXPECT_EQ(p.text.find('\x01'), std::string::npos);
    const std::string expected =
        "<P&1 \"q\" 'a'\xEF\xBF\xBD>";  // the control character becomes U+FFFD
    bool found = false;
    // The titles are compared in C++ and not in an XPath test because the name contains both kinds
    // of quote, which no single XPath 1.0 string literal can hold.
    for (const pugi::xpath_node& n : Select(p, WithClass("path", "p")))
        if (std::string(n.node().child_value("title")) == expected) found = true;
    EXPECT_TRUE(found) << p.text;
    // The network's name goes through the title of the whole picture, a second place where
    // escaping matters.
    EXPECT_NE(std::string(p.xml.child("svg").child_value("title")).find("Net <&>"),
              std::string::npos);
}

// Gives back the path for the reader or the command; the stream closes within the statement, so
// the file is complete on return. The caller removes it.
std::string WriteReport(const std::string& name, const std::string& text) {
    const std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(PlanTest, ColoursFollowTheImportReport) {
    Drawing r = BuildDrawing();
    // MH3 and F1 are the items without an ordinary entry in the report: MH3 is listed under
    // notInFile, and F1, in another network, is not mentioned.
    r.d.net->addStructure(r.d.manhole->sizes()[0], {80, 0, 10}, 0, u"MH3");
    Network* other = r.d.doc->addNetwork(u"Foul");
    other->addStructure(r.d.manhole->sizes()[0], {60, 20, 10}, 0, u"F1");
    // Beyond the four plain outcomes, the text holds what a reader must get past: an unknown field
    // (extra), an item without a drawingItem (S9), and an unknown kind (pump) that names MH3. MH3
    // must still come out as missing and not as created, so the pump entry must not colour it.
    const std::string path = WriteReport(
        "report.json", R"({"format":"qlimport-report","version":1,"network":"Storm","tool":"x",
      "items":[
        {"kind":"pipe","fileName":"1.000","drawingItem":{"name":"P1","network":"Storm"},"outcome":"created","extra":[1,2]},
        {"kind":"pipe","fileName":"1.001","drawingItem":{"name":"P2","network":"Storm"},"outcome":"updated"},
        {"kind":"structure","fileName":"S1","drawingItem":{"name":"MH1","network":"Storm"},"outcome":"unchanged"},
        {"kind":"structure","fileName":"S2","drawingItem":{"name":"B1","network":"Storm"},"outcome":"notImported"},
        {"kind":"structure","fileName":"S9","outcome":"notImported"},
        {"kind":"pump","drawingItem":{"name":"MH3","network":"Storm"},"outcome":"created"}],
      "notInFile":[{"kind":"structure","name":"MH3"}]})");
    standin::civil::ImportReport report;
    std::string why;
    ASSERT_TRUE(standin::civil::ReadImportReport(path, &report, &why)) << why;
    SetPlanView(40, 5, 60);
    Picture p;
    ASSERT_NO_FATAL_FAILURE(Draw(&p, &report));
    // Two classes differ from the report's words: notImported is drawn as "failed", and a
    // notInFile entry as "missing". An item the report does not mention is "plain".
    const struct {
        const char* xpath;
        const char* cls;
    } expected[] = {
        {"//path[title='P1']", "created"},      {"//path[title='P2']", "updated"},
        {"//circle[title='MH1']", "unchanged"}, {"//path[title='B1']", "failed"},
        {"//circle[title='MH3']", "missing"},   {"//circle[title='F1']", "plain"},
    };
    for (const auto& e : expected) {
        pugi::xml_node n = p.xml.select_node(e.xpath).node();
        ASSERT_TRUE(n) << e.xpath;
        // Spaces are added at both ends so that the first and last classes of the list also match
        // as whole words.
        const std::string cls = std::string(" ") + n.attribute("class").value() + " ";
        EXPECT_NE(cls.find(std::string(" ") + e.cls + " "), std::string::npos)
            << e.xpath << ": " << cls;
    }
    EXPECT_NE(p.text.find("1 report item is not in the drawing"), std::string::npos);
    std::remove(path.c_str());
}

TEST(PlanTest, AReportThatCannotBeReadIsRefusedWithItsReason) {
    // Well-formed JSON, 200 arrays one inside another, so the refusal has to come from the limit
    // on nesting and not from a syntax error.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    const struct {
        const char* name;
        // A std::string and not a C string, because binary.json starts with a zero byte; it is
        // built with its length of 3, so the bytes after the zero are kept.
        std::string text;
        const char* reason;
    } cases[] = {
        {"empty.json", "", "not JSON"},
        {"cut.json", "{\"version\":1,\"items\":[", "not JSON"},
        {"binary.json", std::string("\x00\xff\x01", 3), "not JSON"},
        {"deep.json", "{\"version\":1,\"items\":" + deep + "}", "nested deeper"},
        {"newer.json", "{\"version\":2,\"items\":[]}", "version 1"},
        {"array.json", "[1,2]", "no object"},
        {"items-object.json", "{\"version\":1,\"network\":\"Storm\",\"items\":{}}",
         "\"items\" is not an array"},
        {"items-text.json", "{\"version\":1,\"network\":\"Storm\",\"items\":\"all\"}",
         "\"items\" is not an array"},
        {"no-items.json", "{\"version\":1,\"network\":\"Storm\"}", "\"items\" is not an array"},
    };
    for (const auto& c : cases) {
        const std::string path = WriteReport(c.name, c.text);
        standin::civil::ImportReport report;
        // Declared inside the loop, so a reason left by the case before cannot satisfy this one.
        std::string why;
        EXPECT_FALSE(standin::civil::ReadImportReport(path, &report, &why)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        std::remove(path.c_str());
    }
    standin::civil::ImportReport report;
    std::string why;
    // A file that does not exist has its own reason, apart from that of empty.json, which exists
    // and is refused as not JSON.
    EXPECT_FALSE(standin::civil::ReadImportReport(TempPath("none.json"), &report, &why));
    EXPECT_NE(why.find("there is no file"), std::string::npos) << why;
}

TEST(PlanTest, CommandWritesThePictureAndWorksWithoutAReport) {
    BuildDrawing();
    SetPlanView(40, 5, 60);
    const std::string svg = TempPath("cmd.svg");
    std::string error;
    testing::internal::CaptureStdout();
    // A report named on the command line but absent is no failure: the command succeeds, writes
    // the picture and says on its standard output that the colours are left out.
    const bool ok =
        standin::civil::PlanCommand({svg, "Storm", "--report", TempPath("absent.json")}, &error);
    // The capture ends before the first assertion. An ASSERT that left the test earlier would
    // leave stdout captured, and gtest aborts when a second capture is started.
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << error;
    EXPECT_NE(out.find("no import report"), std::string::npos) << out;
    EXPECT_NE(out.find("drawn without colours"), std::string::npos) << out;
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_file(svg.c_str()));
    // The XPath counts path elements, so MH1, drawn as a circle, is not among the three.
    EXPECT_EQ(xml.select_nodes(WithClass("path", "plain").c_str()).size(),
              3u);  // two pipes and the box
    std::remove(svg.c_str());
}

TEST(PlanTest, CommandRefusesWrongArguments) {
    BuildDrawing();
    // The first four cases fail on the form of the arguments: no file, a second name, an option
    // without its value, an option given twice. The last two are well formed and fail later, on
    // looking up the network and on writing the file.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{}, "usage: civil.plan"},
        {{"a.svg", "Storm", "extra"}, "usage: civil.plan"},
        {{"a.svg", "--report"}, "usage: civil.plan"},
        {{"a.svg", "--report", "r.json", "--report", "s.json"}, "usage: civil.plan"},
        {{"a.svg", "Nowhere"}, "no network is named \"Nowhere\""},
        {{TempPath("no/such/dir/a.svg")}, "cannot write"},
    };
    for (const auto& c : cases) {
        std::string error;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(standin::civil::PlanCommand(c.args, &error));
        testing::internal::GetCapturedStdout();
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// The picture goes to a new temporary file: nothing planted under a
// temporary-looking name is followed, and a path that is no regular file
// is refused and left as it was.
TEST(PlanTest, ThePictureIsWrittenThroughANewFileAndOnlyOverARegularOne) {
    BuildDrawing();
    SetPlanView(40, 5, 60);
    const std::string victim = TempPath("victim.txt");
    std::ofstream(victim) << "not a picture";
    const std::string svg = TempPath("planted.svg");
    // Both names are easy to arrive at from the picture's path. Each is a link to the victim, so a
    // writer that opened one of them as its temporary file would overwrite the victim's text.
    for (const std::string& planted : {svg + ".tmp" + std::to_string(::getpid()), svg + ".tmp"})
        ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
    std::string error;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(standin::civil::PlanCommand({svg}, &error)) << error;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadAll(victim), "not a picture");
    pugi::xml_document xml;
    EXPECT_TRUE(xml.load_file(svg.c_str()));

    const std::string fifo = TempPath("fifo.svg"), device = TempPath("device.svg"),
                      linked = TempPath("linked.svg");
    // Opening a FIFO for writing normally waits for a reader. None exists here, so a command that
    // opened the path before checking its type would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/null", device.c_str()), 0);
    ASSERT_EQ(::symlink(victim.c_str(), linked.c_str()), 0);
    for (const std::string& path : {fifo, device}) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(standin::civil::PlanCommand({path}, &error)) << path;
        testing::internal::GetCapturedStdout();
        EXPECT_NE(error.find("cannot write " + path + ": not a regular file"), std::string::npos)
            << error;
    }
    struct stat st {};
    EXPECT_TRUE(::stat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    // lstat looks at the link itself, where stat would follow it to /dev/null; the link must still
    // be there after the refusal.
    EXPECT_TRUE(::lstat(device.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    // A link to a regular file is replaced by the picture, not written through.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(standin::civil::PlanCommand({linked}, &error)) << error;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadAll(victim), "not a picture");
    // The path is now a regular file in its own right, and the check above shows that the former
    // target kept its text.
    EXPECT_TRUE(::lstat(linked.c_str(), &st) == 0 && S_ISREG(st.st_mode));
    // Removing a symbolic link deletes the link and not what it points to, so /dev/null is left
    // alone.
    for (const std::string& path : {victim, svg, svg + ".tmp" + std::to_string(::getpid()),
                                    svg + ".tmp", fifo, device, linked})
        std::remove(path.c_str());
}

TEST(PlanTest, LargeNetworkKeepsOneElementPerPipeAndLeavesOutOverlappingNames) {
    SmallDrawing d = BuildSmallDrawing();
    constexpr int kPipes = 20000;
    for (int i = 0; i < kPipes; ++i) {
        // Lays the pipes out in 200 columns and 100 rows, 5 units apart; the integer division
        // gives the row. The last pipe, 19999, starts at x = 995, y = 495.
        const double x = (i % 200) * 5.0, y = (i / 200) * 5.0;
        ASSERT_TRUE(d.net->addPipe(d.circular->sizes()[0], {x, y, 1}, {x + 4, y + 1, 0.9},
                                   u"P" + standin::FromUtf8(std::to_string(i))));
    }
    // The view is 1120 wide and 700 high, x from -60 to 1060 and y from -100 to 600. The whole
    // grid lies inside, so the exact count below is fair.
    SetPlanView(500, 250, 700);
    Picture p;
    ASSERT_NO_FATAL_FAILURE(Draw(&p));
    EXPECT_EQ(Select(p, WithClass("path", "p")).size(), static_cast<std::size_t>(kPipes));
    EXPECT_EQ(Select(p, "//marker").size(), 7u);
    EXPECT_EQ(Select(p, "//*[@style]").size(), 0u) << "looks come from classes";
    EXPECT_GT(p.stats.labelsLeftOut, 0u);
    EXPECT_NE(p.text.find(" left out where they would overlap at this scale"), std::string::npos);
    // The division takes in the whole text, with labels, legend and definitions, so the file must
    // stay under 4,000,000 bytes for the 20000 pipes.
    EXPECT_LT(p.text.size() / kPipes, 200u) << "bytes per pipe";
}

// Asks the shell whether the converter is on the PATH; both output streams are discarded and the
// exit status is the answer.
bool HaveRsvg() { return std::system("command -v rsvg-convert >/dev/null 2>&1") == 0; }

// Width and height from a PNG's header.
bool PngSize(const std::string& path, unsigned* w, unsigned* h) {
    const std::string png = ReadAll(path);
    // The first byte of a PNG is not a letter, so the comparison starts at index 1. The 24 bytes
    // reach to the end of the height field; a shorter file is refused before anything is indexed.
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return false;
    // Reads four bytes, most significant first: 00 00 05 00 is 1280. The cast to unsigned char
    // matters where char is signed, since a byte of 0x80 or more would otherwise fill the higher
    // bits with ones.
    auto be = [&](std::size_t at) {
        return (unsigned(static_cast<unsigned char>(png[at])) << 24) |
               (unsigned(static_cast<unsigned char>(png[at + 1])) << 16) |
               (unsigned(static_cast<unsigned char>(png[at + 2])) << 8) |
               unsigned(static_cast<unsigned char>(png[at + 3]));
    };
    *w = be(16);
    *h = be(20);
    return true;
}

TEST(PlanTest, RendersToAPngOfThePicturesSize) {
    // Without the converter the test is skipped and not failed, since the SVG does not depend on
    // it.
    if (!HaveRsvg()) GTEST_SKIP() << "rsvg-convert is not installed";
    BuildDrawing();
    SetPlanView(40, 5, 60);
    const std::string svg = TempPath("render.svg"), png = TempPath("render.png");
    std::string error;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(standin::civil::PlanCommand({svg}, &error)) << error;
    testing::internal::GetCapturedStdout();
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_file(svg.c_str()));
    ASSERT_EQ(xml.child("svg").attribute("width").as_int(),
              standin::civil::CurrentPlanFrame().widthPx);
    ASSERT_EQ(std::system(("rsvg-convert -o '" + png + "' '" + svg + "'").c_str()), 0);
    unsigned w = 0, h = 0;
    ASSERT_TRUE(PngSize(png, &w, &h));
    EXPECT_EQ(w, xml.child("svg").attribute("width").as_uint());
    EXPECT_EQ(h, xml.child("svg").attribute("height").as_uint());
    // The root element is taller than the frame, so its height is compared with the PNG above and
    // with the frame only as a lower bound.
    EXPECT_GT(h, static_cast<unsigned>(standin::civil::CurrentPlanFrame().heightPx))
        << "the legend's band below the frame";
    std::remove(svg.c_str());
    std::remove(png.c_str());
}

}  // namespace
