// Framing the view on a plan rectangle through the stand-in editor's view
// system: the rectangle's centre and size in display coordinates, the
// viewport settings carried over, paper space, and a refused view.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "network/frame_view.h"
#include "standin/fault.h"
#include "standin/view/view_state.h"

namespace sv = standin::view;

namespace {

class FrameViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin::ClearFaults();
        sv::ResetViewState();
        // Aspect 2: a rectangle twice as wide as high is shown exactly.
        sv::SetScreenSize(2000, 1000);
    }
    void TearDown() override {
        standin::ClearFaults();
        sv::ResetViewState();
    }

    // Replaces the model view by one with the changes applied.
    template <class Change>
    void ChangeModelView(Change change) {
        sv::ViewSnapshot snapshot = sv::TakeSnapshot();
        change(snapshot.model);
        std::string error;
        ASSERT_TRUE(sv::RestoreSnapshot(snapshot, &error)) << error;
    }
};

constexpr double kEps = 1e-9;

}  // namespace

TEST_F(FrameViewTest, PlanViewShowsTheRectangleAroundItsCentre) {
    ChangeModelView([](sv::ViewportView& v) { v.target = {10, 5, 0}; });
    EXPECT_EQ(FrameView(0, 0, 100, 50), 1);
    const sv::ViewportView v = sv::CurrentView();
    // Display coordinates differ from the world only by the target.
    EXPECT_NEAR(v.center.x, 40, kEps);
    EXPECT_NEAR(v.center.y, 20, kEps);
    EXPECT_NEAR(v.height, 50, kEps);
    EXPECT_NEAR(v.width, 100, kEps);
    EXPECT_NEAR(v.direction.x, 0, kEps);
    EXPECT_NEAR(v.direction.y, 0, kEps);
    EXPECT_NEAR(v.direction.z, 1, kEps);
    EXPECT_NEAR(v.target.x, 10, kEps);
    EXPECT_NEAR(v.target.y, 5, kEps);
}

TEST_F(FrameViewTest, ZeroSizedRectangleIsPassedOnAtItsPosition) {
    EXPECT_EQ(FrameView(30, 40, 30, 40), 1);
    const sv::ViewportView v = sv::CurrentView();
    EXPECT_NEAR(v.center.x, 30, kEps);
    EXPECT_NEAR(v.center.y, 40, kEps);
    EXPECT_NEAR(v.height, 0, kEps);
}

TEST_F(FrameViewTest, RotatedAndShiftedUserSystemKeepsThePlanView) {
    std::string error;
    ASSERT_TRUE(sv::SetUcsRotatedAboutZ({1000, 2000, 0}, std::numbers::pi / 2, &error)) << error;
    EXPECT_EQ(FrameView(0, 0, 100, 50), 1);
    const sv::ViewportView v = sv::CurrentView();
    // User (x, y) lies at world (1000 - y, 2000 + x): the rectangle is upright.
    EXPECT_NEAR(v.center.x, 975, kEps);
    EXPECT_NEAR(v.center.y, 2050, kEps);
    EXPECT_NEAR(v.height, 100, kEps);
    EXPECT_NEAR(v.direction.x, 0, kEps);
    EXPECT_NEAR(v.direction.y, 0, kEps);
    EXPECT_GT(v.direction.z, 0);
    EXPECT_NEAR(v.target.x, 0, kEps);
    EXPECT_NEAR(v.target.y, 0, kEps);
}

TEST_F(FrameViewTest, ViewSettingsAreTakenOverFromTheViewport) {
    const int modes[] = {
        0, sv::kViewModeFrontClipNotAtEye, sv::kViewModeFrontClip | sv::kViewModeBackClip,
        sv::kViewModePerspective | sv::kViewModeFrontClip | sv::kViewModeFrontClipNotAtEye};
    for (int mode : modes) {
        SCOPED_TRACE(mode);
        ChangeModelView([&](sv::ViewportView& v) {
            v.viewMode = mode;
            v.frontZ = 3;
            v.backZ = -2;
            v.lensLength = 35;
            v.twist = 0.25;
            v.direction = {1, -1, 1};
            v.target = {4, 5, 6};
        });
        EXPECT_EQ(FrameView(0, 0, 10, 5), 1);
        const sv::ViewportView v = sv::CurrentView();
        EXPECT_EQ(v.viewMode, mode);
        EXPECT_NEAR(v.frontZ, 3, kEps);
        EXPECT_NEAR(v.backZ, -2, kEps);
        EXPECT_NEAR(v.lensLength, 35, kEps);
        EXPECT_NEAR(v.twist, 0.25, kEps);
        EXPECT_NEAR(v.direction.x / v.direction.z, 1, kEps);
        EXPECT_NEAR(v.direction.y / v.direction.z, -1, kEps);
        EXPECT_NEAR(v.target.x, 4, kEps);
        EXPECT_NEAR(v.target.z, 6, kEps);
    }
}

