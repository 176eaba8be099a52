#pragma once
// The host's side of a running modal dialog: the controls built from the
// template with their state, the user's actions on them (which raise the
// notifications a real control raises), and the text picture of the dialog.
#include <memory>
#include <string>
#include <vector>

#include "host/ui.h"
#include "standin/dialog/rc_script.h"

namespace standin::dialog {

class DialogControl;

// Finds dialog template id in the resources of the running command, then in
// the resource chain. False with a message when it is missing or its script
// is malformed.
bool FindDialogTemplate(int id, RcDialog* out, std::string* error);

}  // namespace standin::dialog

class TvUiDialogRuntime {
public:
    TvUiDialogRuntime(CTvUiDialog& dialog, const standin::dialog::RcDialog& tmpl);
    ~TvUiDialogRuntime();
    TvUiDialogRuntime(const TvUiDialogRuntime&) = delete;
    TvUiDialogRuntime& operator=(const TvUiDialogRuntime&) = delete;

    CTvUiDialog& dialog() { return dialog_; }
    const standin::dialog::RcDialog& dialogTemplate() const { return template_; }

    std::u16string title() const { return title_; }
    void setTitle(const std::u16string& title) { title_ = title; }

    // Control by id, or null.
    standin::dialog::DialogControl* Find(int id) const;
    // Controls in template order.
    const std::vector<std::unique_ptr<standin::dialog::DialogControl>>& controls() const {
        return controls_;
    }

    bool ended() const { return ended_; }
    int result() const { return result_; }
    void End(int result);

    // User actions. Each checks that the control exists, is visible and
    // enabled and is of a fitting kind; false with a reason otherwise.
    // Click: buttons (auto check boxes toggle, auto radio buttons check and
    // uncheck the rest of their group), then kBnClicked.
    bool Click(int id, std::string* error);
    // Chooses the item with this text (exact first, then ignoring case) and
    // raises the selection-changed notification.
    bool SelectItem(int id, const std::u16string& text, std::string* error);
    // Replaces the text of an edit (not read-only) and raises kEnChange.
    bool TypeText(int id, const std::u16string& text, std::string* error);
    // Sends a command as the keyboard would (Enter: kIdOk, Esc: kIdCancel).
    void Command(int id, int notification);

    // The whole dialog as text: the title, then the controls as they are
    // seen, a row a line (each field with its label, group boxes as
    // headings), each with id, kind, caption or text, enabled and checked
    // state, items with the selection marked.
    std::string Render() const;
    // The same with each list cut after maxItems lines and the rest counted.
    std::string Render(std::size_t maxItems) const;
    // One control as Render shows it.
    std::string RenderControl(const standin::dialog::DialogControl& control,
                              std::size_t maxItems = std::string::npos) const;

private:
    CTvUiDialog& dialog_;
    standin::dialog::RcDialog template_;
    std::u16string title_;
    std::vector<std::unique_ptr<standin::dialog::DialogControl>> controls_;
    bool ended_ = false;
    int result_ = kIdCancel;
};

namespace standin::dialog {

// One control of a running dialog.
class DialogControl : public TvUiControl {
public:
    DialogControl(const RcControl& source, int group);

    int id() const override { return source_.id; }
    void SetWindowText(const std::u16string& text) override;
    std::u16string GetWindowText() const override;
    void EnableWindow(bool enable) override { enabled_ = enable; }
    bool IsWindowEnabled() const override { return enabled_; }
    void SetCheck(int state) override;
    int GetCheck() const override { return check_; }
    int AddString(const std::u16string& text) override;
    void ResetContent() override;
    int GetCount() const override;
    int GetCurSel() const override;
    int SetCurSel(int index) override;
    std::u16string GetItemText(int index) const override;
    int SelectString(int startAfter, const std::u16string& prefix) override;

    ControlKind kind() const { return source_.kind; }
    const RcControl& source() const { return source_; }
    bool visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    bool readOnly() const { return kind() == ControlKind::Edit && (source_.style & kEsReadOnly); }
    bool sorted() const;
    bool isList() const {
        return kind() == ControlKind::ComboBox || kind() == ControlKind::ListBox;
    }
    bool isButton() const;
    // Radio group number (radio buttons only; -1 for other controls).
    int group() const { return group_; }
    const std::vector<std::u16string>& items() const { return items_; }

private:
    RcControl source_;
    int group_;
    std::u16string text_;
    bool enabled_;
    bool visible_;
    int check_ = 0;
    std::vector<std::u16string> items_;
    int selection_ = -1;
};

// Case-insensitive comparison of the kind list controls use.
int CompareNoCase(const std::u16string& a, const std::u16string& b);
bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix);

}  // namespace standin::dialog
