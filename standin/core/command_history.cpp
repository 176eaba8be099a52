// The command history: the drawing's state before and after each command
// that changed it, within a memory budget, and the host commands undo and
// redo.
#include "standin/core/command_history.h"

#include <deque>
#include <set>
#include <utility>
#include <vector>

#include "standin/console.h"
#include "standin/drawing_file.h"
#include "standin/fault.h"
#include "standin/host_extensions.h"

namespace standin {
namespace {

// At most this many steps and this much snapshot text are kept; the oldest
// steps are forgotten first, the newest is always kept however large.
constexpr std::size_t kMaxSteps = 100;
// 64 shifted left by 20 is 67,108,864 bytes. The refusal in UndoCommandStep shifts it back to
// print MiB, so a limit that is not a whole number of MiB would be shown rounded down.
constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

// Entry i of parts belongs to the i-th registered part. The text and states are shared and const,
// so neighbouring steps can hold the same one without copying.
struct Snapshot {
    std::shared_ptr<const std::string> text;  // null: it could not be captured
    std::vector<std::shared_ptr<const void>> parts;
};

// A step without a before text cannot be undone; one without an after text can be undone but not
// redone.
struct Step {
    std::string name;
    Snapshot before, after;
    std::string why;  // why a snapshot is missing
};

// Both deques are used as stacks with the top at the back, so trimming takes from the front. A
// step without a before text can only be at the front of undo, because PushUnrecorded empties the
// deque first.
struct History {
    std::vector<HistoryStatePart> parts;
    std::deque<Step> undo;      // the last command last
    std::deque<Step> redo;      // the next to redo last
    std::size_t forgotten = 0;  // steps dropped from the front of undo since the drawing opened
    int depth = 0;              // commands running
};

// Created on first use, so parts can register during static initialisation in whatever order that
// runs, and never destroyed, so it stays usable during exit.
History& State() {
    static auto* history = new History;
    return *history;
}

// The drawing now. Faults are paused: the snapshots are the host's own
// bookkeeping, not calls a test means to make fail.
Snapshot Capture(std::string* why) {
    FaultPause pause;
    Snapshot s;
    std::string text;
    // On failure the snapshot has neither text nor part states; callers test the text alone.
    if (!CaptureDrawing(&text, why)) return s;
    s.text = std::make_shared<const std::string>(std::move(text));
    for (const HistoryStatePart& p : State().parts) s.parts.push_back(p.capture());
    return s;
}

// Whether the parts that can tell are the same in both snapshots.
bool SameParts(const Snapshot& a, const Snapshot& b) {
    const std::vector<HistoryStatePart>& parts = State().parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // A part without a comparison is skipped, so a change in it alone makes no step.
        if (!parts[i].same) continue;
        // A state missing on either side counts as a difference.
        if (i >= a.parts.size() || i >= b.parts.size() || !parts[i].same(a.parts[i], b.parts[i]))
            return false;
    }
    return true;
}

// The snapshot must have a text; both callers check that first. The parts follow the text, in
// registration order, and are left alone when the text cannot be restored.
bool Restore(const Snapshot& s, std::string* why) {
    FaultPause pause;
    if (!RestoreDrawing(*s.text, why)) return false;
    const std::vector<HistoryStatePart>& parts = State().parts;
    for (std::size_t i = 0; i < parts.size() && i < s.parts.size(); ++i)
        parts[i].restore(s.parts[i]);
    return true;
}

// Snapshot text and parts' states kept, each shared one once.
std::size_t KeptBytes() {
    // States are told apart by address. Two steps A to B and B to C that share B, with texts of 10
    // MB each, count as 30 MB, not 40.
    std::set<const void*> seen;
    std::size_t bytes = 0;
    const std::vector<HistoryStatePart>& parts = State().parts;
    auto add = [&](const Snapshot& s) {
        if (s.text && seen.insert(s.text.get()).second) bytes += s.text->size();
        for (std::size_t i = 0; i < parts.size() && i < s.parts.size(); ++i)
            if (parts[i].bytes && s.parts[i] && seen.insert(s.parts[i].get()).second)
                bytes += parts[i].bytes(s.parts[i]);
    };
    for (const std::deque<Step>* steps : {&State().undo, &State().redo})
        for (const Step& step : *steps) {
            add(step.before);
            add(step.after);
        }
    return bytes;
}

void Trim() {
    History& h = State();
    // The count is tested first because KeptBytes walks all the steps. Stopping at one step keeps
    // the newest even when it alone exceeds the budget.
    while (h.undo.size() + h.redo.size() > 1 &&
           (h.undo.size() + h.redo.size() > kMaxSteps || KeptBytes() > kMaxBytes)) {
        if (h.undo.size() > 1 || h.redo.empty()) {
            h.undo.pop_front();
            ++h.forgotten;
        } else {
            h.redo.pop_front();
        }
    }
}

void PushStep(Step step) {
    History& h = State();
    // The state after the last step is usually the state before this one.
    if (!h.undo.empty()) {
        // The texts are compared by content, and an equal one is replaced by the pointer already
        // held, so KeptBytes counts it once and the duplicate is released.
        const Snapshot& last = h.undo.back().after;
        if (last.text && step.before.text && *last.text == *step.before.text)
            step.before.text = last.text;
    }
    // The undone steps led on from a state that this command has now changed, so they can no
    // longer be redone.
    h.redo.clear();
    h.undo.push_back(std::move(step));
    Trim();
}

// The state before the command is unknown: no step before it can be
// undone any more, and it cannot be undone itself.
void PushUnrecorded(const std::string& name, const std::string& why) {
    History& h = State();
    // Read before the clearing below. It is false when the last step was itself unrecorded, so a
    // run of such commands warns only once.
    const bool known = h.undo.empty() || h.undo.back().before.text;
    h.undo.clear();
    h.redo.clear();
    h.forgotten = 0;
    h.undo.push_back(Step{name, {}, {}, why});
    if (known)
        ConsoleWrite("warning: " + name + " cannot be undone: its drawing could not be recorded (" +
                     why + ")\n");
}

bool Refuse(std::string* error, std::string text) {
    *error = std::move(text);
    return false;
}

// Counts a running command for as long as the object lives, even if the command throws. A copy
// would take the count down twice.
struct Depth {
    Depth() { ++State().depth; }
    ~Depth() { --State().depth; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
};

bool UndoCommand(const std::vector<std::string>& args, std::string* error) {
    if (!args.empty()) {
        *error = "usage: undo";
        return false;
    }
    std::string done;
    if (!UndoCommandStep(&done, error)) return false;
    ConsoleWrite("undone: " + done + "\n");
    return true;
}

bool RedoCommand(const std::vector<std::string>& args, std::string* error) {
    if (!args.empty()) {
        *error = "usage: redo";
        return false;
    }
    std::string done;
    if (!RedoCommandStep(&done, error)) return false;
    ConsoleWrite("redone: " + done + "\n");
    return true;
}

// The initialiser runs for its effect, registering both commands at static initialisation.
const bool kCommandsRegistered = [] {
    RegisterHostCommand(
        {"undo", "undo",
         "Takes back everything the last command that changed the drawing did (civil document, "
         "views, database objects).",
         &UndoCommand});
    RegisterHostCommand(
        {"redo", "redo", "Makes the last undone command's changes again.", &RedoCommand});
    return true;
}();

}  // namespace

bool RegisterHistoryStatePart(HistoryStatePart part) {
    if (part.name.empty() || !part.capture || !part.restore) return false;
    for (const HistoryStatePart& p : State().parts)
        if (p.name == part.name) return false;
    // Parts are only appended, so an index in an existing snapshot keeps meaning the same part.
    State().parts.push_back(std::move(part));
    return true;
}

bool IsHistoryCommand(const std::string& name) { return name == "undo" || name == "redo"; }

bool RunHostCommand(const HostCommand& command, const std::vector<std::string>& args,
                    std::string* error) {
    auto run = [&] { return command.run(args, error); };
    // Run as a step, undo and redo would find the depth above zero and refuse.
    if (IsHistoryCommand(command.name) || command.readsOnly) return run();
    return RunAsCommandStep(command.name, run);
}

bool RunAsCommandStep(const std::string& name, const std::function<bool()>& command) {
    // A nested command takes no snapshots; the outer command's pair covers its changes.
    if (State().depth > 0) return command();
    std::string why;
    Snapshot before = Capture(&why);
    bool ok = false;
    {
        Depth running;
        ok = command();
    }
    // Without a before state there is no telling whether the command changed anything, so it is
    // treated as if it had.
    if (!before.text) {
        PushUnrecorded(name, why);
        return ok;
    }
    std::string afterWhy;
    Snapshot after = Capture(&afterWhy);
    // The command's result plays no part: one that failed after changing something still makes a
    // step. So does one whose after state could not be captured.
    if (after.text && *after.text == *before.text && SameParts(before, after)) return ok;
    PushStep(Step{name, std::move(before), std::move(after), afterWhy});
    return ok;
}

bool UndoCommandStep(std::string* done, std::string* error) {
    History& h = State();
    if (h.depth > 0) return Refuse(error, "undo cannot run inside a command");
    // After 120 small commands 100 steps are kept and 20 forgotten, so the 101st undo gives this
    // reason instead of the plain one below.
    if (h.undo.empty() && h.forgotten > 0)
        return Refuse(error, "there is nothing more to undo: the " + std::to_string(h.forgotten) +
                                 " earlier step(s) are no longer kept (the history keeps at most " +
                                 std::to_string(kMaxSteps) + " steps and " +
                                 std::to_string(kMaxBytes >> 20) +
                                 " MiB of drawing states, and always the last command)");
    if (h.undo.empty()) return Refuse(error, "there is nothing to undo");
    Step& last = h.undo.back();
    if (!last.before.text)
        return Refuse(error, "the last command, " + last.name +
                                 ", could not be recorded for undo (" + last.why +
                                 "); it cannot be undone");
    std::string why;
    // A failed restore leaves the step on the undo stack, so undo can be tried again.
    if (!Restore(last.before, &why)) return Refuse(error, "cannot undo " + last.name + ": " + why);
    *done = last.name;
    // The step only changes stacks, so the number of steps and the bytes kept stay the same and no
    // trimming is needed.
    h.redo.push_back(std::move(last));
    h.undo.pop_back();
    return true;
}

bool RedoCommandStep(std::string* done, std::string* error) {
    History& h = State();
    if (h.depth > 0) return Refuse(error, "redo cannot run inside a command");
    if (h.redo.empty()) return Refuse(error, "there is nothing to redo");
    Step& next = h.redo.back();
    if (!next.after.text)
        return Refuse(error, "cannot redo " + next.name +
                                 ": the drawing after it could not be recorded (" + next.why + ")");
    std::string why;
    if (!Restore(next.after, &why)) return Refuse(error, "cannot redo " + next.name + ": " + why);
    *done = next.name;
    // Pushed directly, since PushStep would clear the steps still waiting to be redone.
    h.undo.push_back(std::move(next));
    h.redo.pop_back();
    return true;
}

std::size_t UndoableStepCount() { return State().undo.size(); }
std::size_t KeptHistoryBytes() { return KeptBytes(); }
std::size_t RedoableStepCount() { return State().redo.size(); }

// The registered parts and the depth stay. Resetting the depth during a command would let its
// Depth object take the count below zero.
void ClearCommandHistory() {
    State().undo.clear();
    State().redo.clear();
    State().forgotten = 0;
}

}  // namespace standin
