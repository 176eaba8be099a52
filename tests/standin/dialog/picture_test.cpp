// The picture of a dialog (SVG), read back as XML: the template's layout
// scaled to pixels, each control with its state, and the picture action.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pugixml.hpp>
#include <sys/stat.h>

#include "dialog_fixture.h"
#include "standin/console.h"
#include "standin/dialog/dialog_drivers.h"
#include "standin/dialog/dialog_picture.h"

namespace {

using dialog_test::CallDriver;
using dialog_test::SampleDialog;
using standin::dialog::DialogPictureSvg;
using standin::dialog::RcDialog;

// Draws a dialog as SVG, reads the SVG back with pugixml and compares it with the template and the
// control states. PictureTest::Take does this from inside the running dialog and keeps the results
// for the checks that follow; the scale test builds a runtime directly, without DoModal. The
// action tests let a ScriptDriver write the picture to a temporary file, whose name holds the
// process id so that parallel runs do not share files.
std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "dlgpic_" + std::to_string(getpid()) + "_" + name;
}

std::string Class(const pugi::xml_node& n) {
    return std::string(" ") + n.attribute("class").value() + " ";
}
bool HasClass(const pugi::xml_node& n, const std::string& cls) {
    return Class(n).find(" " + cls + " ") != std::string::npos;
}

// Gives a null node, which tests as false, when no g element has the id. With a repeated id it
// gives only the first in document order, so it suits unique ids.
pugi::xml_node ControlNode(const pugi::xml_document& xml, int id) {
    return xml.select_node(("//g[@data-id='" + std::to_string(id) + "']").c_str()).node();
}

class PictureTest : public dialog_test::SampleResources {
protected:
    // Runs the sample dialog, lets prepare change it, and takes its picture.
    template <typename F>
    void Take(F prepare) {
        auto driver = CallDriver([&](CTvUiDialog& d) {
            TvUiDialogRuntime* rt = d.runtime();
            // An ASSERT that fails inside prepare leaves only prepare, and the picture is still
            // taken. Callers wrap Take in ASSERT_NO_FATAL_FAILURE to stop the test then, or when
            // the parse below fails.
            prepare(*rt);
            svg_ = DialogPictureSvg(*rt);
            // Kept in a member because the controls are gone once DoModal returns, and the checks
            // run after that.
            template_ = rt->dialogTemplate();
            rt->End(kIdCancel);
        });
        standin::SetUiDriver(&driver);
        SampleDialog dlg;
        dlg.DoModal();
        // The driver is a local of this function, so its address is withdrawn before it goes out
        // of scope.
        standin::SetUiDriver(nullptr);
        const pugi::xml_parse_result r = xml_.load_string(svg_.c_str());
        ASSERT_TRUE(r) << r.description() << "\n" << svg_;
    }
    std::string svg_;
    RcDialog template_;
    pugi::xml_document xml_;
};

TEST_F(PictureTest, EveryVisibleControlIsAtItsTemplatePlaceInPixels) {
    ASSERT_NO_FATAL_FAILURE(Take([](TvUiDialogRuntime& rt) { rt.Find(141)->setVisible(false); }));
    const double sx = 1.5, sy = 1.625;  // 8 point font
    EXPECT_DOUBLE_EQ(xml_.child("svg").attribute("width").as_double(), 316 * sx + 2);
    EXPECT_DOUBLE_EQ(xml_.child("svg").attribute("height").as_double(),
                     200 * sy + standin::dialog::kCaptionPx + 2);
    for (const auto& c : template_.controls) {
        if (c.id < 0) continue;  // IDC_STATIC is not unique
        pugi::xml_node g = ControlNode(xml_, c.id);
        if (c.id == 141) {
            EXPECT_FALSE(g) << "a hidden control is not drawn";
            continue;
        }
        ASSERT_TRUE(g) << c.id;
        pugi::xml_node bounds = g.child("rect");
        EXPECT_NEAR(bounds.attribute("x").as_double(), 1 + c.x * sx, 0.01) << c.id;
        EXPECT_NEAR(bounds.attribute("y").as_double(), 1 + standin::dialog::kCaptionPx + c.y * sy,
                    0.01)
            << c.id;
        EXPECT_NEAR(bounds.attribute("width").as_double(), c.width * sx, 0.01) << c.id;
        EXPECT_NEAR(bounds.attribute("height").as_double(), c.height * sy, 0.01) << c.id;
    }
    EXPECT_EQ(std::string(xml_.child("svg").child_value("title")), "Sample \"quoted\" dialog");
}

