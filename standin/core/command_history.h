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
#include <vector>

#include "standin/host_extensions.h"

namespace standin {

// State that the drawing's text does not hold (the database's erased
// objects and its own undo steps; the civil document, kept as records
// that snapshots share), kept with each snapshot.
struct HistoryStatePart {
    std::string name;
    // The part's state now.
    std::function<std::shared_ptr<const void>()> capture;
    // Puts a captured state back, after the drawing's text was restored.
    std::function<void(const std::shared_ptr<const void>& state)> restore;
    // Optional. Whether two captured states are the same (a command that
    // leaves the text and every such part the same makes no step), and the
    // bytes a state holds beyond those it shares with others, counted
    // against the history's memory budget.
    std::function<bool(const std::shared_ptr<const void>& a, const std::shared_ptr<const void>& b)>
        same;
    std::function<std::size_t(const std::shared_ptr<const void>& state)> bytes;
};
// Called at static initialisation; false for an unnamed or incomplete part.
bool RegisterHistoryStatePart(HistoryStatePart part);

// Runs a command as one step of the history and returns what it returned.
// A command that leaves the drawing as it was makes no step. A command run
// inside another is part of the outer one's step.
bool RunAsCommandStep(const std::string& name, const std::function<bool()>& command);
// Runs a host command as typed: a step of the history, except undo and
// redo and the commands that only read (HostCommand::readsOnly).
bool RunHostCommand(const HostCommand& command, const std::vector<std::string>& args,
                    std::string* error);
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
// The bytes of state the kept steps hold, counted against the budget
// (each state shared between steps once).
std::size_t KeptHistoryBytes();
// Forgets every step (a drawing was opened or started).
void ClearCommandHistory();

}  // namespace standin
