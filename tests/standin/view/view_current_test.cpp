// The current view: tvedSetCurrentView, the variables it drives, the
// paper-space rules and the host commands.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/editor.h"
#include "standin/host_extensions.h"
#include "standin/view/view_state.h"

namespace {

using namespace standin::view;

// Sets views through tvedSetCurrentView and the host commands, and reads the result back through
// the system variables. A valid view must show up in the variables, a refused one must leave the
// earlier view standing, and the paper and model viewports must each keep a view of their own. The
// view state is shared by the whole process, so the fixture resets it around each test. It also
// fixes the screen at twice as wide as high, which the expected values of VIEWSIZE rest on.
resbuf Var(const char16_t* name) {
    resbuf r;
    EXPECT_EQ(tvedGetVar(name, &r), kRtNorm) << standin::view::DescribeViewState();
    return r;
}

// The type is checked before the value is read, since rreal means something only for a real. A
// wrong type is reported but does not end the test.
double Real(const char16_t* name) {
    const resbuf r = Var(name);
    EXPECT_EQ(r.restype, kRtReal);
    return r.resval.rreal;
}

int Short(const char16_t* name) {
    const resbuf r = Var(name);
    EXPECT_EQ(r.restype, kRtShort);
    return r.resval.rint;
}

// The tolerance of 1e-9 leaves room for the rounding of sines and cosines when a point is turned
// into the UCS.
void ExpectPoint(const char16_t* name, double x, double y, double z) {
    const resbuf r = Var(name);
    EXPECT_EQ(r.restype, kRt3dPoint);
    EXPECT_NEAR(r.resval.rpoint[0], x, 1e-9);
    EXPECT_NEAR(r.resval.rpoint[1], y, 1e-9);
    EXPECT_NEAR(r.resval.rpoint[2], z, 1e-9);
}

// Gives a refusal back as false instead of failing the test, so that callers can also check that a
// value is rejected or a variable is read-only.
bool SetShortVar(const char16_t* name, int v) {
    resbuf r;
    r.restype = kRtShort;
    r.resval.rint = static_cast<std::int16_t>(v);
    return tvedSetVar(name, &r) == kRtNorm;
}

bool RunCommand(const std::string& name, std::vector<std::string> args, std::string* error) {
    for (const standin::HostCommand& c : standin::HostCommands())
        if (c.name == name) return c.run(args, error);
    // A missing command is reported here as a failure of its own. Otherwise a misspelt name would
    // return false and satisfy a test that expects the command to refuse its arguments.
    ADD_FAILURE() << "no host command " << name;
    return false;
}

class CurrentViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetViewState();
        SetScreenSize(1000, 500);  // aspect 2
    }
    void TearDown() override { ResetViewState(); }
};

TEST_F(CurrentViewTest, SetCurrentViewDrivesTheVariables) {
    std::string error;
    // With the UCS moved and turned a quarter, a variable given in world coordinates by mistake
    // would not match the values expected below.
    ASSERT_TRUE(SetUcsRotatedAboutZ({100, 0, 0}, std::numbers::pi / 2, &error));
    TvDbViewTableRecord r;
    r.setCenterPoint({4, 3});
    r.setHeight(10);
    r.setWidth(8);  // narrower than height x aspect: the height decides
    r.setViewDirection({0, 0, 2});
    r.setTarget({100, 50, 0});
    r.setLensLength(35);
    r.setViewTwist(0.25);
    r.setFrontClipEnabled(true);
    r.setBackClipEnabled(true);
    r.setFrontClipAtEye(false);
    r.setFrontClipDistance(5);
    r.setBackClipDistance(-7);
    ASSERT_EQ(tvedSetCurrentView(&r, nullptr), Telv::eOk);
    EXPECT_DOUBLE_EQ(Real(u"VIEWSIZE"), 10);
    EXPECT_DOUBLE_EQ(Real(u"LENSLENGTH"), 35);
    EXPECT_DOUBLE_EQ(Real(u"viewtwist"), 0.25);  // names ignore case
    EXPECT_DOUBLE_EQ(Real(u"FRONTZ"), 5);
    EXPECT_DOUBLE_EQ(Real(u"BACKZ"), -7);
    // VIEWMODE is a set of bits. The last one is there because the front clip is on but not placed
    // at the eye.
    EXPECT_EQ(Short(u"VIEWMODE"),
              kViewModeFrontClip | kViewModeBackClip | kViewModeFrontClipNotAtEye);
    // In the UCS (origin (100,0,0), x along world y): the target (100,50,0)
    // is (50, 0, 0); the direction is a vector and keeps its length.
    ExpectPoint(u"TARGET", 50, 0, 0);
    ExpectPoint(u"VIEWDIR", 0, 0, 2);
    // The centre: target + display offset (4, 3) turned by the twist.
    const double c = std::cos(0.25), s = std::sin(0.25);
    // The offset is turned by minus the twist, which gives about (104.618, 51.917) in world
    // coordinates. Seen from the UCS, x is the world y and y is the world x less 100 with its sign
    // changed, so VIEWCTR is about (51.917, -4.618, 0).
    const double wx = 100 + 4 * c + 3 * s, wy = 50 - 4 * s + 3 * c;
    ExpectPoint(u"VIEWCTR", wy - 0, -(wx - 100), 0);
    ExpectPoint(u"UCSORG", 100, 0, 0);
    ExpectPoint(u"UCSXDIR", 0, 1, 0);

    // A wide window: the width decides the shown height.
    r.setWidth(40);
    ASSERT_EQ(tvedSetCurrentView(&r, nullptr), Telv::eOk);
    // At aspect 2 a width of 40 needs a height of 20, which is more than the 10 the record asks
    // for.
    EXPECT_DOUBLE_EQ(Real(u"VIEWSIZE"), 20);
    // Perspective and the front clip at the eye.
    r.setPerspectiveEnabled(true);
    r.setFrontClipAtEye(true);
    r.setBackClipEnabled(false);
    ASSERT_EQ(tvedSetCurrentView(&r, nullptr), Telv::eOk);
    // The front clip stays on, but moving it to the eye drops the bit for not at the eye, and the
    // back clip's bit goes with its switch.
    EXPECT_EQ(Short(u"VIEWMODE"), kViewModePerspective | kViewModeFrontClip);
}

