// telvane: the stand-in host program. Loads the registry and the module,
// runs commands given as arguments or read from standard input, and shuts
// down in the host's order: shut-down steps, the drawing's document is
// destroyed, the module is unloaded.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "standin/console.h"
#include "standin/core/command_help.h"
#include "standin/core/command_history.h"
#include "standin/core/command_result.h"
#include "standin/core/command_stack.h"
#include "standin/core/command_words.h"
#include "standin/core/console_input.h"
#include "standin/core/console_state.h"
#include "standin/core/doc_manager.h"
#include "standin/core/dynamic_linker.h"
#include "standin/core/fault_environment.h"
#include "standin/core/registry_store.h"
#include "standin/fault.h"
#include "standin/host_extensions.h"
#include "standin/main/installation.h"

namespace {

using namespace standin;

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitCommandFailed = 1;  // unknown or failing command, failing shut-down step
constexpr int kExitSetupFailed = 2;    // bad option, registry file, module, start-up step
// Given only when nothing else failed, since main sets it last and over success alone. The value 3
// is left free here because the help text assigns it to an aborted host.
constexpr int kExitIncomplete = 4;     // a command left a nonzero command result

void Error(const std::string& text) { standin::ConsoleError("telvane: " + text + "\n"); }

// What ReadOptions gathers for main. Files, modules and commands keep the order of the command
// line, which is the order they are loaded or run in. Fault rules and the options of other
// subsystems are not kept here: they take effect while the line is read.
struct Settings {
    std::vector<std::string> registryFiles;
    std::vector<std::string> modules;
    bool noModule = false;
    bool help = false;
    std::vector<std::string> commands;
};

// The program's own options; HostOptions() adds those of the other parts.
struct OwnOption {
    const char* name;
    const char* argument;
    const char* help;
};
constexpr OwnOption kOwnOptions[] = {
    {"--registry", "FILE",
     "load a REGEDIT file after those of TELVANE_REGISTRY (repeatable; later files win); without "
     "it and "
     "TELVANE_REGISTRY, the registry of telvane's installation is loaded"},
    {"--module", "FILE", "load this module instead of the installation's Halvorn.tvx (repeatable)"},
    {"--no-module", "", "load no module"},
    {"--fault", "SPEC",
     "make host operations fail: operation[@object-name][#from-call][*count], comma-separated "
     "(repeatable)"},
    {"--help", "", "show this help and exit"},
};

struct OwnCommand {
    const char* name;
    const char* usage;
    const char* help;
};
constexpr OwnCommand kOwnCommands[] = {
    {"help", "help [COMMAND]", "list the commands and what they do, or tell of one command"},
    {"commands", "commands", "list the commands registered by modules"},
    {"module.load", "module.load FILE", "load a module (messages 1 and 3)"},
    {"module.unload", "module.unload [FILE]",
     "unload a module, the last loaded by default (messages 4 and 2)"},
    {"module.list", "module.list", "list the loaded modules"},
};

void PrintHelp() {
    std::string text =
        "usage: telvane [options] [command ...]\n"
        "Runs each command argument in order (words after the name are its arguments;\n"
        "quote a command with arguments as one argument), or, without commands, reads\n"
        "commands from standard input, one per line (quit or exit ends).\n"
        "A word with spaces is written in double quotes: civil.list \"Northfield Estate\";\n"
        "on the command line the whole command is one argument as well:\n"
        "  telvane --drawing site.json 'civil.list \"Northfield Estate\"'\n\noptions:\n";
    auto option = [&](const std::string& name, const std::string& arg, const std::string& help) {
        std::string left = "  " + name + (arg.empty() ? "" : " " + arg);
        if (left.size() < 24) left.append(24 - left.size(), ' ');
        else left += "\n" + std::string(24, ' ');
        text += left + help + "\n";
    };
    for (const OwnOption& o : kOwnOptions) option(o.name, o.argument, o.help);
    for (const HostOption& o : HostOptions()) option(o.name, o.argument, o.help);
    text += "\nhost commands:\n";
    for (const OwnCommand& c : kOwnCommands) option(c.usage, "", c.help);
    for (const HostCommand& c : HostCommands())
        option(c.usage.empty() ? c.name : c.usage, "", c.help);
    text +=
        "\nenvironment:\n"
        "  TELVANE_REGISTRY      REGEDIT files to load first, separated by ':' (set, even\n"
        "                        empty: the installation's registry is not loaded)\n"
        "  TELVANE_DRIVE_X       directory that stands for drive X: in host paths\n"
        "  TELVANE_CODEPAGE      ANSI code page: 1252 (default), 28591, 28605 or 65001\n"
        "  TELVANE_FAULTS        faults to inject, as for --fault\n"
        "\nexit status: 0 success, 1 a command or shut-down step failed, 2 bad options,\n"
        "registry file, module or start-up step, 3 the host aborted, 4 every command ran\n"
        "but one left the system variable CMDRESULT nonzero (it did not do all its work)\n";
    ConsoleWrite(text);
}

// Reads the command line. False (after reporting) on a usage error.
bool ReadOptions(int argc, char** argv, Settings* s) {
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // The short forms are rewritten before the next test, which would otherwise refuse them as
        // unknown single-dash options.
        if (!optionsDone && (arg == "-h" || arg == "-?")) arg = "--help";
        if (!optionsDone && arg.size() >= 2 && arg[0] == '-' && arg[1] != '-') {
            Error("unknown option " + arg + " (see telvane --help)");
            return false;
        }
        // The first word that is not an option ends the options, so a later "--module" is taken as
        // a command. A lone "-" and an empty argument also count as commands.
        if (optionsDone || arg.size() < 2 || arg.rfind("--", 0) != 0) {
            s->commands.push_back(arg);
            optionsDone = true;  // options come before the commands
            continue;
        }
        if (arg == "--") {
            optionsDone = true;
            continue;
        }
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        // Only the first equals sign separates, so a value may contain more of them:
        // "--drawing=a=b.json" gives the name "--drawing" and the value "a=b.json".
        if (std::size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        // A value after the equals sign is used even when it is empty. Otherwise the next argument
        // is consumed, whatever it looks like, and the loop index moves past it.
        auto takeValue = [&](const std::string& what) {
            if (hasValue) return true;
            if (i + 1 >= argc) {
                Error("option " + name + " needs " + what);
                return false;
            }
            value = argv[++i];
            return true;
        };
        auto noValue = [&]() {
            if (!hasValue) return true;
            Error("option " + name + " takes no value");
            return false;
        };
        if (name == "--help") {
            if (!noValue()) return false;
            s->help = true;
        } else if (name == "--registry") {
            if (!takeValue("a FILE")) return false;
            s->registryFiles.push_back(value);
        } else if (name == "--module") {
            if (!takeValue("a FILE")) return false;
            s->modules.push_back(value);
        } else if (name == "--no-module") {
            if (!noValue()) return false;
            s->noModule = true;
        } else if (name == "--fault") {
            if (!takeValue("a SPEC")) return false;
            std::string error;
            // The rules are set at once, in addition to those main has already read from the
            // environment, so they can also affect the loading that follows.
            if (!SetFaultsFromText(value, &error)) {
                Error("--fault: " + error);
                return false;
            }
        } else {
            const HostOption* found = nullptr;
            // The search does not stop at a match, so the last registered option of a name is
            // used. The program's own names are tested earlier and cannot be replaced this way.
            for (const HostOption& o : HostOptions())
                if (o.name == name) found = &o;
            if (!found) {
                Error("unknown option " + name + " (see telvane --help)");
                return false;
            }
            // An empty argument text marks a flag, which must have no value; any other option must
            // have one. Both helpers have already reported the error when they return false.
            if (found->argument.empty() ? !noValue() : !takeValue(found->argument)) return false;
            std::string error;
            // Options are applied in command-line order, before the registry is loaded and before
            // any start-up step runs.
            if (!found->apply(value, &error)) {
                Error(name + ": " + (error.empty() ? "refused" : error));
                return false;
            }
        }
    }
    // Tested after the loop so that the two options conflict in either order.
    if (s->noModule && !s->modules.empty()) {
        Error("--no-module and --module exclude each other");
        return false;
    }
    return true;
}

// Splits a command line into words; double quotes group words with spaces.
bool SplitWords(const std::string& line, std::vector<std::string>* words, std::string* error) {
    std::string word;
    // Tells an empty quoted word from no word at all: the line civil.list "" gives two words, the
    // second empty, while trailing spaces give none.
    bool inWord = false;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            // A quotation mark only switches grouping and is dropped, so it may also stand inside
            // a word: a"b c"d becomes the single word ab cd. There is no escape for a literal
            // quotation mark.
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            if (inWord) words->push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        *error = "missing closing quotation mark in: " + line;
        return false;
    }
    // A word that reaches the end of the line has no space after it to store it.
    if (inWord) words->push_back(word);
    return true;
}

