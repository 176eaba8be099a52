/*
 * Builds the help text for commands that modules registered and returns it as a string, printing
 * nothing itself. One entry point lists all the commands, the other looks a single one up by name.
 * Both ask the command stack for its list on each call and format through the same line builder,
 * so nothing is cached here.
 */
#include "standin/core/command_help.h"

#include "host/rx.h"
#include "standin/console.h"
#include "standin/core/command_stack.h"

namespace standin {
namespace {

std::string HelpLine(const CommandInfo& c) {
    std::string left = "  " + ToUtf8(c.localName);
    // The description starts at column 24, counted in UTF-8 bytes: a left part of 10 bytes gets 14
    // spaces, and one of 24 or more stands on its own line.
    if (left.size() < 24) left.append(24 - left.size(), ' ');
    else left += "\n" + std::string(24, ' ');
    const std::string module = c.resources && c.resources->moduleName
                                   ? std::string(c.resources->moduleName)
                                   : std::string("a module");
    return left + "module command of " + module + " (global name " + ToUtf8(c.globalName) +
           ", group " + ToUtf8(c.group) + ")\n";
}

// Only A to Z are folded; other letters must match exactly.
char16_t Folded(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool SameNameNoCase(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}

}  // namespace

std::string ModuleCommandHelp() {
    const std::vector<CommandInfo> all = RegisteredCommands();
    if (all.empty()) return "  (no module commands are registered)\n";
    std::string text;
    for (const CommandInfo& c : all) text += HelpLine(c);
    return text;
}

std::string ModuleCommandHelp(const std::u16string& name) {
    // A leading '_' names the global name, as when the command is run.
    const bool global = !name.empty() && name[0] == u'_';
    // The first match in the list wins.
    for (const CommandInfo& c : RegisteredCommands()) {
        if (!(global ? SameNameNoCase(name, c.globalName) ||
                           SameNameNoCase(name.substr(1), c.localName)
                     : SameNameNoCase(name, c.localName) || SameNameNoCase(name, c.globalName)))
            continue;
        return HelpLine(c) + std::string(24, ' ') + "takes no arguments; run it by its name (" +
               ToUtf8(c.localName) + " or " + ToUtf8(c.globalName) +
               "). A module registers no description of what its command does.\n";
    }
    return "";
}

}  // namespace standin