TEST_F(PictureTest, ControlsShowTheirTextStateAndItems) {
    ASSERT_NO_FATAL_FAILURE(Take([](TvUiDialogRuntime& rt) {
        std::string e;
        ASSERT_TRUE(rt.SelectItem(104, u"gamma", &e)) << e;
        ASSERT_TRUE(rt.Click(118, &e)) << e;
        ASSERT_TRUE(rt.TypeText(116, u"Net <A & B>", &e)) << e;
    }));
    const struct {
        int id;
        const char* cls;
        const char* xpath;  // an element the state draws, or null
        const char* text;   // a text the control shows, or null
    } cases[] = {
        {1, "default", nullptr, "OK"},
        {101, "readonly", "rect[@class='field']", nullptr},
        {114, "checked", "circle[@class='dot']", "Alpha"},
        {115, "radio", nullptr, "Beta"},
        {118, "checked", "path[@class='mark']", "Rename"},
        {140, "disabled", nullptr, nullptr},
        {116, "edit", nullptr, "Net <A & B>"},
        {104, "combobox", nullptr, "gamma"},
        {109, "listbox", nullptr, "second line"},
    };
    for (const auto& c : cases) {
        pugi::xml_node g = ControlNode(xml_, c.id);
        ASSERT_TRUE(g) << c.id;
        EXPECT_TRUE(HasClass(g, c.cls)) << c.id << Class(g);
        if (c.xpath) {
            EXPECT_TRUE(g.select_node((std::string(".//") + c.xpath).c_str())) << c.id;
        }
        if (c.text) {
            EXPECT_TRUE(g.select_node((std::string(".//text[.=\"") + c.text + "\"]").c_str()))
                << c.id << " " << c.text;
        }
    }
    EXPECT_FALSE(ControlNode(xml_, 115).select_node(".//circle[@class='dot']"))
        << "unchecked radio button";
    const std::string items = ControlNode(xml_, 104).child_value("title");
    for (const char* item : {"Alpha", "alpha", "beta", "gamma"})
        EXPECT_NE(items.find(item), std::string::npos) << item;
    EXPECT_EQ(ControlNode(xml_, 109).select_nodes(".//text").size(), 2u);
}

TEST_F(PictureTest, ALongListShowsTheRowsThatFitWithTheSelectionInView) {
    ASSERT_NO_FATAL_FAILURE(Take([](TvUiDialogRuntime& rt) {
        standin::dialog::DialogControl* list = rt.Find(109);
        for (int i = 0; i < 500; ++i)
            list->AddString(u"line " + standin::FromUtf8(std::to_string(i)));
        list->SetCurSel(300);
    }));
    pugi::xml_node g = ControlNode(xml_, 109);
    const std::size_t rows = g.select_nodes(".//text").size();
    EXPECT_GT(rows, 3u);
    EXPECT_LT(rows, 10u) << "60 dialog units hold a few rows";
    EXPECT_TRUE(g.select_node(".//text[@class='item seltext']"));
    EXPECT_EQ(std::string(g.select_node(".//text[@class='item seltext']").node().child_value()),
              "line 298");
    EXPECT_TRUE(g.select_node(".//rect[@class='thumb']"));
}

