// The command stack: commands in groups, found by local or global name.
#include "standin/core/command_stack.h"

#include <iterator>
#include <list>
#include <mutex>

#include "standin/console.h"
#include "standin/core/command_history.h"
#include "standin/core/host_services.h"
#include "standin/core/resource_state.h"
#include "standin/core/text_util.h"
#include "standin/fault.h"

namespace standin {
namespace {

struct Command {
    CommandInfo info;
    void* uiContext = nullptr;
    int functionCode = 0;
};

// A std::list never moves its elements, so the command addresses that addCommand hands out stay
// valid while other commands come and go. A vector would break them.
struct Group {
    std::u16string name;
    std::list<Command> commands;
};

// The mutex guards groups and everything in them. It is recursive, so code called with the lock
// held, such as the predicate of RemoveCommandsWhere, can reach the stack again on the same
// thread.
class CommandStack final : public TvEdCommandStack {
public:
    Telv::ErrorStatus addCommand(const char16_t* groupName, const char16_t* globalName,
                                 const char16_t* localName, std::int32_t flags,
                                 TvRxFunctionPtr function, void* uiContext, int functionCode,
                                 TvRxResourceInstance resources, void** createdCommand) override {
        if (FaultHit("addCommand", this, globalName)) return Telv::eGeneralFailure;
        if (!groupName || !*groupName || !globalName || !*globalName || !function)
            return Telv::eInvalidInput;
        std::lock_guard<std::recursive_mutex> lock(mutex);
        Group* group = findGroup(groupName);
        if (!group) {
            // A new group goes to the front, which is what makes the latest group win in
            // FindCommand. Adding to an existing group does not move it.
            groups.insert(groups.begin(), Group{groupName, {}});
            group = &groups.front();
        }
        // Duplicates are refused within one group only. Two groups may hold the same global name,
        // and the group nearer the front then answers to it.
        for (const Command& c : group->commands)
            if (EqualsNoCase(c.info.globalName, globalName))
                return Telv::eInvalidInput;  // already there
        Command c;
        c.info.group = group->name;
        c.info.globalName = globalName;
        // Without a local name the global one stands in, so the local pass of FindCommand still
        // sees the command and RunCommand has a name for its undo step.
        c.info.localName = localName && *localName ? localName : globalName;
        c.info.flags = flags;
        c.info.function = function;
        c.info.resources = resources.instance();
        c.uiContext = uiContext;
        c.functionCode = functionCode;
        group->commands.push_back(c);
        // The created command's identity: its record's slot until removal.
        if (createdCommand) *createdCommand = &group->commands.back();
        return Telv::eOk;
    }

    Telv::ErrorStatus removeCmd(const char16_t* groupName, const char16_t* globalName) override {
        if (FaultHit("removeCmd", this, globalName)) return Telv::eGeneralFailure;
        if (!groupName || !globalName) return Telv::eInvalidInput;
        std::lock_guard<std::recursive_mutex> lock(mutex);
        for (auto g = groups.begin(); g != groups.end(); ++g) {
            if (!EqualsNoCase(g->name, groupName)) continue;
            for (auto c = g->commands.begin(); c != g->commands.end(); ++c) {
                if (!EqualsNoCase(c->info.globalName, globalName)) continue;
                g->commands.erase(c);
                // The last command takes its group with it, so adding to that group later creates
                // it anew at the front. Both iterators may be dead after this, hence the immediate
                // return.
                if (g->commands.empty()) groups.erase(g);
                return Telv::eOk;
            }
        }
        return Telv::eInvalidInput;  // no such command
    }

    Group* findGroup(std::u16string_view name) {
        for (Group& g : groups)
            if (EqualsNoCase(g.name, name)) return &g;
        return nullptr;
    }

    std::recursive_mutex mutex;
    std::list<Group> groups;  // last registered group first
};

CommandStack& Stack() {
    // Never deleted, so the stack stays usable while static objects are destroyed at exit.
    static CommandStack* stack = new CommandStack;
    return *stack;
}

std::u16string_view WithoutUnderscore(std::u16string_view name) {
    if (!name.empty() && name.front() == u'_') name.remove_prefix(1);
    return name;
}

}  // namespace

TvEdCommandStack* HostCommandStack() { return &Stack(); }

// Returns a copy made under the lock, so the caller can go on using it after the command has been
// removed from the stack.
std::optional<CommandInfo> FindCommand(std::u16string_view typed) {
    CommandStack& s = Stack();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    bool globalOnly = !typed.empty() && typed.front() == u'_';
    std::u16string_view bare = WithoutUnderscore(typed);
    // A lone "_" leaves nothing to look for.
    if (bare.empty()) return std::nullopt;
    // The local pass covers all groups before any global name is tried, so a local name in an old
    // group beats a global name in a newer one.
    if (!globalOnly) {
        for (const Group& g : s.groups)
            for (const Command& c : g.commands)
                if (EqualsNoCase(c.info.localName, typed)) return c.info;
    }
    // The underscore is dropped on both sides: "_LINE" and "line" both find a command registered
    // globally as "_Line".
    for (const Group& g : s.groups)
        for (const Command& c : g.commands)
            if (EqualsNoCase(WithoutUnderscore(c.info.globalName), bare)) return c.info;
    return std::nullopt;
}

bool RunCommand(std::u16string_view typed) {
    // The stack's lock is already released when the function runs, and the copy keeps what is
    // needed, so a command may add or remove commands, itself included.
    std::optional<CommandInfo> command = FindCommand(typed);
    if (!command) return false;
    // Must stay a named local: it has to live until the command has returned.
    ScopedCommandResources resources(command->resources);
    // Everything the command does to the drawing is one step of undo.
    RunAsCommandStep(ToUtf8(command->localName), [&] {
        command->function();
        return true;
    });
    return true;
}

std::vector<CommandInfo> RegisteredCommands() {
    CommandStack& s = Stack();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    std::vector<CommandInfo> all;
    for (const Group& g : s.groups)
        for (const Command& c : g.commands) all.push_back(c.info);
    return all;
}

std::vector<std::u16string> RemoveCommandsWhere(
    const std::function<bool(const CommandInfo&)>& pick) {
    CommandStack& s = Stack();
    // The predicate runs with the lock held and in the middle of the walk, so it must not add or
    // remove commands itself.
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    std::vector<std::u16string> removed;
    for (auto g = s.groups.begin(); g != s.groups.end();) {
        for (auto c = g->commands.begin(); c != g->commands.end();) {
            if (pick(c->info)) {
                removed.push_back(c->info.globalName);
                c = g->commands.erase(c);
            } else {
                ++c;
            }
        }
        // erase returns the following group, so the walk goes on without touching the erased one.
        // Groups that are empty after the walk through their commands are dropped, as in
        // removeCmd.
        g = g->commands.empty() ? s.groups.erase(g) : std::next(g);
    }
    return removed;
}

}  // namespace standin