// Folds only the letters A to Z, independent of the locale; other bytes, such as those of UTF-8
// text, must match exactly.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 32 : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? b[i] + 32 : b[i];
        if (x != y) return false;
    }
    return true;
}

void ListModuleCommands() {
    std::vector<CommandInfo> all = RegisteredCommands();
    if (all.empty()) {
        ConsoleWrite("No module commands are registered.\n");
        return;
    }
    std::string text = "Group                Global name          Local name\n";
    for (const CommandInfo& c : all) {
        auto cell = [](std::string s) {
            // The padding matches the 21-character columns of the heading. A longer name gets one
            // space, so that it does not run into the next cell.
            if (s.size() < 21) s.append(21 - s.size(), ' ');
            else s += ' ';
            return s;
        };
        text += cell(ToUtf8(c.group)) + cell(ToUtf8(c.globalName)) + ToUtf8(c.localName) + "\n";
    }
    ConsoleWrite(text);
}

void ListModules() {
    std::vector<ModuleInfo> all = LoadedModules();
    if (all.empty()) {
        ConsoleWrite("No module is loaded.\n");
        return;
    }
    std::string text;
    for (const ModuleInfo& m : all)
        text += m.path + (m.unlocked ? "  unloadable" : "  locked") +
                (m.mdiAware ? "  several drawings" : "") + "\n";
    ConsoleWrite(text);
}

