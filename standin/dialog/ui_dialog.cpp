// CTvUiDialog and TvFileDialog of the host's user-interface library.
#include <filesystem>

#include "host/ui.h"
#include "standin/console.h"
#include "standin/core/command_words.h"
#include "standin/dialog/dialog_runtime.h"
#include "standin/ui_driver.h"

// The stand-in has no parent windows: dialogs are modal to the whole session.
CTvUiDialog::CTvUiDialog(int templateId, void*) : templateId_(templateId) {}

CTvUiDialog::~CTvUiDialog() {
    // A dialog destroyed while running (from a handler) leaves nothing behind.
    delete runtime_;
    runtime_ = nullptr;
}

std::intptr_t CTvUiDialog::DoModal() {
    if (runtime_) {
        standin::ConsoleWrite("error: dialog " + std::to_string(templateId_) +
                              " is already running\n");
        return -1;
    }
    standin::dialog::RcDialog tmpl;
    std::string error;
    if (!standin::dialog::FindDialogTemplate(templateId_, &tmpl, &error)) {
        standin::ConsoleWrite("error: cannot open the dialog: " + error + "\n");
        return -1;
    }
    runtime_ = new TvUiDialogRuntime(*this, tmpl);
    OnInitDialog();
    if (!runtime_->ended()) standin::CurrentUiDriver().RunModal(*this);
    // A driver that returns with the dialog still open cancels it.
    if (!runtime_->ended()) runtime_->End(kIdCancel);
    const int result = runtime_->result();
    delete runtime_;
    runtime_ = nullptr;
    return result;
}

void CTvUiDialog::EndDialog(int result) {
    if (runtime_) runtime_->End(result);
}

TvUiControl* CTvUiDialog::GetDlgItem(int id) const {
    return runtime_ ? runtime_->Find(id) : nullptr;
}

void CTvUiDialog::SetWindowText(const std::u16string& title) {
    if (runtime_) runtime_->setTitle(title);
}

std::u16string CTvUiDialog::GetWindowText() const {
    return runtime_ ? runtime_->title() : std::u16string();
}

bool CTvUiDialog::OnInitDialog() { return true; }

void CTvUiDialog::DoDataExchange(void*) {}

void CTvUiDialog::OnOK() { EndDialog(kIdOk); }

void CTvUiDialog::OnCancel() { EndDialog(kIdCancel); }

bool CTvUiDialog::OnCommand(int controlId, int notification) {
    if (notification != kBnClicked) return false;
    if (controlId == kIdOk) {
        OnOK();
        return true;
    }
    if (controlId == kIdCancel) {
        OnCancel();
        return true;
    }
    return false;
}

// The driver is given the filter and the default extension only; the mode,
// initial name, flags, parent, size and look have no counterpart here.
TvFileDialog::TvFileDialog(bool open, const char16_t* defaultExtension, const char16_t*,
                           std::uint32_t, const char16_t* filter, void*, std::uint32_t, bool)
    : open_(open),
      defaultExtension_(defaultExtension ? defaultExtension : u""),
      filter_(filter ? filter : u"") {}

std::intptr_t TvFileDialog::DoModal() {
    std::u16string chosen;
    // A word typed after the command's name answers the dialog first.
    if (standin::TakeCommandWord(&chosen)) {
        standin::ConsoleWrite(u"[File] " + chosen + u"\n");
    } else if (!standin::CurrentUiDriver().ChooseFile(filter_, defaultExtension_, &chosen)) {
        return kIdCancel;
    }
    if (chosen.empty()) return kIdCancel;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p(standin::ToUtf8(chosen));
    // A name typed without an extension gets the default one.
    std::u16string ext = defaultExtension_;
    if (!ext.empty() && ext[0] == u'.') ext.erase(0, 1);
    if (!ext.empty() && !p.filename().empty() && !p.has_extension())
        p += "." + standin::ToUtf8(ext);
    const fs::path full = fs::absolute(p, ec);
    const fs::path chosenPath = (ec ? p : full).lexically_normal();
    // Like the host's open-file dialog, this one returns existing files only;
    // a save-file dialog names a file that may be new.
    if (open_ && !fs::exists(chosenPath, ec)) {
        standin::CurrentUiDriver().FileNotFound(standin::FromUtf8(chosenPath.string()));
        return kIdCancel;
    }
    path_ = standin::FromUtf8(chosenPath.string());
    return kIdOk;
}
