/*
 * Reads typed lines either through the line editor or from a plain stream, chosen once on the
 * first call of StandardInput. The editor prints its prompt itself, so that path closes any open
 * console line beforehand and reports the new line start afterwards. The stream path sends its
 * prompt through the console instead.
 */
#include "standin/core/console_input.h"

#include <unistd.h>

#include <cstdlib>
#include <editline/readline.h>
#include <iostream>

#include "standin/console.h"
#include "standin/core/console_state.h"

namespace standin {
namespace {

// File names complete after a first word "browse"; nothing else completes.
char** CompleteWord(const char* text, int start, int) {
    // Keeps the editor from falling back to its own file name completion when this function
    // returns null.
    rl_attempted_completion_over = 1;
    std::string before(rl_line_buffer ? rl_line_buffer : "", static_cast<std::size_t>(start));
    const std::size_t first = before.find_first_not_of(" \t");
    if (first == std::string::npos) return nullptr;
    const std::size_t end = before.find_first_of(" \t", first);
    // Only the second word completes: the text before it must be one word followed by nothing but
    // blanks.
    if (end == std::string::npos || before.find_first_not_of(" \t", end) != std::string::npos)
        return nullptr;
    std::string verb = before.substr(first, end - first);
    for (char& c : verb) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (verb != "browse") return nullptr;
    return rl_completion_matches(text, rl_filename_completion_function);
}

class EditorLineInput : public LineInput {
public:
    EditorLineInput() {
        rl_readline_name = "telvane";
        rl_attempted_completion_function = CompleteWord;
        using_history();
    }
    bool ReadLine(const std::string& prompt, std::string* line) override {
        ConsoleEndLine();
        char* text = readline(prompt.c_str());
        ConsoleNoteLineStart();
        if (!text) {
            ConsoleWrite("\n");
            return false;
        }
        *line = text;
        // readline allocates each line with malloc and leaves it to the caller to free.
        std::free(text);
        if (line->find_first_not_of(" \t") != std::string::npos) add_history(line->c_str());
        return true;
    }
};

}  // namespace

bool StreamLineInput::ReadLine(const std::string& prompt, std::string* line) {
    if (!prompt.empty()) ConsoleWrite(prompt);
    // A last line without a line feed still counts; false comes only when nothing was left to
    // read.
    return static_cast<bool>(std::getline(in_, *line));
}

LineInput& StandardInput() {
    static LineInput* input = isatty(STDIN_FILENO) == 1
                                  ? static_cast<LineInput*>(new EditorLineInput)
                                  : new StreamLineInput(std::cin);
    return *input;
}

}  // namespace standin
