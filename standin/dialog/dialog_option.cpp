// telvane --dialog FILE, and the choice of driver when it is not given.
#include <unistd.h>

#include <iostream>
#include <memory>

#include "standin/dialog/dialog_drivers.h"
#include "standin/host_extensions.h"

namespace {

using namespace standin::dialog;

struct DriverState {
    std::unique_ptr<ScriptDriver> script;
    std::unique_ptr<standin::UiDriver> other;
    std::unique_ptr<NoInputDriver> none;
};

DriverState& Drivers() {
    // Allocated once and never deleted, so the drivers are not destroyed during static destruction
    // at exit.
    static DriverState* state = new DriverState;
    return *state;
}

bool ApplyDialogOption(const std::string& value, std::string* error) {
    DriverState& d = Drivers();
    if (d.script) {
        *error = "--dialog given twice";
        return false;
    }
    if (value == "-") {
        d.script = std::make_unique<ScriptDriver>("standard input", std::cin);
    } else {
        // A failed load leaves script null, so Startup and Shutdown behave as if no script was
        // given.
        d.script = ScriptDriver::FromFile(value, error);
        if (!d.script) return false;
    }
    standin::SetUiDriver(d.script.get());
    return true;
}

bool Startup(std::string*) {
    DriverState& d = Drivers();
    if (d.script) return true;
    if (isatty(STDIN_FILENO)) {
        d.other = std::make_unique<TerminalDriver>(standin::StandardInput());
    } else {
        d.none = std::make_unique<NoInputDriver>();
        d.other = nullptr;
    }
    standin::SetUiDriver(d.other ? d.other.get() : d.none.get());
    return true;
}

// A failed or partly unused dialog script makes the run fail, and so does a
// dialog that no one could answer.
bool Shutdown(bool, std::string* error) {
    DriverState& d = Drivers();
    if (d.none && d.none->cancelledAny()) {
        *error =
            "a dialog was cancelled without being asked: give a script with --dialog FILE, "
            "or run telvane at a terminal";
        return false;
    }
    if (!d.script) return true;
    return d.script->CheckAllUsed(error);
}

[[maybe_unused]] const bool registered = [] {
    standin::RegisterHostOption(
        {"--dialog", "FILE",
         "answer dialogs with the actions of FILE ('-': standard input), one a line",
         &ApplyDialogOption});
    standin::RegisterHostPhase({"dialog driver", 60, &Startup, &Shutdown});
    return true;
}();

}  // namespace
