// Command-line prompts: answered by the words after the command's name,
// else by the installed driver (a --dialog script or the terminal). Every
// prompt and its answer are shown on the command line.
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "host/editor.h"
#include "standin/console.h"
#include "standin/core/command_words.h"
#include "standin/fault.h"
#include "standin/ui_driver.h"

namespace standin {
namespace {

// Words leave pending from the front as prompts take them, and taken counts them. SetCommandWords
// replaces the words and restarts the count; TakeUnusedCommandWords empties pending but leaves the
// count as it is.
struct Words {
    std::deque<std::u16string> pending;
    std::size_t taken = 0;
};

Words& State() {
    static Words words;
    return words;
}

// Folds ASCII letters only; other characters must match exactly.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// An empty prefix matches every text, so tvedGetKeyword tests for an empty answer before it counts
// a prefix match.
bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != Lower(prefix[i])) return false;
    return true;
}

// The answer to the prompt from the command's words or the driver.
bool Answer(const std::u16string& prompt, std::u16string* answer) {
    ConsoleWrite(prompt + u": ");
    std::u16string given;
    if (TakeCommandWord(&given)) {
        // Nobody typed this word at the prompt, so it is echoed to make the command line read as
        // if someone had.
        ConsoleWrite(given + u"\n");
        *answer = given;
        return true;
    }
    if (!CurrentUiDriver().AnswerPrompt(prompt, &given)) {
        ConsoleWrite(u"*Cancel*\n");
        return false;
    }
    *answer = given;
    return true;
}

}  // namespace

void SetCommandWords(std::vector<std::u16string> words) {
    State().pending.assign(words.begin(), words.end());
    State().taken = 0;
}

bool TakeCommandWord(std::u16string* word) {
    Words& s = State();
    if (s.pending.empty()) return false;
    *word = s.pending.front();
    s.pending.pop_front();
    ++s.taken;
    return true;
}

std::vector<std::u16string> TakeUnusedCommandWords() {
    std::vector<std::u16string> unused(State().pending.begin(), State().pending.end());
    State().pending.clear();
    return unused;
}

std::size_t CommandWordsTaken() { return State().taken; }

}  // namespace standin

int tvedGetString(int allowSpaces, const char16_t* prompt, std::u16string* result) {
    if (standin::FaultHit("tvedGetString")) return kRtError;
    std::u16string answer;
    if (!standin::Answer(prompt ? prompt : u"", &answer)) return kRtCan;
    // Keeps the text before the first blank: "a b" becomes "a", and an answer that starts with a
    // blank becomes empty. Without a blank, find_first_of gives npos and substr keeps the whole
    // answer.
    if (!allowSpaces) answer = answer.substr(0, answer.find_first_of(u" \t"));
    *result = answer;
    return kRtNorm;
}

int tvedGetKeyword(const char16_t* prompt, const std::vector<std::u16string>& keywords,
                   std::u16string* result) {
    if (standin::FaultHit("tvedGetKeyword")) return kRtError;
    std::u16string text = prompt ? prompt : u"";
    text += u" [";
    // With the prompt "Mode" and the keywords On and Off, the command line shows "Mode [On/Off]:
    // ".
    for (std::size_t i = 0; i < keywords.size(); ++i) text += (i ? u"/" : u"") + keywords[i];
    text += u"]";
    std::u16string answer;
    if (!standin::Answer(text, &answer)) return kRtCan;
    const std::u16string* found = nullptr;
    int prefixed = 0;
    for (const std::u16string& keyword : keywords) {
        // Equal length plus a prefix match means equality apart from case. Such a match ends the
        // search and overrides prefixes counted so far: with the keywords All and A, the answer
        // "a" first counts All, then settles on A.
        if (keyword.size() == answer.size() && standin::StartsWithIgnoringCase(keyword, answer)) {
            found = &keyword;
            prefixed = 1;
            break;
        }
        if (!answer.empty() && standin::StartsWithIgnoringCase(keyword, answer)) {
            found = &keyword;
            ++prefixed;
        }
    }
    // More than one prefix match is ambiguous and refused like no match at all: "o" fits both On
    // and Off. The result is written only on success.
    if (!found || prefixed != 1) {
        standin::ConsoleWrite(u"Invalid option keyword.\n");
        return kRtError;
    }
    *result = *found;
    return kRtNorm;
}
