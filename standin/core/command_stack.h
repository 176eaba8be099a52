#pragma once
// The command stack as the program and tests use it: find a command by the
// name a user types, run it, list and remove commands.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/rx.h"

namespace standin {

struct CommandInfo {
    std::u16string group;
    std::u16string globalName;
    std::u16string localName;
    std::int32_t flags = 0;
    TvRxFunctionPtr function = nullptr;
    const TvModuleInstance* resources = nullptr;
};

// Finds a command by a typed name, case-insensitively: a name with a leading
// '_' matches global names only, any other name local names first, then
// global names. A global name's own leading '_' is not part of the match.
// The group registered last is searched first.
std::optional<CommandInfo> FindCommand(std::u16string_view typed);
// Runs the command found for the typed name, its resources current while it
// runs. False when there is no such command.
bool RunCommand(std::u16string_view typed);
// Commands in the order of their groups (last registered first).
std::vector<CommandInfo> RegisteredCommands();
// Removes every command whose function the predicate picks; returns their
// global names.
std::vector<std::u16string> RemoveCommandsWhere(
    const std::function<bool(const CommandInfo&)>& pick);

}  // namespace standin
