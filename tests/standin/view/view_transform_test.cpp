// Transforms between world, user and display coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/editor.h"
#include "standin/view/view_state.h"

namespace {

using namespace standin::view;

// Sets a user coordinate system and a view in the global view state, converts points and
// displacements between world, user and display coordinates, and compares the results with worked
// values or with their own way back. Conversions go through Trans; some tests read the resulting
// axes directly instead. Whatever a test sets stays in force until replaced, so the fixture resets
// it on both sides of each test.
constexpr double kPi = std::numbers::pi;

// Names a coordinate system by its integer code. The type tag matters as much as the value: a
// buffer tagged kRtReal is refused.
resbuf Cs(int code) {
    resbuf r;
    r.restype = kRtShort;
    r.resval.rint = static_cast<std::int16_t>(code);
    return r;
}

// A failed assertion here leaves only this helper, not the calling test, which then goes on with
// whatever out holds.
void Trans(const double in[3], int from, int to, bool disp, double out[3]) {
    const resbuf a = Cs(from), b = Cs(to);
    ASSERT_EQ(tvedTrans(in, &a, &b, disp ? 1 : 0, out), kRtNorm);
}

// The direction need not have unit length. The target becomes the display origin, and the twist is
// in radians.
void SetView(const TvGeVector3d& dir, const TvGePoint3d& target, double twist) {
    TvDbViewTableRecord r;
    r.setViewDirection(dir);
    r.setTarget(target);
    r.setViewTwist(twist);
    ASSERT_EQ(tvedSetCurrentView(&r, nullptr), Telv::eOk);
}

class TransformTest : public ::testing::Test {
protected:
    void SetUp() override { ResetViewState(); }
    void TearDown() override { ResetViewState(); }
};

TEST_F(TransformTest, KnownValuesOfRotatedShiftedUcsAndTwistedView) {
    std::string error;
    // UCS at (10, 0, 0), turned 90 degrees: its x axis is world y.
    ASSERT_TRUE(SetUcsRotatedAboutZ({10, 0, 0}, kPi / 2, &error)) << error;
    // Plan view on target (5, 5, 0), twisted 90 degrees (picture turned
    // counterclockwise: world x shows upwards).
    SetView({0, 0, 1}, {5, 5, 0}, kPi / 2);
    // User (0, 2, 3) to world: user y points along world -x, so x is 10 - 2 = 8 and z stays 3.
    // User origin to display: world (10, 0, 0) less the target is (5, -5, 0), and the quarter turn
    // maps (x, y) to (-y, x), giving (5, 5, 0).
    struct Case {
        const char* desc;
        double in[3];
        int from, to;
        bool disp;
        double want[3];
    } cases[] = {
        {"world point to user", {10, 1, 0}, kCsWorld, kCsUser, false, {1, 0, 0}},
        {"world displacement to user ignores the origin",
         {0, 1, 0},
         kCsWorld,
         kCsUser,
         true,
         {1, 0, 0}},
        {"user point to world", {0, 2, 3}, kCsUser, kCsWorld, false, {8, 0, 3}},
        {"world point to display", {6, 5, 0}, kCsWorld, kCsDisplay, false, {0, 1, 0}},
        {"world displacement to display", {0, 1, 0}, kCsWorld, kCsDisplay, true, {-1, 0, 0}},
        {"display origin is the target", {0, 0, 0}, kCsDisplay, kCsWorld, false, {5, 5, 0}},
        {"user point to display", {0, 0, 0}, kCsUser, kCsDisplay, false, {5, 5, 0}},
        {"same system", {1, 2, 3}, kCsUser, kCsUser, false, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        double out[3];
        Trans(c.in, c.from, c.to, c.disp, out);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], c.want[i], 1e-12) << c.desc << " [" << i << "]";
    }
}

