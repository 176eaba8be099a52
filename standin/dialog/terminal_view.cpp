/*
 * Turns a dialog's visible list boxes into UTF-8 lines for a terminal, either a whole list under a
 * heading of counts or just the lines that contain a text. Both the choice of lists and the search
 * start from the dialog's controls and read the items in place, changing nothing. Splitting text
 * into lines and asking for the terminal's height stand apart from the dialog.
 */
#include "standin/dialog/terminal_view.h"

#include <unistd.h>

#include <sys/ioctl.h>
#include <utility>

#include "standin/console.h"
#include "standin/dialog/dialog_runtime.h"

namespace standin::dialog {
namespace {

bool ContainsNoCase(const std::u16string& text, const std::u16string& part) {
    if (part.empty()) return true;
    // Adding on the left avoids the unsigned wrap that text.size() - part.size() would give for a
    // part longer than the text.
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
        if (StartsWithNoCase(text.substr(i, part.size()), part)) return true;
    return false;
}

// The word ends at a space or colon, so "  Pipe: 3" gives "Pipe". Only spaces are skipped at the
// start, and a line that begins with a colon gives an empty word.
std::u16string FirstWord(const std::u16string& line) {
    const std::size_t start = line.find_first_not_of(u' ');
    if (start == std::u16string::npos) return u"(blank)";
    const std::size_t end = line.find_first_of(u" :", start);
    return line.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
}

}  // namespace

// The pointers belong to the dialog's controls and must not outlive them.
std::vector<const DialogControl*> OverviewLists(const TvUiDialogRuntime& dialog) {
    std::vector<const DialogControl*> lists;
    for (const auto& c : dialog.controls())
        if (c->kind() == ControlKind::ListBox && c->visible()) lists.push_back(c.get());
    return lists;
}

std::string CountByKind(const std::vector<std::u16string>& lines) {
    std::vector<std::pair<std::u16string, std::size_t>> kinds;
    for (const std::u16string& line : lines) {
        const std::u16string kind = FirstWord(line);
        // A linear search over a vector keeps the kinds in order of first appearance, which a map
        // would lose.
        auto it = kinds.begin();
        while (it != kinds.end() && it->first != kind) ++it;
        if (it == kinds.end()) kinds.emplace_back(kind, 1);
        else ++it->second;
    }
    std::string out = std::to_string(lines.size()) + (lines.size() == 1 ? " line" : " lines");
    for (std::size_t i = 0; i < kinds.size(); ++i)
        out += (i ? ", " : ": ") + std::to_string(kinds[i].second) + " " + ToUtf8(kinds[i].first);
    return out;
}

std::vector<std::string> OverviewText(const DialogControl& list) {
    std::vector<std::string> out;
    out.push_back("List [" + std::to_string(list.id()) + "]: " + CountByKind(list.items()));
    for (const std::u16string& item : list.items()) out.push_back("  " + ToUtf8(item));
    return out;
}

std::vector<std::string> FindLines(const TvUiDialogRuntime& dialog, const std::u16string& text) {
    std::vector<std::string> found;
    std::size_t total = 0;
    for (const DialogControl* list : OverviewLists(dialog)) {
        total += list->items().size();
        for (std::size_t i = 0; i < list->items().size(); ++i)
            if (ContainsNoCase(list->items()[i], text))
                found.push_back("  [" + std::to_string(list->id()) + "] " + std::to_string(i + 1) +
                                ": " + ToUtf8(list->items()[i]));
    }
    // The heading goes in last because its counts are known only now; found.size() is read before
    // the insertion and so counts matches alone.
    found.insert(found.begin(), std::to_string(found.size()) + " of " + std::to_string(total) +
                                    (total == 1 ? " line contains \"" : " lines contain \"") +
                                    ToUtf8(text) + "\"");
    return found;
}

// A final line feed adds no empty line, but one in the middle does: "a\n\nb\n" gives "a", "" and
// "b". Empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

int TerminalRows() {
    winsize size{};
    // The call fails when output is not a terminal, and a height under 4 rows, including 0, is
    // also answered with 24.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row >= 4) return size.ws_row;
    return 24;
}

}  // namespace standin::dialog