// Done means that the line was carried out, which also holds for an empty line and for a module
// command that left a nonzero result. RunCommands treats Failed and Unknown alike; Quit ends the
// run without counting as a failure.
enum class Outcome { Done, Failed, Unknown, Quit };

// help COMMAND: the help line of one command, of a module or the host.
bool HelpOfOneCommand(const std::string& name) {
    auto line = [](const std::string& usage, const std::string& help) {
        std::string left = "  " + usage;
        if (left.size() < 24) left.append(24 - left.size(), ' ');
        else left += "\n" + std::string(24, ' ');
        return left + help + "\n";
    };
    if (std::string text = ModuleCommandHelp(FromUtf8(name)); !text.empty()) {
        ConsoleWrite(text);
        return true;
    }
    for (const OwnCommand& c : kOwnCommands)
        if (SameName(name, c.name)) {
            ConsoleWrite(line(c.usage, c.help));
            return true;
        }
    for (const HostCommand& c : HostCommands())
        if (SameName(c.name, name)) {
            ConsoleWrite(line(c.usage.empty() ? c.name : c.usage, c.help));
            return true;
        }
    Error("help: there is no command " + name + "; help lists them all");
    return false;
}

Outcome RunCommandLine(const std::string& line) {
    std::vector<std::string> words;
    std::string error;
    if (!SplitWords(line, &words, &error)) {
        Error(error);
        return Outcome::Failed;
    }
    if (words.empty()) return Outcome::Done;
    const std::string& name = words[0];
    std::vector<std::string> args(words.begin() + 1, words.end());
    if (SameName(name, "quit") || SameName(name, "exit")) return Outcome::Quit;

    std::u16string wide = FromUtf8(name);
    if (FindCommand(wide)) {
        // The words after the name answer the command's prompts in order.
        std::vector<std::u16string> answers;
        for (const std::string& arg : args) answers.push_back(FromUtf8(arg));
        SetCommandWords(std::move(answers));
        RunCommand(wide);
        ConsoleEndLine();
        const bool anyTaken = CommandWordsTaken() > 0;
        const std::vector<std::u16string> unused = TakeUnusedCommandWords();
        if (!unused.empty()) {
            if (!anyTaken) {
                Error("command " + name + " takes no arguments");
            } else {
                std::string left;
                for (const std::u16string& word : unused) left += " " + ToUtf8(word);
                Error("command " + name + " did not use the words" + left);
            }
            return Outcome::Failed;
        }
        return Outcome::Done;
    }
    auto expectArgs = [&](std::size_t least, std::size_t most) {
        if (args.size() >= least && args.size() <= most) return true;
        for (const OwnCommand& c : kOwnCommands)
            if (name == c.name) Error("usage: " + std::string(c.usage));
        return false;
    };
    if (SameName(name, "help")) {
        if (!expectArgs(0, 1)) return Outcome::Failed;
        if (args.size() == 1) return HelpOfOneCommand(args[0]) ? Outcome::Done : Outcome::Failed;
        PrintHelp();
        ConsoleWrite("\nmodule commands:\n" + ModuleCommandHelp());
        return Outcome::Done;
    }
    if (SameName(name, "commands")) {
        if (!expectArgs(0, 0)) return Outcome::Failed;
        ListModuleCommands();
        return Outcome::Done;
    }
    if (SameName(name, "module.load")) {
        if (!expectArgs(1, 1)) return Outcome::Failed;
        if (!LoadModule(args[0], &error)) {
            Error(error);
            return Outcome::Failed;
        }
        return Outcome::Done;
    }
    if (SameName(name, "module.unload")) {
        if (!expectArgs(0, 1)) return Outcome::Failed;
        if (!UnloadModule(args.empty() ? std::string() : args[0], false, &error)) {
            Error(error);
            return Outcome::Failed;
        }
        return Outcome::Done;
    }
    if (SameName(name, "module.list")) {
        if (!expectArgs(0, 0)) return Outcome::Failed;
        ListModules();
        return Outcome::Done;
    }
    for (const HostCommand& c : HostCommands()) {
        if (!SameName(c.name, name)) continue;
        const bool ok = RunHostCommand(c, args, &error);
        ConsoleEndLine();
        if (!ok) {
            Error(name + ": " + (error.empty() ? "failed" : error));
            return Outcome::Failed;
        }
        return Outcome::Done;
    }
    Error("unknown command " + name);
    return Outcome::Unknown;
}