TEST_F(TransformTest, ThreeDimensionalViewKeepsWorldUpUpwards) {
    // World z crossed with (1, 1, 1) is (-1, 1, 0), which after scaling to unit length gives the x
    // axis expected below.
    SetView({1, 1, 1}, {0, 0, 0}, 0);
    const CoordSystem d = DisplaySystem();
    // x is horizontal, y leans towards world z, z points to the viewer.
    EXPECT_NEAR(d.xAxis.z, 0, 1e-12);
    EXPECT_NEAR(d.xAxis.x, -1 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(d.xAxis.y, 1 / std::sqrt(2.0), 1e-12);
    EXPECT_GT(d.yAxis.z, 0.5);
    EXPECT_NEAR(d.zAxis.x, 1 / std::sqrt(3.0), 1e-12);
    // Taken as a displacement, world up does not depend on the target. Its display y is the z part
    // of the y axis, 2 / sqrt(6) or about 0.82.
    const double up[3] = {0, 0, 1};
    double out[3];
    Trans(up, kCsWorld, kCsDisplay, true, out);
    EXPECT_NEAR(out[0], 0, 1e-12);
    EXPECT_GT(out[1], 0);
}

TEST_F(TransformTest, RoundTripsOverUcsAndViews) {
    struct Ucs {
        TvGePoint3d origin;
        TvGeVector3d x, y;
    } systems[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {{100, -50, 7}, {1, 0, 0}, {0, 1, 0}},
        {{3, 4, 5}, {std::cos(0.5), std::sin(0.5), 0}, {-std::sin(0.5), std::cos(0.5), 0}},
        {{-2, 1, 9}, {1, 0, 1}, {0, 1, 0}},  // tilted about y
    };
    struct View {
        TvGeVector3d dir;
        TvGePoint3d target;
        double twist;
    } views[] = {
        {{0, 0, 1}, {0, 0, 0}, 0},
        {{0, 0, 1}, {20, 30, 0}, 0.7},
        {{-1, 2, 0.5}, {1, 2, 3}, -1.2},
        {{0.001, 0, -1}, {0, 0, 0}, 0},  // looking up, near the z axis
    };
    const double p[3] = {12.5, -3.25, 8};
    for (const Ucs& u : systems)
        for (const View& v : views) {
            std::string error;
            ASSERT_TRUE(SetUcs(u.origin, u.x, u.y, &error)) << error;
            SetView(v.dir, v.target, v.twist);
            // Codes 0 to 2 are tried in all nine ordered pairs, equal ones included, first as
            // points and then as displacements.
            for (int disp = 0; disp < 2; ++disp)
                for (int from = 0; from < 3; ++from)
                    for (int to = 0; to < 3; ++to) {
                        double there[3], back[3];
                        Trans(p, from, to, disp, there);
                        Trans(there, to, from, disp, back);
                        for (int i = 0; i < 3; ++i)
                            EXPECT_NEAR(back[i], p[i], 1e-9)
                                << from << "->" << to << " disp " << disp;
                        // Lengths of displacements are kept (orthonormal systems).
                        if (disp) {
                            // Points are left out because a shift of origin changes their distance
                            // from zero. The tilted system is given an x axis of length sqrt(2),
                            // so this also fails if axes are not scaled to unit length.
                            EXPECT_NEAR(std::hypot(there[0], there[1], there[2]),
                                        std::hypot(p[0], p[1], p[2]), 1e-9);
                        }
                    }
        }
}

TEST_F(TransformTest, RefusesUnknownSystemsAndLeavesResultUntouched) {
    const double in[3] = {1, 2, 3};
    // The sevens differ from every input value, so a result written despite the refusal would
    // show.
    double out[3] = {7, 7, 7};
    resbuf world = Cs(kCsWorld);
    resbuf bad = Cs(3);
    resbuf real;
    real.restype = kRtReal;
    EXPECT_EQ(tvedTrans(in, &world, &bad, 0, out), kRtError);
    EXPECT_EQ(tvedTrans(in, &real, &world, 0, out), kRtError);
    EXPECT_EQ(tvedTrans(in, nullptr, &world, 0, out), kRtError);
    EXPECT_EQ(out[0], 7);
}

TEST_F(TransformTest, UcsRefusesDegenerateAxes) {
    std::string error;
    struct Case {
        TvGeVector3d x, y;
        const char* reason;
    } cases[] = {
        {{0, 0, 0}, {0, 1, 0}, "zero length"},
        {{1, 0, 0}, {2, 0, 0}, "parallel"},
        {{NAN, 0, 0}, {0, 1, 0}, "finite"},
    };
    // A system unlike the default makes both a partial change and a fall back to the default
    // visible: origin x is 1 and x axis y is sin 0.3, about 0.296.
    ASSERT_TRUE(SetUcsRotatedAboutZ({1, 2, 3}, 0.3, &error));
    const CoordSystem before = CurrentUcs();
    for (const Case& c : cases) {
        EXPECT_FALSE(SetUcs({0, 0, 0}, c.x, c.y, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(CurrentUcs().origin.x, before.origin.x);
        EXPECT_EQ(CurrentUcs().xAxis.y, before.xAxis.y);
    }
    // A y axis that is not perpendicular is straightened.
    ASSERT_TRUE(SetUcs({0, 0, 0}, {2, 0, 0}, {1, 1, 0}, &error));
    // (1, 1, 0) less its part along x, (1, 0, 0), leaves (0, 1, 0).
    EXPECT_NEAR(CurrentUcs().yAxis.x, 0, 1e-12);
    EXPECT_NEAR(CurrentUcs().yAxis.y, 1, 1e-12);
}

}  // namespace
