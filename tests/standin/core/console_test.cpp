// Command line, progress meter and message boxes on the terminal.
#include <gtest/gtest.h>

#include "host/editor.h"
#include "host/ui.h"
#include "standin/console.h"
#include "standin/core/console_state.h"
#include "standin/ui_driver.h"

namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

TEST(Console, PrintfShowsAndRecordsTextAsItStands) {
    standin::ClearCommandLineRecord();
    CaptureStdout();
    tvutPrintf(u"100% sure: %s\n");
    tvutPrintf(u"\u00e9");
    EXPECT_EQ(GetCapturedStdout(), "100% sure: %s\n\xC3\xA9");
    EXPECT_EQ(standin::CommandLineRecord(),
              (std::vector<std::u16string>{u"100% sure: %s\n", u"\u00e9"}));
    standin::ClearCommandLineRecord();
    EXPECT_TRUE(standin::CommandLineRecord().empty());
}

// Names and values from files reach the terminal through the console: no
// control character of theirs reaches it raw.
TEST(Console, ControlCharactersAreShownVisiblyOnEveryPath) {
    const struct {
        const char* desc;
        std::string text, shown;
    } cases[] = {
        {"plain text, tab and line ends", "a\tb\r\nc\n", "a\tb\r\nc\n"},
        {"escape sequences", "x\x1b[2J\x1b]0;title\x07y", "x^[[2J^[]0;title^Gy"},
        {"a lone carriage return, NUL and DEL", std::string("a\rb\0c\x7f", 6), "a^Mb^@c^?"},
        {"C1 controls",
         "\xc2\x9b"
         "31m\xc2\x85!",
         "\xef\xbf\xbd"
         "31m\xef\xbf\xbd!"},
        {"bytes that are not UTF-8", "\x9b\xff\xc3", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"other characters", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
         "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
    };
    for (const auto& c : cases) {
        CaptureStdout();
        standin::ConsoleWrite(c.text);
        EXPECT_EQ(GetCapturedStdout(), c.shown) << c.desc;
    }
    standin::ClearCommandLineRecord();
    standin::SetConsoleIsTerminal(false);
    CaptureStdout();
    tvutPrintf(u"\x1b[31mred\u009b\n");
    tvedSetStatusBarProgressMeter(u"Pipes\x1b[K", 0, 2);
    tvedRestoreStatusBar();
    EXPECT_EQ(GetCapturedStdout(), "^[[31mred\xef\xbf\xbd\nPipes^[[K (0 to 2)\nPipes^[[K: done\n");
    standin::SetConsoleIsTerminal(std::nullopt);
    // The record keeps the text as the module gave it.
    EXPECT_EQ(standin::CommandLineRecord(), (std::vector<std::u16string>{u"\x1b[31mred\u009b\n"}));
    standin::ClearCommandLineRecord();
}

TEST(Console, ProgressMeterAsPlainLines) {
    standin::SetConsoleIsTerminal(false);
    standin::ClearProgressRecord();
    // Ends a line that earlier output may have left open, as the test above does, so that no extra
    // line break lands in the captured text.
    standin::ConsoleEndLine();
    CaptureStdout();
    tvedSetStatusBarProgressMeter(u"Pipes", 0, 200);
    for (int i = 1; i <= 200; ++i) tvedSetStatusBarProgressMeterPos(i);
    tvedRestoreStatusBar();
    tvedRestoreStatusBar();  // no meter: nothing
    EXPECT_EQ(GetCapturedStdout(), "Pipes (0 to 200)\nPipes: done\n");
    ASSERT_EQ(standin::ProgressMetersShown().size(), 1u);
    EXPECT_EQ(standin::ProgressMetersShown()[0].lastPos, 200);
    EXPECT_TRUE(standin::ProgressMetersShown()[0].restored);
    standin::SetConsoleIsTerminal(std::nullopt);
}

TEST(Console, ProgressMeterDrawnInPlaceOnATerminal) {
    standin::SetConsoleIsTerminal(true);
    standin::ConsoleEndLine();
    CaptureStdout();
    tvedSetStatusBarProgressMeter(u"M", 0, 4);
    tvedSetStatusBarProgressMeterPos(2);
    tvedSetStatusBarProgressMeterPos(2);  // unchanged: not drawn again
    standin::ConsoleWrite("line\n");      // other output starts on its own line
    tvedSetStatusBarProgressMeterPos(4);
    tvedRestoreStatusBar();
    std::string out = GetCapturedStdout();
    std::string bar0 = "\rM [" + std::string(30, ' ') + "]   0%";
    std::string bar50 = "\rM [" + std::string(15, '#') + std::string(15, ' ') + "]  50%";
    std::string bar100 = "\rM [" + std::string(30, '#') + "] 100%";
    EXPECT_EQ(out, bar0 + bar50 + "\nline\n" + bar100 + bar100 + " done\n");
    standin::SetConsoleIsTerminal(std::nullopt);
}

// A meter that its caller leaves short of its end is shown done when the
// status bar is restored, on a terminal and in plain lines alike.
TEST(Console, AMeterLeftShortEndsAtAHundredPercentDone) {
    const struct {
        bool terminal;
        std::string shown;
    } cases[] = {
        {true, "\rM [" + std::string(30, ' ') + "]   0%\rM [" + std::string(28, '#') +
                   "  ]  95%\rM [" + std::string(30, '#') + "] 100% done\n"},
        {false, "M (0 to 40)\nM: done\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.terminal);
        standin::SetConsoleIsTerminal(c.terminal);
        standin::ConsoleEndLine();
        CaptureStdout();
        tvedSetStatusBarProgressMeter(u"M", 0, 40);
        tvedSetStatusBarProgressMeterPos(38);
        tvedRestoreStatusBar();
        EXPECT_EQ(GetCapturedStdout(), c.shown);
        EXPECT_EQ(standin::ProgressMetersShown().back().lastPos, 38)
            << "the record keeps the last position";
    }
    standin::SetConsoleIsTerminal(std::nullopt);
}

// Whether the meter is drawn in place is settled when it starts (the
// terminal is asked once, not at every position).
TEST(Console, AMeterKeepsTheFormItStartedWith) {
    struct Case {
        const char* desc;
        bool atStart;
        std::string shown;
    };
    const Case cases[] = {
        {"started on a terminal", true,
         "\rM [" + std::string(30, ' ') + "]   0%\rM [" + std::string(30, '#') + "] 100%\rM [" +
             std::string(30, '#') + "] 100% done\n"},
        {"started as plain lines", false, "M (0 to 2)\nM: done\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        standin::SetConsoleIsTerminal(c.atStart);
        standin::ConsoleEndLine();
        CaptureStdout();
        tvedSetStatusBarProgressMeter(u"M", 0, 2);
        standin::SetConsoleIsTerminal(!c.atStart);
        tvedSetStatusBarProgressMeterPos(2);
        tvedRestoreStatusBar();
        EXPECT_EQ(GetCapturedStdout(), c.shown);
    }
    standin::SetConsoleIsTerminal(std::nullopt);
}

class AnswerCancel : public standin::UiDriver {
public:
    // Cancel is returned whatever buttons the box has; asked keeps the caption of the latest box
    // only.
    int AnswerMessageBox(const standin::MessageBoxRecord& box) override {
        asked = box.caption;
        return kIdCancel;
    }
    std::u16string asked;
};

TEST(Console, MessageBoxesAreShownRecordedAndAnswered) {
    standin::ClearMessageBoxRecord();
    CaptureStdout();
    EXPECT_EQ(TvMessageBox(u"Error opening text file: ", u"Halvorn", kMbOk | kMbIconError), kIdOk);
    AnswerCancel driver;
    standin::SetUiDriver(&driver);
    EXPECT_EQ(TvMessageBox(u"Go on?", u"Ask", kMbOkCancel | kMbIconQuestion), kIdCancel);
    EXPECT_EQ(TvMessageBox(u"Only OK", u"Info", kMbOk | kMbIconInformation),
              kIdOk);  // no Cancel button
    standin::SetUiDriver(nullptr);
    std::string out = GetCapturedStdout();
    EXPECT_EQ(driver.asked, u"Info");
    EXPECT_NE(out.find("[Error] Halvorn\n    Error opening text file: \n    [OK]\n    -> OK\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[Question] Ask\n    Go on?\n    [OK] [Cancel]\n    -> Cancel\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(standin::MessageBoxesShown().size(), 3u);
    EXPECT_EQ(standin::MessageBoxesShown()[1].flags, kMbOkCancel | kMbIconQuestion);
    EXPECT_EQ(standin::MessageBoxesShown()[0].text, u"Error opening text file: ");
}

TEST(Utf8, RoundTripAndBadInput) {
    EXPECT_EQ(standin::FromUtf8("a\xC3\xA9\xF0\x9F\x98\x80"), u"a\u00e9\U0001F600");
    EXPECT_EQ(standin::ToUtf8(u"a\u00e9\U0001F600"), "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(standin::FromUtf8("\xC0\xAF\xE2\x82"),
              u"\ufffd\ufffd\ufffd\ufffd");  // overlong, cut off
    EXPECT_EQ(standin::ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

}  // namespace
