// Fuzzes the reader of resource scripts (preprocessor and parser). A
// refused script names a line of the script and a reason. The first
// dialog template with a numeric id of an accepted script is then run as a
// module's dialog: every control is rendered and clicked, and the dialog
// ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "host/rx.h"
#include "host/ui.h"
#include "standin/console.h"
#include "standin/dialog/dialog_runtime.h"
#include "standin/dialog/rc_script.h"
#include "standin/fault.h"
#include "standin/ui_driver.h"

namespace {

using standin::dialog::RcScript;

// Renders the dialog, clicks each control once (refusals are fine) and
// renders it again; the dialog is cancelled when no click ended it.
class ClickingDriver : public standin::UiDriver {
public:
    void RunModal(CTvUiDialog& dialog) override {
        TvUiDialogRuntime* rt = dialog.runtime();
        FuzzCheck(rt != nullptr);
        FuzzCheck(!rt->Render().empty());
        std::vector<int> ids;
        for (const auto& control : rt->controls()) ids.push_back(control->id());
        for (int id : ids) {
            if (rt->ended()) break;
            std::string ignored;
            rt->Click(id, &ignored);
        }
        FuzzCheck(!rt->Render().empty());
    }
    bool ChooseFile(const std::u16string&, const std::u16string&, std::u16string*) override {
        return false;
    }
    int AnswerMessageBox(const standin::MessageBoxRecord&) override { return kIdCancel; }
};

std::size_t LineCount(std::string_view text) {
    // Carriage returns and line feeds both counted: enough for either ending.
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n' || c == '\r';
    return lines;
}

void RunFirstDialog(const RcScript& script, const std::string& text) {
    for (const standin::dialog::RcDialog& d : script.dialogs) {
        if (d.id < 0) continue;
        const TvModuleInstance instance{"fuzz.rc", text.c_str(), text.size()};
        TvExtensionModule module;
        FuzzCheck(TvInitExtensionModule(module, &instance));
        TvCreateDynLinkLibrary(module);
        static ClickingDriver driver;
        standin::SetUiDriver(&driver);
        CTvUiDialog dialog(d.id);
        const std::intptr_t result = dialog.DoModal();
        FuzzCheck(result != -1);
        standin::SetUiDriver(nullptr);
        TvTermExtensionModule(module);
        return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (FuzzSilenceStandardOutput(), true);
    (void)silenced;
    const std::string text = FuzzBytes(data, size);
    RcScript script;
    standin::dialog::RcError error;
    if (!standin::dialog::ParseResourceScript(text, &script, &error)) {
        FuzzCheck(error.line >= 1 && static_cast<std::size_t>(error.line) <= LineCount(text) + 1);
        FuzzCheck(!error.reason.empty());
        return 0;
    }
    for (const standin::dialog::RcDialog& d : script.dialogs) {
        FuzzCheck(d.line >= 1 && static_cast<std::size_t>(d.line) <= LineCount(text));
        FuzzCheck(standin::dialog::FindDialog(script, d.id) != nullptr || d.id < 0);
        for (const standin::dialog::RcControl& c : d.controls)
            FuzzCheck(c.line >= d.line && static_cast<std::size_t>(c.line) <= LineCount(text));
    }
    RunFirstDialog(script, text);
    standin::ClearMessageBoxRecord();
    standin::ClearCommandLineRecord();
    standin::ClearFaults();
    return 0;
}