// Runs a command line with the command result cleared first; a nonzero
// result that the command leaves is reported and noted in incomplete.
Outcome RunCommandLineNotingResult(const std::string& line, bool* incomplete) {
    // Without this, a nonzero result left by an earlier command would be blamed on this one, even
    // if this line never ran a command.
    SetCommandResult(0);
    const Outcome o = RunCommandLine(line);
    // The flag is only ever raised, so one unfinished command marks the whole run even when later
    // ones succeed. The outcome is returned unchanged, and a script goes on to its next command.
    if (const int result = CommandResult(); result != 0) {
        *incomplete = true;
        Error(line + ": CMDRESULT " + std::to_string(result) +
              ", the command did not do all its work");
    }
    return o;
}

// Runs the commands; false when one failed or was unknown. The argument
// list and a script on standard input stop at the first failure; a person
// at the terminal goes on. incomplete tells whether a command left a
// nonzero command result.
bool RunCommands(const Settings& s, bool* incomplete) {
    if (!s.commands.empty()) {
        for (const std::string& line : s.commands) {
            Outcome o = RunCommandLineNotingResult(line, incomplete);
            if (o == Outcome::Quit) return true;
            if (o != Outcome::Done) return false;
        }
        return true;
    }
    bool interactive = isatty(STDIN_FILENO) == 1;
    bool allOk = true;
    std::string line;
    // At a terminal the line editor reads, with the history shared with
    // the dialogs' prompt.
    LineInput& input = StandardInput();
    for (;;) {
        if (!input.ReadLine(interactive ? "Command: " : "", &line)) break;
        std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        Outcome o = RunCommandLineNotingResult(line, incomplete);
        if (o == Outcome::Quit) break;
        if (o == Outcome::Done) continue;
        allOk = false;
        if (!interactive) break;
    }
    return allOk;
}

}  // namespace