TEST_F(FrameViewTest, PaperSpaceViewportGetsAPaperSpaceViewWithoutClipping) {
    sv::SetTileMode(0);
    ASSERT_TRUE(sv::InPaperSpace());
    sv::ViewSnapshot snapshot = sv::TakeSnapshot();
    snapshot.paper.frontZ = 5;
    snapshot.paper.backZ = -5;
    std::string error;
    ASSERT_TRUE(sv::RestoreSnapshot(snapshot, &error)) << error;

    const int readsBefore = standin::FaultCallCount("tvedGetVar");
    // The host refuses a model-space view here, so 1 shows it was a paper-space one.
    EXPECT_EQ(FrameView(0, 0, 100, 50), 1);
    // FRONTZ and BACKZ are not read in paper space.
    EXPECT_EQ(standin::FaultCallCount("tvedGetVar") - readsBefore, 7);
    const sv::ViewportView v = sv::CurrentView();
    EXPECT_NEAR(v.frontZ, 0, kEps);
    EXPECT_NEAR(v.backZ, 0, kEps);
    EXPECT_NEAR(v.center.x, 50, kEps);

    // The layout's model viewport takes a model-space view.
    ASSERT_TRUE(sv::SetCurrentViewportNumber(sv::kModelViewport, &error)) << error;
    const int modelReads = standin::FaultCallCount("tvedGetVar");
    EXPECT_EQ(FrameView(0, 0, 100, 50), 1);
    EXPECT_EQ(standin::FaultCallCount("tvedGetVar") - modelReads, 9);
}

TEST_F(FrameViewTest, RefusedViewGivesZero) {
    const sv::ViewportView before = sv::CurrentView();
    standin::SetFault("tvedSetCurrentView");
    EXPECT_EQ(FrameView(0, 0, 100, 50), 0);
    EXPECT_NEAR(sv::CurrentView().center.x, before.center.x, kEps);
}

TEST_F(FrameViewTest, VariablesAreReadInTheirOrder) {
    const int mode = sv::kViewModeFrontClip | sv::kViewModeBackClip;
    ChangeModelView([&](sv::ViewportView& v) {
        v.viewMode = mode;
        v.frontZ = 3;
        v.backZ = -2;
        v.lensLength = 35;
        v.twist = 0.25;
        v.target = {4, 5, 6};
    });
    // The n-th read fails and leaves its setting at 0; which setting that is
    // shows the order VIEWDIR, LENSLENGTH, VIEWTWIST, VIEWMODE, TILEMODE,
    // CVPORT, FRONTZ, BACKZ, TARGET.
    struct Case {
        int failingRead;
        int result;  // a lens length of 0 is refused
        double lens, twist;
        int viewMode;
        double frontZ, backZ, targetX;
    };
    const Case cases[] = {
        {2, 0, 0, 0, 0, 0, 0, 0},        {3, 1, 35, 0, mode, 3, -2, 4},
        {4, 1, 35, 0.25, 0, 3, -2, 4},   {7, 1, 35, 0.25, mode, 0, -2, 4},
        {8, 1, 35, 0.25, mode, 3, 0, 4}, {9, 1, 35, 0.25, mode, 3, -2, 0},
    };
    const sv::ViewSnapshot before = sv::TakeSnapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failingRead);
        std::string error;
        ASSERT_TRUE(sv::RestoreSnapshot(before, &error)) << error;
        standin::ClearFaults();
        standin::SetFault("tvedGetVar", nullptr, c.failingRead, 1);
        EXPECT_EQ(FrameView(0, 0, 10, 5), c.result);
        if (!c.result) continue;
        const sv::ViewportView v = sv::CurrentView();
        EXPECT_NEAR(v.lensLength, c.lens, kEps);
        EXPECT_NEAR(v.twist, c.twist, kEps);
        EXPECT_EQ(v.viewMode, c.viewMode);
        EXPECT_NEAR(v.frontZ, c.frontZ, kEps);
        EXPECT_NEAR(v.backZ, c.backZ, kEps);
        EXPECT_NEAR(v.target.x, c.targetX, kEps);
    }
}
