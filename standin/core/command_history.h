#pragma once
// The drawing's command history: every command that changes the drawing is
// one step, which the host commands undo and redo take back and make again
// as a whole (civil document, views, database objects). A step keeps the
// drawing's state before and after the command as the text a save would
// write, with the states of the parts that a file does not hold.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace standin {

// State that the drawing's text does not hold (the database's erased
// objects and its own undo steps), kept with each snapshot.
struct HistoryStatePart {
    std::string name;
    // The part's state now.
    std::function<std::shared_ptr<const void>()> capture;
    // Puts a captured state back, after the drawing's text was restored.
    std::function<void(const std::shared_ptr<const void>& state)> restore;
};
// Called at static initialisation; false for an unnamed or incomplete part.
bool RegisterHistoryStatePart(HistoryStatePart part);

// Where a command run as a step comes from: the host's own commands, or a
// module's (whose names may be anything, those of host commands included).
enum class CommandOrigin { Host, Module };

// Runs a command as one step of the history and returns what it returned.
// A command that leaves the drawing as it was makes no step. A command run
// inside another is part of the outer one's step. A host command marked as
// reading is run as it is: it takes no snapshot of the drawing (two whole
// copies of it) and makes no step.
bool RunAsCommandStep(const std::string& name, const std::function<bool()>& command,
                      CommandOrigin origin = CommandOrigin::Host);
// Marks the host command of that name as one that only shows the drawing
// or the host's state and changes nothing. Called at static initialisation
// by the file that registers the command; false for an empty name.
bool RegisterReadingCommand(const std::string& name);
// True for the names of the commands that move in the history ("undo",
// "redo"): they are not steps themselves.
bool IsHistoryCommand(const std::string& name);

// Takes back the last step (restores the drawing as it was before it);
// false with the reason when there is none or it cannot be restored.
// done names the step.
bool UndoCommandStep(std::string* done, std::string* error);
// Makes the last undone step again.
bool RedoCommandStep(std::string* done, std::string* error);

std::size_t UndoableStepCount();
std::size_t RedoableStepCount();
// Forgets every step (a drawing was opened or started).
void ClearCommandHistory();

}  // namespace standin
