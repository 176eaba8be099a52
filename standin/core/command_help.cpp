/*
 * Builds the help text from RegisteredCommands, padding each local name so that the descriptions
 * line up in one column.
 */
#include "standin/core/command_help.h"

#include "host/rx.h"
#include "standin/console.h"
#include "standin/core/command_stack.h"

namespace standin {

std::string ModuleCommandHelp() {
    const std::vector<CommandInfo> all = RegisteredCommands();
    if (all.empty()) return "  (no module commands are registered)\n";
    std::string text;
    for (const CommandInfo& c : all) {
        std::string left = "  " + ToUtf8(c.localName);
        // "  ABC" is 5 bytes and gets 19 spaces. A left part of 24 bytes or more pushes the
        // description to the next line, indented by the same 24.
        if (left.size() < 24) left.append(24 - left.size(), ' ');
        else left += "\n" + std::string(24, ' ');
        const std::string module =
            c.resources && c.resources->moduleName ? std::string(c.resources->moduleName) : std::string("a module");
        text += left + "module command of " + module + " (global name " + ToUtf8(c.globalName) + ", group " +
                ToUtf8(c.group) + ")\n";
    }
    return text;
}

}  // namespace standin
