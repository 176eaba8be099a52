#pragma once
// User interface: message boxes, the common open-file dialog, and modal
// dialogs built from a module's dialog templates, with their controls.
#include <cstdint>
#include <string>

// Message-box flags and answers.
constexpr std::uint32_t kMbOk = 0x0;
constexpr std::uint32_t kMbOkCancel = 0x1;
constexpr std::uint32_t kMbIconError = 0x10;
constexpr std::uint32_t kMbIconQuestion = 0x20;
constexpr std::uint32_t kMbIconWarning = 0x30;
constexpr std::uint32_t kMbIconInformation = 0x40;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// Shows a modal message box and returns the button that closed it.
int TvMessageBox(const char16_t* text, const char16_t* caption, std::uint32_t flags);

// The common open-file or save-file dialog (openMode). The filter is pairs of description and
// pattern separated by vertical bars ("Exchange files (*.qlx)|*.qlx||").
class TvFileDialog {
public:
    TvFileDialog(bool openMode, const char16_t* defaultExtension, const char16_t* fileName,
                 std::uint32_t flags, const char16_t* filter, void* parent = nullptr,
                 std::uint32_t size = 0, bool vistaStyle = true);
    virtual ~TvFileDialog() = default;
    // kIdOk when a file was chosen, kIdCancel otherwise.
    virtual std::intptr_t DoModal();
    std::u16string GetPathName() const { return path_; }
    std::u16string defaultExtension() const { return defaultExtension_; }
    std::u16string filter() const { return filter_; }

private:
    bool open_ = true;  // an open-file dialog; else a save-file dialog
    std::u16string defaultExtension_;
    std::u16string filter_;
    std::u16string path_;
};

// Notification codes of command messages.
constexpr int kBnClicked = 0;
constexpr int kCbnSelChange = 1;
constexpr int kLbnSelChange = 1;
constexpr int kEnChange = 0x300;

// Result of list operations.
constexpr int kListError = -1;

// A control of a dialog. Operations that do not apply to the control's kind
// do nothing and return kListError (or false).
class TvUiControl {
public:
    virtual ~TvUiControl() = default;
    virtual int id() const = 0;
    virtual void SetWindowText(const std::u16string& text) = 0;
    virtual std::u16string GetWindowText() const = 0;
    virtual void EnableWindow(bool enable) = 0;
    virtual bool IsWindowEnabled() const = 0;
    // Buttons, check boxes and radio buttons: 0 unchecked, 1 checked.
    virtual void SetCheck(int state) = 0;
    virtual int GetCheck() const = 0;
    // Drop-down lists and list boxes.
    virtual int AddString(const std::u16string& text) = 0;
    virtual void ResetContent() = 0;
    virtual int GetCount() const = 0;
    virtual int GetCurSel() const = 0;
    virtual int SetCurSel(int index) = 0;
    virtual std::u16string GetItemText(int index) const = 0;
    // First item (after startAfter, -1 = from the top) beginning with prefix,
    // case-insensitive, becomes the selection; no notification. Returns its
    // index or kListError (selection unchanged).
    virtual int SelectString(int startAfter, const std::u16string& prefix) = 0;
};

class TvUiDialogRuntime;

// A modal dialog built from a dialog template in the current resource chain.
class CTvUiDialog {
public:
    explicit CTvUiDialog(int templateId, void* parent = nullptr);
    virtual ~CTvUiDialog();
    CTvUiDialog(const CTvUiDialog&) = delete;
    CTvUiDialog& operator=(const CTvUiDialog&) = delete;

    // Runs the dialog until EndDialog; returns the result given to it, or -1
    // when the template cannot be found.
    std::intptr_t DoModal();
    void EndDialog(int result);

    // Control of the running dialog, or null.
    TvUiControl* GetDlgItem(int id) const;
    void SetWindowText(const std::u16string& title);
    std::u16string GetWindowText() const;
    int templateId() const { return templateId_; }

    virtual bool OnInitDialog();
    virtual void DoDataExchange(void* exchange);
    virtual void OnOK();
    virtual void OnCancel();
    // Command notification from a control; returns true when handled.
    virtual bool OnCommand(int controlId, int notification);

    // The host's state of the running dialog.
    TvUiDialogRuntime* runtime() const { return runtime_; }

private:
    int templateId_;
    TvUiDialogRuntime* runtime_ = nullptr;
};