TEST_F(CurrentViewTest, InvalidViewsAreRefusedAndChangeNothing) {
    TvDbViewTableRecord good;
    good.setCenterPoint({1, 2});
    good.setHeight(3);
    ASSERT_EQ(tvedSetCurrentView(&good, nullptr), Telv::eOk);
    // Each function spoils a single property of an otherwise plain record, so a refusal can be
    // traced to that property.
    struct Case {
        const char* desc;
        void (*spoil)(TvDbViewTableRecord&);
    } cases[] = {
        {"zero direction",
         [](TvDbViewTableRecord& r) {
             r.setViewDirection({0, 0, 0});
         }},
        {"negative height", [](TvDbViewTableRecord& r) { r.setHeight(-1); }},
        {"negative width", [](TvDbViewTableRecord& r) { r.setWidth(-0.5); }},
        {"not a number",
         [](TvDbViewTableRecord& r) {
             r.setCenterPoint({NAN, 0});
         }},
        {"infinite target",
         [](TvDbViewTableRecord& r) {
             r.setTarget({INFINITY, 0, 0});
         }},
        {"zero lens", [](TvDbViewTableRecord& r) { r.setLensLength(0); }},
        {"paper-space view in model space",
         [](TvDbViewTableRecord& r) { r.setIsPaperspaceView(true); }},
    };
    for (const Case& c : cases) {
        TvDbViewTableRecord r;
        // The height of 50 differs from the 3 of the good view, so a record taken even in part
        // before its refusal would show in VIEWSIZE.
        r.setHeight(50);
        c.spoil(r);
        EXPECT_NE(tvedSetCurrentView(&r, nullptr), Telv::eOk) << c.desc;
        EXPECT_DOUBLE_EQ(Real(u"VIEWSIZE"), 3) << c.desc;
    }
    EXPECT_NE(tvedSetCurrentView(nullptr, nullptr), Telv::eOk);
    // The record is the one accepted at the start of the test, so only the viewport pointer can be
    // the cause of the refusal.
    int otherViewport = 0;
    EXPECT_NE(tvedSetCurrentView(&good, &otherViewport), Telv::eOk);
    // A zero size (a single point) is a valid view.
    TvDbViewTableRecord point;
    point.setHeight(0);
    // The width has to be zero as well, because a width above zero would be shown as a height of
    // half that width.
    point.setWidth(0);
    EXPECT_EQ(tvedSetCurrentView(&point, nullptr), Telv::eOk);
    EXPECT_DOUBLE_EQ(Real(u"VIEWSIZE"), 0);
}

