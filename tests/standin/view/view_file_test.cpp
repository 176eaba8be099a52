// The "view" section of the drawing file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "host/editor.h"
#include "standin/drawing_file.h"
#include "standin/view/view_state.h"

namespace {

using namespace standin::view;
using nlohmann::json;

// Saves the view state as the "view" section of a drawing, opens it again and compares, then does
// the same with damaged sections and with none. MakeState first sets values unlike those of a new
// drawing, so a lost or reset value shows. The drawing and its view state are global, so the
// fixture starts a new drawing before and after each test, and a file named after the process
// holds the text to be opened.
class ViewFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin::NewDrawing();
        path_ = (std::filesystem::temp_directory_path() /
                 ("view_file_test_" + std::to_string(::getpid()) + ".json"))
                    .string();
    }
    void TearDown() override {
        std::remove(path_.c_str());
        standin::NewDrawing();
    }
    // The stream is a temporary, closed at the end of the statement, so OpenDrawing finds the
    // whole text in the file.
    void Write(const json& j) { std::ofstream(path_) << j.dump(1); }
    std::string path_;
};

// A rotated UCS, a twisted 3D model view, and a layout with its model
// viewport current.
void MakeState() {
    std::string error;
    ASSERT_TRUE(SetUcsRotatedAboutZ({5, 6, 7}, 0.4, &error)) << error;
    TvDbViewTableRecord r;
    r.setCenterPoint({1.5, -2});
    r.setHeight(33);
    r.setViewDirection({1, -2, 3});
    r.setTarget({10, 20, 30});
    r.setViewTwist(0.3);
    r.setLensLength(80);
    r.setBackClipEnabled(true);
    r.setBackClipDistance(-4);
    ASSERT_EQ(tvedSetCurrentView(&r, nullptr), Telv::eOk);
    // From here on views go to the layout, so the order matters: the view set above belongs to
    // model space, and the one below, with height 44 instead of 33, to the layout's model
    // viewport.
    SetTileMode(0);
    ASSERT_TRUE(SetCurrentViewportNumber(kModelViewport, &error));
    r.setHeight(44);
    ASSERT_EQ(tvedSetCurrentView(&r, nullptr), Telv::eOk);
}

TEST_F(ViewFileTest, RoundTripKeepsUcsViewsAndLayout) {
    MakeState();
    const std::string saved = standin::DrawingText();
    const std::string described = DescribeViewState();
    const ViewSnapshot before = TakeSnapshot();
    ASSERT_TRUE(json::parse(saved).contains("view"));

    // Clears the state, so that what is compared after opening can only have come from the file.
    standin::NewDrawing();
    EXPECT_EQ(TileMode(), 1);
    EXPECT_NEAR(CurrentUcs().origin.x, 0, 0);

    Write(json::parse(saved));
    std::string error;
    ASSERT_TRUE(standin::OpenDrawing(path_, &error)) << error;
    EXPECT_EQ(DescribeViewState(), described);
    const ViewSnapshot after = TakeSnapshot();
    EXPECT_EQ(after.tileMode, 0);
    EXPECT_EQ(after.cvport, kModelViewport);
    EXPECT_TRUE(after.hasLayout);
    EXPECT_DOUBLE_EQ(after.model.height, before.model.height);
    EXPECT_DOUBLE_EQ(after.layoutModel.height, 44);
    EXPECT_DOUBLE_EQ(after.model.twist, 0.3);
    EXPECT_DOUBLE_EQ(after.model.target.z, 30);
    EXPECT_EQ(after.model.viewMode, before.model.viewMode);
    EXPECT_DOUBLE_EQ(after.ucs.xAxis.x, before.ucs.xAxis.x);
    // Comparing the whole text also covers the values that are not checked one by one above.
    EXPECT_EQ(standin::DrawingText(), saved);
}

TEST_F(ViewFileTest, MalformedSectionIsRefusedAndNothingChanges) {
    MakeState();
    const json good = json::parse(standin::DrawingText());
    struct Case {
        const char* desc;
        void (*spoil)(json&);
        const char* where;
    } cases[] = {
        {"not an object", [](json& v) { v = 3; }, "expected an object"},
        {"origin too short",
         [](json& v) {
             v["ucs"]["origin"] = json::array({1, 2});
         },
         "ucs.origin"},
        {"axis is text", [](json& v) { v["ucs"]["xAxis"][0] = "x"; }, "ucs.xAxis"},
        {"axes not perpendicular", [](json& v) { v["ucs"]["yAxis"] = v["ucs"]["xAxis"]; }, "ucs"},
        {"zero direction",
         [](json& v) {
             v["model"]["direction"] = json::array({0, 0, 0});
         },
         "model view"},
        {"negative height", [](json& v) { v["layout"]["model"]["height"] = -1; },
         "layout model view"},
        {"tilted paper view",
         [](json& v) {
             v["layout"]["paper"]["direction"] = json::array({1, 0, 0});
         },
         "layout paper view"},
        {"tile mode without layout", [](json& v) { v["layout"] = nullptr; }, "layout"},
        {"bad cvport", [](json& v) { v["cvport"] = 7; }, "CVPORT"},
        {"huge integer", [](json& v) { v["tileMode"] = 1e300; }, "tileMode"},
        {"missing model", [](json& v) { v.erase("model"); }, "model"},
    };
    const std::string before = standin::DrawingText();
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of the good text, so just one thing is wrong at a
        // time.
        json j = good;
        c.spoil(j["view"]);
        Write(j);
        std::string error;
        EXPECT_FALSE(standin::OpenDrawing(path_, &error)) << c.desc;
        EXPECT_NE(error.find(c.where), std::string::npos) << c.desc << ": " << error;
        // A refused file must leave the open drawing alone. As MakeState's view is still in place,
        // both a partly read section and a fall back to defaults would change this text.
        EXPECT_EQ(standin::DrawingText(), before) << c.desc;
    }
}

TEST_F(ViewFileTest, DrawingWithoutViewSectionOpensInPlanModelSpace) {
    MakeState();
    json j = json::parse(standin::DrawingText());
    j.erase("view");
    Write(j);
    std::string error;
    ASSERT_TRUE(standin::OpenDrawing(path_, &error)) << error;
    // The layout, the tilted view and the moved UCS set before are gone: a drawing without the
    // section gets the defaults and does not inherit the view of the drawing open before it.
    EXPECT_EQ(TileMode(), 1);
    EXPECT_EQ(CurrentViewportNumber(), kModelViewport);
    EXPECT_DOUBLE_EQ(CurrentView().direction.z, 1);
    EXPECT_DOUBLE_EQ(CurrentUcs().origin.x, 0);
}

}  // namespace
