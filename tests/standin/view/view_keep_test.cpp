// What the "view" section opens, it saves so that it opens again: the UCS
// as it was read (not normalised a second time), huge axes and directions
// without overflow, and no view whose shown width overflows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "host/editor.h"
#include "standin/drawing_file.h"
#include "standin/view/view_state.h"
#include "tests/standin/drawing_pair.h"

namespace {

using namespace standin::view;
using nlohmann::json;
using standintest::Slurp;

// Opens and saves drawings whose view section holds extreme or awkward numbers, and checks that
// the numbers in use stay finite while the saved ones stay exactly the same. The tests write a
// changed section into one scratch file, save into the other and compare the text, the parsed
// numbers or the live state. Exact equality is meant wherever saving is tested, since a change in
// the last bit at each save would add up. Tolerances appear only where an axis or a direction has
// been normalised.
constexpr double kMax = std::numeric_limits<double>::max();

class ViewKeep : public standintest::DrawingPairTest {
protected:
    ViewKeep() : DrawingPairTest("view_keep") {}

    // A new drawing whose view section is changed by `change`, written to a_.
    void WriteView(void (*change)(json& view, const void* data), const void* data) {
        // Starts from the text of the current drawing, so a test that calls this more than once
        // needs a new drawing first. The change is a plain function pointer, whose lambda cannot
        // capture anything, so its values come through the data pointer.
        json j = json::parse(standin::DrawingText());
        change(j["view"], data);
        std::ofstream(a_, std::ios::binary) << j.dump(2);
    }
};

bool Finite(const TvGeVector3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
double Dot(const TvGeVector3d& a, const TvGeVector3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

TEST_F(ViewKeep, AxesOfHugeAndSmallComponentsOpenAndOpenAgainAsRead) {
    // The component of a unit vector halfway between two axes, as in the case with 1e308 on two
    // components.
    const double s = std::sqrt(0.5);
    // Holds the axes as written to the file and the unit axes expected in use. Squaring 1.4e154
    // gives 1.96e308, above the largest double of about 1.8e308, so a plain sum of squares would
    // be infinite. The small x axis has length 5e-11, which makes it (0.6, 0, 0.8).
    struct Case {
        const char* desc;
        double x[3], y[3];
        TvGeVector3d unitX, unitY;
    } cases[] = {
        {"y of 1e308", {1, 0, 0}, {0, 1e308, 0}, {1, 0, 0}, {0, 1, 0}},
        {"both of 1e308 on two components",
         {1e308, 1e308, 0},
         {-1e308, 1e308, 0},
         {s, s, 0},
         {-s, s, 0}},
        {"the largest double", {kMax, 0, 0}, {0, 0, -kMax}, {1, 0, 0}, {0, 0, -1}},
        {"1.4e154, where the square overflows",
         {0, 1.4e154, 0},
         {0, 0, 1.4e154},
         {0, 1, 0},
         {0, 0, 1}},
        {"small ones", {3e-11, 0, 4e-11}, {0, 1e-11, 0}, {0.6, 0, 0.8}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        standin::NewDrawing();
        WriteView(
            [](json& v, const void* d) {
                const Case& k = *static_cast<const Case*>(d);
                v["ucs"]["xAxis"] = {k.x[0], k.x[1], k.x[2]};
                v["ucs"]["yAxis"] = {k.y[0], k.y[1], k.y[2]};
            },
            &c);
        std::string error;
        ASSERT_TRUE(standin::OpenDrawing(a_, &error)) << c.desc << ": " << error;
        const CoordSystem u = CurrentUcs();
        ASSERT_TRUE(Finite(u.xAxis) && Finite(u.yAxis) && Finite(u.zAxis)) << c.desc;
        // The dot product with the expected unit vector is 1 when the axis is that vector; for the
        // small case it is 0.6 * 0.6 + 0.8 * 0.8.
        EXPECT_NEAR(Dot(u.xAxis, c.unitX), 1, 1e-12) << c.desc;
        EXPECT_NEAR(Dot(u.yAxis, c.unitY), 1, 1e-12) << c.desc;
        EXPECT_NEAR(Dot(u.zAxis, u.zAxis), 1, 1e-12) << c.desc;
        const std::string opened = DescribeViewState();

        ASSERT_TRUE(standin::SaveDrawing(b_, &error)) << c.desc << ": " << error;
        const json saved = json::parse(Slurp(b_))["view"]["ucs"];
        for (int i = 0; i < 3; ++i) {
            // The file must hold the numbers as they were read, such as 1e308, and not the unit
            // axes that are in use.
            EXPECT_EQ(saved["xAxis"][i].get<double>(), c.x[i]) << c.desc;
            EXPECT_EQ(saved["yAxis"][i].get<double>(), c.y[i]) << c.desc;
        }
        ASSERT_TRUE(standin::OpenDrawing(b_, &error)) << c.desc << ": " << error;
        EXPECT_EQ(DescribeViewState(), opened) << c.desc;
    }
}

TEST_F(ViewKeep, ADrawingSavedAgainWithoutAChangeIsByteForByteTheSame) {
    // The axes have lengths such as the square root of 2 or 3, where normalising rounds, so doing
    // it again at each opening could shift the last bit. The last pair has a dot product of 3, and
    // SetUcs still takes it.
    struct Case {
        const char* desc;
        TvGePoint3d origin;
        TvGeVector3d x, y;
    } cases[] = {
        {"x axis (1, 0, -1)", {0, 0, 0}, {1, 0, -1}, {0, 1, 0}},
        {"both tilted", {0.1, 0.2, 0.3}, {1, 1, 1}, {-1, 2, -1}},
        {"thirds", {1e5 / 3, -2.0 / 3, 7}, {1, 2, 2}, {2, 1, -2}},
        {"not perpendicular as given", {0, 0, 0}, {3, 0, -1}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        standin::NewDrawing();
        std::string error;
        ASSERT_TRUE(SetUcs(c.origin, c.x, c.y, &error)) << c.desc << ": " << error;
        ASSERT_TRUE(standin::SaveDrawing(a_, &error)) << error;
        const std::string first = Slurp(a_);
        // Several generations: each opens the last one and saves it again.
        for (int generation = 1; generation <= 3; ++generation) {
            // The two files take turns: generation 1 opens a_ and writes b_, generation 2 the
            // other way round, generation 3 like the first. Each is compared with the first save
            // and not with the one before it, so a slow drift would show.
            ASSERT_TRUE(standin::OpenDrawing(generation % 2 ? a_ : b_, &error)) << error;
            ASSERT_TRUE(standin::SaveDrawing(generation % 2 ? b_ : a_, &error)) << error;
            EXPECT_EQ(Slurp(generation % 2 ? b_ : a_), first)
                << c.desc << ", generation " << generation;
        }
    }
}

TEST_F(ViewKeep, AViewDirectionOfHugeComponentsGivesAFiniteDisplaySystem) {
    // The length, about 1.41e308, still fits in a double, but the squares of the components do
    // not.
    WriteView([](json& v, const void*) { v["model"]["direction"] = {1e308, 1e308, 0}; }, nullptr);
    std::string error;
    ASSERT_TRUE(standin::OpenDrawing(a_, &error)) << error;
    const CoordSystem d = DisplaySystem();
    ASSERT_TRUE(Finite(d.xAxis) && Finite(d.yAxis) && Finite(d.zAxis));
    EXPECT_NEAR(d.zAxis.x, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(d.zAxis.y, std::sqrt(0.5), 1e-12);
    const double in[3] = {1, 2, 3};
    double out[3];
    // An ordinary point must come out finite as well, which it would not if an axis held an
    // infinity or a NaN.
    ASSERT_TRUE(Transform(in, kCsWorld, kCsDisplay, false, out));
    EXPECT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]));
}

TEST_F(ViewKeep, AViewWhoseWidthWouldOverflowIsNotTaken) {
    // Set as the current view: refused.
    TvDbViewTableRecord r;
    // The shown width is the height times the screen's aspect, so the largest double overflows at
    // an aspect above 1.
    r.setHeight(kMax);
    r.setViewDirection({0, 0, 1});
    r.setLensLength(50);
    std::string reason;
    EXPECT_EQ(SetCurrentView(r, &reason), Telv::eInvalidView);
    EXPECT_NE(reason.find("too large"), std::string::npos) << reason;
    // The refused view must not have reached the current one.
    EXPECT_TRUE(std::isfinite(CurrentView().width));

    // A huge view read from a file keeps its size when the screen's aspect
    // would make its width overflow.
    WriteView(
        [](json& v, const void*) {
            v["model"]["height"] = 1e308;
            v["model"]["width"] = 1e308;
        },
        nullptr);
    std::string error;
    ASSERT_TRUE(standin::OpenDrawing(a_, &error)) << error;
    // An aspect of 1e8 would make the width 1e316, beyond a double. The view must stay finite, and
    // the drawing saved from it must still open.
    SetScreenSize(1e8, 1);
    EXPECT_TRUE(std::isfinite(CurrentView().width));
    ASSERT_TRUE(standin::SaveDrawing(b_, &error)) << error;
    EXPECT_TRUE(standin::OpenDrawing(b_, &error)) << error;
}

}  // namespace

namespace {

// Puts the origin and the three axes into one list, so that a single comparison checks all twelve
// numbers exactly.
std::vector<double> UcsNumbers() {
    const CoordSystem u = CurrentUcs();
    return {u.origin.x, u.origin.y, u.origin.z, u.xAxis.x, u.xAxis.y, u.xAxis.z,
            u.yAxis.x,  u.yAxis.y,  u.yAxis.z,  u.zAxis.x, u.zAxis.y, u.zAxis.z};
}

}  // namespace

// A UCS set by a command, saved and opened again, is the very system that
// was saved (all three axes to the last bit), and saves the same text.
TEST_F(ViewKeep, AUcsSetBeforeTheSaveOpensAsTheVerySystem) {
    const double angles[] = {3.0, 71.3, -179.99, 45.0, 1e-7, 123.456789};
    for (double degrees : angles) {
        SCOPED_TRACE(degrees);
        standin::NewDrawing();
        std::string error;
        // The angle is given in degrees and turned into radians with acos(-1), which is pi: 45
        // becomes about 0.785. Most of these angles have sines and cosines that a double can only
        // round.
        ASSERT_TRUE(SetUcsRotatedAboutZ({37, 10, 0}, degrees * std::acos(-1.0) / 180, &error));
        const std::vector<double> set = UcsNumbers();
        ASSERT_TRUE(standin::SaveDrawing(a_, &error)) << error;
        ASSERT_TRUE(standin::OpenDrawing(a_, &error)) << error;
        // Compared without a tolerance: the z axis too must come back with the same bits, whether
        // it was read or worked out again.
        EXPECT_EQ(UcsNumbers(), set);
        ASSERT_TRUE(standin::SaveDrawing(b_, &error)) << error;
        EXPECT_EQ(Slurp(b_), Slurp(a_));
    }
}
