#pragma once
// The help lines of the commands that modules registered: the command
// stack knows their names, group and module, not what they do.
#include <string>

namespace standin {

// One line per registered module command, formatted like the host
// commands' help lines ("  NAME    what it is"), or a line saying there are
// none.
std::string ModuleCommandHelp();
// The help of one module command, found by local or global name as the
// command stack finds it: its module, names and group, and that it takes
// no arguments. Empty when no module registered the name.
std::string ModuleCommandHelp(const std::u16string& name);

}  // namespace standin
