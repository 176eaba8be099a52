#pragma once
// How the stand-in's subsystems plug into the telvane program without the
// program knowing them: command-line options, start-up and shut-down steps,
// and host commands of our own (not a module's), all registered at static
// initialisation of libtelvane.
#include <functional>
#include <string>
#include <vector>

class TvRxClass;

namespace standin {

struct HostOption {
    std::string name;      // "--drawing"
    std::string argument;  // "FILE", or empty for a flag
    std::string help;
    // Called while the command line is read; false with an error text to stop.
    std::function<bool(const std::string& value, std::string* error)> apply;
};

// Order: lower runs first at start-up and last at shut-down.
struct HostPhase {
    std::string name;
    int order;
    // Start-up: after the registry is loaded, before the module is loaded.
    std::function<bool(std::string* error)> startup;
    // Shut-down: after the commands ran, while the module is still loaded
    // (so a drawing holding the module's objects is saved through their
    // classes); success tells whether every command succeeded. False with an
    // error text makes the exit status non-zero.
    std::function<bool(bool success, std::string* error)> shutdown;
};

struct HostCommand {
    std::string name;  // typed like a module command, e.g. "reactor.create"
    std::string usage;
    std::string help;
    // Arguments are the words after the name. False with an error text
    // makes the command fail.
    std::function<bool(const std::vector<std::string>& args, std::string* error)> run;
    // Only shows the drawing or the host's state and changes nothing: run
    // as it is, with no snapshots of the drawing (two whole copies) and no
    // step of undo.
    bool readsOnly = false;
};

// Steps that deleteTvRxClass runs before a class leaves the registry, while
// the module that registered it is still loaded: the drawing database files
// the class's objects out to proxies here, so that nothing calls into code
// that is about to be unloaded.
using ClassDeletionStep = void (*)(TvRxClass* cls);
bool RegisterClassDeletionStep(ClassDeletionStep step);
void RunClassDeletionSteps(TvRxClass* cls);

bool RegisterHostOption(HostOption option);
bool RegisterHostPhase(HostPhase phase);
bool RegisterHostCommand(HostCommand command);

const std::vector<HostOption>& HostOptions();
std::vector<HostPhase> HostPhases();  // sorted by order
const std::vector<HostCommand>& HostCommands();

}  // namespace standin