// Walks through three states: model space (TILEMODE 1, CVPORT 2), the paper of the layout (0, 1)
// and the model viewport in the layout (0, 2). A view is taken only if its paper-space flag fits
// the current viewport.
TEST_F(CurrentViewTest, PaperSpaceRules) {
    EXPECT_EQ(Short(u"TILEMODE"), 1);
    EXPECT_EQ(Short(u"CVPORT"), 2);
    EXPECT_FALSE(SetShortVar(u"CVPORT", 1)) << "model space has no paper-space viewport";

    ASSERT_TRUE(SetShortVar(u"TILEMODE", 0));
    EXPECT_EQ(Short(u"CVPORT"), 1);
    TvDbViewTableRecord paper;
    paper.setIsPaperspaceView(true);
    paper.setCenterPoint({210, 148.5});
    paper.setHeight(300);
    TvDbViewTableRecord model;
    model.setHeight(12);
    EXPECT_NE(tvedSetCurrentView(&model, nullptr), Telv::eOk) << "model view in the paper viewport";
    EXPECT_EQ(tvedSetCurrentView(&paper, nullptr), Telv::eOk);
    // A copy of the paper view just accepted, with nothing but the direction changed: paper can
    // only be looked at straight on.
    TvDbViewTableRecord tilted = paper;
    tilted.setViewDirection({1, 0, 1});
    EXPECT_NE(tvedSetCurrentView(&tilted, nullptr), Telv::eOk);
    EXPECT_DOUBLE_EQ(Real(u"VIEWSIZE"), 300);

    // The model viewport of the layout has a view of its own.
    ASSERT_TRUE(SetShortVar(u"CVPORT", 2));
    EXPECT_NE(tvedSetCurrentView(&paper, nullptr), Telv::eOk) << "paper view in the model viewport";
    EXPECT_EQ(tvedSetCurrentView(&model, nullptr), Telv::eOk);
    EXPECT_DOUBLE_EQ(Real(u"VIEWSIZE"), 12);
    ASSERT_TRUE(SetShortVar(u"CVPORT", 1));
    EXPECT_DOUBLE_EQ(Real(u"VIEWSIZE"), 300);

    // Back in model space: the model view was not touched by the layout's.
    ASSERT_TRUE(SetShortVar(u"TILEMODE", 1));
    EXPECT_EQ(Short(u"CVPORT"), 2);
    // No view was set in model space in this test, so 10 is the height that the reset in SetUp
    // left there.
    EXPECT_DOUBLE_EQ(Real(u"VIEWSIZE"), 10);
    EXPECT_FALSE(SetShortVar(u"TILEMODE", 3));
    EXPECT_FALSE(SetShortVar(u"VIEWSIZE", 3)) << "read-only";
}

TEST_F(CurrentViewTest, UnknownVariableLeavesResultUntouched) {
    resbuf r;
    // A marker type and value, so that anything written into the result by the failing call is
    // noticed.
    r.restype = kRtLong;
    r.resval.rlong = 42;
    EXPECT_EQ(tvedGetVar(u"NOSUCHVAR", &r), kRtError);
    EXPECT_EQ(r.restype, kRtLong);
    EXPECT_EQ(r.resval.rlong, 42);
}

TEST_F(CurrentViewTest, HostCommands) {
    std::string error;
    // The arguments are the origin and an angle in degrees, so 90 turns the x axis onto the world
    // y axis.
    ASSERT_TRUE(RunCommand("view.ucs", {"10", "20", "0", "90"}, &error)) << error;
    ExpectPoint(u"UCSORG", 10, 20, 0);
    ExpectPoint(u"UCSXDIR", 0, 1, 0);
    // The centre is given in the UCS and comes back as VIEWCTR.
    ASSERT_TRUE(RunCommand("view.set", {"center=5,6", "height=30", "twist=45"}, &error)) << error;
    ExpectPoint(u"VIEWCTR", 5, 6, 0);
    EXPECT_DOUBLE_EQ(Real(u"VIEWSIZE"), 30);
    EXPECT_NEAR(Real(u"VIEWTWIST"), std::numbers::pi / 4, 1e-12);
    // Unnamed values are kept, including the centre.
    ASSERT_TRUE(RunCommand("view.set", {"height=40"}, &error)) << error;
    // Still the same centre, although the view keeps its twist of 45 degrees and only the height
    // was named.
    ExpectPoint(u"VIEWCTR", 5, 6, 0);

    struct Bad {
        const char* name;
        std::vector<std::string> args;
        const char* reason;
    } bad[] = {
        {"view.ucs", {"1", "2"}, "usage"},
        {"view.ucs", {"1", "2", "3", "x"}, "not a number"},
        {"view.set", {"height=-1"}, "negative"},
        {"view.set", {"dir=0,0,0"}, "direction is zero"},
        {"view.set", {"center=1"}, "bad setting"},
        {"view.set", {"zoom=2"}, "bad setting"},
        {"view.layout", {"paper"}, "no layout"},
        {"view.layout", {"sideways"}, "usage"},
    };
    // These run before the layout is switched on, which is why view.layout paper is refused with
    // "no layout". The error is cleared each time so that the reason of an earlier case cannot
    // pass for this one.
    for (const Bad& b : bad) {
        error.clear();
        EXPECT_FALSE(RunCommand(b.name, b.args, &error)) << b.name;
        EXPECT_NE(error.find(b.reason), std::string::npos) << b.name << ": " << error;
    }
    ASSERT_TRUE(RunCommand("view.layout", {"on"}, &error));
    EXPECT_EQ(Short(u"TILEMODE"), 0);
    EXPECT_EQ(Short(u"CVPORT"), 1);
    ASSERT_TRUE(RunCommand("view.layout", {"model"}, &error));
    EXPECT_EQ(Short(u"CVPORT"), 2);
    ASSERT_TRUE(RunCommand("view.layout", {"off"}, &error));
    EXPECT_EQ(Short(u"TILEMODE"), 1);
    ASSERT_TRUE(RunCommand("view.ucs", {"world"}, &error));
    ExpectPoint(u"UCSORG", 0, 0, 0);
}

}  // namespace
