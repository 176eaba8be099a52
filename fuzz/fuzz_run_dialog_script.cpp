// Fuzzes dialog scripts: the script file is read and checked, then drives
// a dialog with every kind of control (the sample template of the dialog
// tests) whose handlers open an open-file dialog, a message box and a
// nested dialog, twice in a row. Every dialog ends with OK or Cancel, a
// failed script says where, and a script that read without error reports
// its unused actions.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "host/rx.h"
#include "host/ui.h"
#include "standin/console.h"
#include "standin/dialog/dialog_drivers.h"
#include "standin/fault.h"
#include "standin/ui_driver.h"

namespace {

constexpr int kSampleId = 200;
constexpr int kMaxNesting = 3;

class FuzzDialog : public CTvUiDialog {
public:
    explicit FuzzDialog(int depth) : CTvUiDialog(kSampleId), depth_(depth) {}

    bool OnInitDialog() override {
        CTvUiDialog::OnInitDialog();
        for (const char16_t* name : {u"beta", u"Alpha", u"gamma", u"alpha"})
            GetDlgItem(104)->AddString(name);
        GetDlgItem(109)->AddString(u"second line");
        GetDlgItem(109)->AddString(u"First line");
        GetDlgItem(114)->SetCheck(1);
        return true;
    }

    bool OnCommand(int id, int code) override {
        if (id == 102 && code == kBnClicked) {
            TvFileDialog dlg(true, u"qlx", nullptr, 0, u"Exchange files (*.qlx)|*.qlx||");
            if (dlg.DoModal() == kIdOk) GetDlgItem(101)->SetWindowText(dlg.GetPathName());
            return true;
        }
        if (id == 118 && code == kBnClicked) {
            TvMessageBox(u"Rename?", u"Fuzz", kMbOkCancel);
            return true;
        }
        if (id == 131 && code == kBnClicked && depth_ < kMaxNesting) {
            FuzzDialog inner(depth_ + 1);
            const std::intptr_t result = inner.DoModal();
            FuzzCheck(result == kIdOk || result == kIdCancel);
            return true;
        }
        return CTvUiDialog::OnCommand(id, code);
    }

private:
    int depth_;
};

std::string ReadSource(const char* relative) {
    std::ifstream in(std::string(HALVORN_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Joins the sample resource script to the resource chain, once.
void Prepare() {
    static const bool prepared = [] {
        FuzzSilenceStandardOutput();
        static const std::string script = ReadSource("tests/data/standin/dialog/sample.rc");
        FuzzCheck(!script.empty());
        static const TvModuleInstance instance{"sample.rc", script.c_str(), script.size()};
        static TvExtensionModule module;
        FuzzCheck(TvInitExtensionModule(module, &instance));
        TvCreateDynLinkLibrary(module);
        return true;
    }();
    (void)prepared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Prepare();
    const std::string path = FuzzTempFolder::Get().Write("actions.dlg", data, size);
    std::string error;
    std::unique_ptr<standin::dialog::ScriptDriver> script =
        standin::dialog::ScriptDriver::FromFile(path, &error);
    if (!script) {
        FuzzCheck(error.find(path) != std::string::npos);
        return 0;
    }
    standin::SetUiDriver(script.get());
    for (int run = 0; run < 2; ++run) {
        FuzzDialog dialog(0);
        const std::intptr_t result = dialog.DoModal();
        FuzzCheck(result == kIdOk || result == kIdCancel);
    }
    const bool used = script->CheckAllUsed(&error);
    if (script->failed())
        FuzzCheck(!used && error == script->failure() &&
                  error.find("dialog script " + path + ", line ") == 0);
    standin::SetUiDriver(nullptr);
    standin::ClearMessageBoxRecord();
    standin::ClearCommandLineRecord();
    standin::ClearFaults();
    return 0;
}
