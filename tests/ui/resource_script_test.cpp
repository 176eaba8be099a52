// Dialog template 102 as the module's embedded resource script gives it to
// the host: size, font, styles, and every control in template order with
// its id, kind, caption, rectangle and styles.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/halvorn_instance.h"
#include "shell/module_instance.h"
#include "standin/dialog/dialog_runtime.h"
#include "standin/dialog/rc_script.h"

namespace {

using standin::dialog::ControlKind;

// Window and control style bits.
constexpr std::uint32_t kWsPopup = 0x80000000;
// Two bits, one of which is kWsBorder, so a window with a caption also passes a test for a border.
constexpr std::uint32_t kWsCaption = 0x00C00000;
constexpr std::uint32_t kWsSysMenu = 0x00080000;
constexpr std::uint32_t kWsBorder = 0x00800000;
constexpr std::uint32_t kWsVScroll = 0x00200000;
// Low style bits depend on the kind of window: 0x80 is a modal frame on a dialog, but horizontal
// scrolling on an edit control, as kEsAutoHScroll below. A bit has meaning only for the kind it
// belongs to.
constexpr std::uint32_t kDsModalFrame = 0x80;
constexpr std::uint32_t kDsSetFont = 0x40;
constexpr std::uint32_t kEsAutoHScroll = 0x80;
// Two bits that count only together, so a test has to compare the masked style with the whole
// value and not just with zero.
constexpr std::uint32_t kCbsDropDownList = 0x3;
constexpr std::uint32_t kLbsNotify = 0x1;
constexpr std::uint32_t kLbsNoIntegralHeight = 0x100;

// One expected control. Style bits named in neither mask are not checked, so a row states only
// what matters for that control.
struct ControlRow {
    int id;
    ControlKind kind;
    const char16_t* caption;
    // In dialog units, as in the resource script, not in pixels.
    int x, y, width, height;
    std::uint32_t styles;  // bits that must be set
    // Guards against styles that would change behaviour, such as sorting in a list whose order
    // carries meaning.
    std::uint32_t absent;  // bits that must be clear
};

constexpr std::uint32_t kEdit = kEsAutoHScroll | kWsBorder;
// For lists that sort their entries. The box of the file's networks spells out its own bits
// because it must not sort.
constexpr std::uint32_t kDropDown = kCbsDropDownList | standin::dialog::kCbsSort | kWsVScroll;

// Rows follow the template's order, not the ids, because the test compares by index. The order
// matters to the dialog as well: 114 starts a group and 115 must not, which makes the two radio
// buttons one choice. Edit 101 has to be read-only, while 116, 117 and 122 must accept typing.
const ControlRow kTemplate[] = {
    {1, ControlKind::DefPushButton, u"OK", 207, 351, 48, 14, 0, 0},
    {2, ControlKind::PushButton, u"Cancel", 258, 351, 48, 14, 0, 0},
    {100, ControlKind::Static, u"File:*", 6, 12, 54, 12, 0, 0},
    {101, ControlKind::Edit, u"", 72, 12, 128, 12, kEdit | standin::dialog::kEsReadOnly, 0},
    {102, ControlKind::PushButton, u"...", 204, 12, 18, 12, 0, 0},
    // The file's networks, in the file's order.
    {123, ControlKind::ComboBox, u"", 228, 12, 78, 54, kCbsDropDownList | kWsVScroll,
     standin::dialog::kCbsSort},
    {104, ControlKind::ComboBox, u"", 102, 102, 198, 42, kDropDown, 0},
    {109, ControlKind::ListBox, u"", 6, 222, 300, 114,
     kWsBorder | kWsVScroll | kLbsNotify | kLbsNoIntegralHeight, standin::dialog::kLbsSort},
    {107, ControlKind::Static, u"Pipe style:*", 12, 156, 54, 12, 0, 0},
    {108, ControlKind::Static, u"Structure style:*", 12, 180, 54, 12, 0, 0},
    {110, ControlKind::Static, u"Updates overview:*", 6, 210, 300, 12, 0, 0},
    {111, ControlKind::ComboBox, u"", 72, 157, 228, 47, kDropDown, 0},
    {112, ControlKind::ComboBox, u"", 72, 181, 228, 41, kDropDown, 0},
    {103, ControlKind::GroupBox, u"Pipe network", 6, 72, 300, 66, 0, 0},
    {119, ControlKind::GroupBox, u"Styles", 6, 144, 300, 54, 0, 0},
    {114, ControlKind::RadioButton, u"Create new*", 12, 84, 84, 12, standin::dialog::kWsGroup, 0},
    {115, ControlKind::RadioButton, u"Add to/update existing*", 12, 102, 90, 12, 0,
     standin::dialog::kWsGroup},
    {116, ControlKind::Edit, u"", 102, 84, 198, 12, kEdit, standin::dialog::kEsReadOnly},
    {117, ControlKind::Edit, u"", 102, 120, 198, 12, kEdit, standin::dialog::kEsReadOnly},
    {118, ControlKind::CheckBox, u"Rename*", 24, 120, 72, 12, 0, 0},
    {120, ControlKind::Static, u"Part list*", 6, 30, 54, 12, 0, 0},
    {105, ControlKind::ComboBox, u"", 72, 30, 210, 54, kDropDown, 0},
    {121, ControlKind::Static, u"Prefix for pipe names:*", 6, 48, 78, 12, 0, 0},
    {122, ControlKind::Edit, u"", 102, 48, 180, 12, kEdit, standin::dialog::kEsReadOnly},
};

TEST(ImportDialogTemplate, MatchesTheLayoutControlByControl) {
    // The template is embedded in the module, so the module is attached before the lookup.
    ModuleProcessAttach(HalvornModuleInstance());
    standin::dialog::RcDialog dialog;
    std::string error;
    // Without a template there is nothing to compare, so the test ends here and prints the reason
    // given by the lookup.
    ASSERT_TRUE(standin::dialog::FindDialogTemplate(102, &dialog, &error)) << error;

    // The size has to hold the controls: the list box reaches x = 6 + 300 = 306 of 316, and the
    // buttons reach y = 351 + 14 = 365 of 372.
    EXPECT_EQ(dialog.width, 316);
    EXPECT_EQ(dialog.height, 372);
    EXPECT_EQ(dialog.caption, u"Dialog");
    EXPECT_EQ(dialog.fontSize, 8);
    EXPECT_EQ(dialog.fontName, u"MS Shell Dlg");
    const std::uint32_t frame = kDsModalFrame | kDsSetFont | kWsPopup | kWsCaption | kWsSysMenu;
    // All the frame bits must be set; further bits are allowed.
    EXPECT_EQ(dialog.style & frame, frame);

    // Ends the test on a different count, so the loop cannot index past the template's controls.
    ASSERT_EQ(dialog.controls.size(), std::size(kTemplate));
    for (std::size_t i = 0; i < std::size(kTemplate); ++i) {
        const ControlRow& want = kTemplate[i];
        const standin::dialog::RcControl& got = dialog.controls[i];
        // Names the control by id in a failure message, as the index alone would be hard to place.
        SCOPED_TRACE("control " + std::to_string(want.id));
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.text, want.caption);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        // Every wanted bit must be there. A row with 0 passes with any style.
        EXPECT_EQ(got.style & want.styles, want.styles);
        // No forbidden bit may be there: the networks box, for one, fails here as soon as it gets
        // the sort style.
        EXPECT_EQ(got.style & want.absent, 0u);
    }
}

}  // namespace