int main(int argc, char** argv) {
    std::string faultError;
    if (!LoadFaultsFromEnvironment(&faultError)) {
        Error("TELVANE_FAULTS: " + faultError);
        return kExitSetupFailed;
    }
    Settings settings;
    if (!ReadOptions(argc, argv, &settings)) return kExitSetupFailed;
    if (settings.help) {
        PrintHelp();
        return kExitOk;
    }

    std::vector<std::string> errors;
    LoadRegistryFromEnvironment(&errors);
    // Without registry files named, the registry of telvane's own
    // installation, which names the shipped examples by absolute paths.
    if (settings.registryFiles.empty() && !std::getenv("TELVANE_REGISTRY"))
        if (std::string own = InstalledRegistry(); !own.empty())
            settings.registryFiles.push_back(own);
    for (const std::string& file : settings.registryFiles) {
        std::string error;
        if (!LoadRegistryFile(file, &error)) errors.push_back(error);
    }
    if (!errors.empty()) {
        for (const std::string& e : errors) Error("registry file refused: " + e);
        return kExitSetupFailed;
    }

    int status = kExitOk;
    std::vector<HostPhase> phases = HostPhases();
    std::size_t started = 0;
    for (; started < phases.size(); ++started) {
        const HostPhase& p = phases[started];
        std::string error;
        if (p.startup && !p.startup(&error)) {
            // The step's error names its file and reason; the step itself is internal.
            Error(error.empty() ? "start-up step " + p.name + " failed" : error);
            status = kExitSetupFailed;
            break;
        }
    }

    if (status == kExitOk && !settings.noModule) {
        std::vector<std::string> modules = settings.modules;
        if (modules.empty()) modules.push_back(InstalledModule());
        for (const std::string& m : modules) {
            std::string error;
            if (!LoadModule(m, &error)) {
                Error(error);
                status = kExitSetupFailed;
                break;
            }
        }
    }

    bool incomplete = false;
    bool commandsOk = status == kExitOk && RunCommands(settings, &incomplete);
    if (status == kExitOk && !commandsOk) status = kExitCommandFailed;

    // Shut-down in reverse order of start-up, only for the steps that started.
    for (std::size_t i = started; i-- > 0;) {
        const HostPhase& p = phases[i];
        std::string error;
        if (p.shutdown && !p.shutdown(status == kExitOk, &error)) {
            Error(error.empty() ? "shut-down step " + p.name + " failed" : error);
            if (status == kExitOk) status = kExitCommandFailed;
        }
    }
    if (status == kExitOk && incomplete) status = kExitIncomplete;
    ConsoleEndLine();
    CloseCurrentDocument();
    UnloadAllModules();
    std::fflush(stdout);
    return status;
}