TEST(PictureScale, TheTemplatesFontSetsTheScale) {
    const struct {
        const char* font;
        double sx, sy;
    } cases[] = {
        {"FONT 8, \"MS Shell Dlg\"", 1.5, 1.625},
        {"FONT 10, \"MS Shell Dlg\"", 1.875, 2.03125},
        {"", 2, 2},
    };
    for (const auto& c : cases) {
        const std::string rc = std::string("300 DIALOGEX 0, 0, 100, 40\nCAPTION \"T\"\n") + c.font +
                               "\nBEGIN\n PUSHBUTTON \"&Go && stop\",7,10,20,40,14\nEND\n";
        standin::dialog::RcScript script;
        standin::dialog::RcError error;
        ASSERT_TRUE(standin::dialog::ParseResourceScript(rc, &script, &error)) << error.reason;
        CTvUiDialog dialog(300);
        TvUiDialogRuntime rt(dialog, script.dialogs[0]);
        pugi::xml_document xml;
        ASSERT_TRUE(xml.load_string(DialogPictureSvg(rt).c_str())) << c.font;
        EXPECT_NEAR(xml.child("svg").attribute("width").as_double(), 100 * c.sx + 2, 0.01)
            << c.font;
        pugi::xml_node g = ControlNode(xml, 7);
        EXPECT_NEAR(g.child("rect").attribute("x").as_double(), 1 + 10 * c.sx, 0.01) << c.font;
        EXPECT_NEAR(g.child("rect").attribute("height").as_double(), 14 * c.sy, 0.01) << c.font;
        EXPECT_TRUE(g.select_node(".//text[.='Go & stop']")) << "mnemonics are not shown";
    }
}

class PictureActionTest : public dialog_test::SampleResources {};

TEST_F(PictureActionTest, ScriptActionWritesThePictureAndReportsAFailureWithItsLine) {
    const std::string path = TempPath("action.svg");
    standin::dialog::ScriptDriver script(
        "p.dlg",
        {"check 118", "picture " + path, "picture " + TempPath("no/dir/x.svg"), "press ok"});
    standin::SetUiDriver(&script);
    testing::internal::CaptureStdout();
    SampleDialog dlg;
    dlg.DoModal();
    const std::string out = testing::internal::GetCapturedStdout();
    standin::SetUiDriver(nullptr);
    EXPECT_NE(out.find("[Picture] " + path), std::string::npos) << out;
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_file(path.c_str()));
    EXPECT_TRUE(HasClass(ControlNode(xml, 118), "checked"));
    EXPECT_TRUE(script.failed());
    EXPECT_NE(script.failure().find("p.dlg, line 3: cannot write"), std::string::npos)
        << script.failure();
    std::remove(path.c_str());

    // A path that is no regular file is refused, not renamed over.
    const std::string fifo = TempPath("fifo.svg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    standin::dialog::ScriptDriver toFifo("f.dlg", {"picture " + fifo, "press ok"});
    standin::SetUiDriver(&toFifo);
    testing::internal::CaptureStdout();
    SampleDialog again;
    again.DoModal();
    testing::internal::GetCapturedStdout();
    standin::SetUiDriver(nullptr);
    EXPECT_NE(toFifo.failure().find("f.dlg, line 1: cannot write " + fifo + ": not a regular file"),
              std::string::npos)
        << toFifo.failure();
    struct stat st {};
    EXPECT_TRUE(::stat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    std::remove(fifo.c_str());

    standin::dialog::DialogAction a;
    std::string why;
    EXPECT_FALSE(standin::dialog::ParseDialogAction("picture", &a, &why));
    EXPECT_NE(why.find("usage: picture FILE.svg"), std::string::npos) << why;
}

TEST_F(PictureActionTest, RendersToAPngOfTheDialogsSize) {
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "rsvg-convert is not installed";
    const std::string svg = TempPath("render.svg"), png = TempPath("render.png");
    standin::dialog::ScriptDriver script("r.dlg", {"picture " + svg, "press cancel"});
    standin::SetUiDriver(&script);
    testing::internal::CaptureStdout();
    SampleDialog dlg;
    dlg.DoModal();
    testing::internal::GetCapturedStdout();
    standin::SetUiDriver(nullptr);
    ASSERT_FALSE(script.failed()) << script.failure();
    ASSERT_EQ(std::system(("rsvg-convert -o '" + png + "' '" + svg + "'").c_str()), 0);
    std::ifstream f(png, std::ios::binary);
    std::string head(24, '\0');
    ASSERT_TRUE(f.read(head.data(), 24));
    ASSERT_EQ(head.compare(1, 3, "PNG"), 0);
    auto be = [&](int at) {
        unsigned v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(head[static_cast<std::size_t>(at + i)]);
        return v;
    };
    EXPECT_EQ(be(16), 476u);  // 316 x 1.5 + 2
    EXPECT_EQ(be(20), 357u);  // 200 x 1.625 + 30 + 2
    std::remove(svg.c_str());
    std::remove(png.c_str());
}

}  // namespace
