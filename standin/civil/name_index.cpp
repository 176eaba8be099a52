// Numbers taken by default names, kept as runs so that the least free one
// is the end of the first run.
#include "standin/civil/name_index.h"

#include <iterator>
#include <limits>
#include <string_view>

namespace standin::civil {

namespace {

// Turns names such as "Pipe - (12)" into their numbers and tracks which numbers are in use. take
// and release both go through numberOf, where 0 means that the name carries no countable number
// and is ignored. They keep the runs disjoint with a gap between neighbours, and leastFreeName
// relies on that gap to look at the first run only.
constexpr std::u16string_view kOpen = u" - (";
constexpr std::u16string_view kClose = u")";
// The largest number counted; the run after it must still have a number.
constexpr std::uint32_t kLargest = std::numeric_limits<std::uint32_t>::max() - 1;

}  // namespace

std::uint32_t DefaultNameNumbers::numberOf(const std::u16string& name) const {
    std::u16string_view text(name);
    if (text.size() <= base_.size() + kOpen.size() + kClose.size()) return 0;
    if (text.substr(0, base_.size()) != base_) return 0;
    text.remove_prefix(base_.size());
    if (text.substr(0, kOpen.size()) != kOpen || text.substr(text.size() - kClose.size()) != kClose)
        return 0;
    std::u16string_view digits =
        text.substr(kOpen.size(), text.size() - kOpen.size() - kClose.size());
    if (digits.front() == u'0' || digits.size() > 10) return 0;
    std::uint64_t n = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') return 0;
        n = n * 10 + static_cast<std::uint64_t>(c - u'0');
    }
    return n <= kLargest ? static_cast<std::uint32_t>(n) : 0;
}

void DefaultNameNumbers::take(const std::u16string& name) {
    std::uint32_t n = numberOf(name);
    if (n == 0) return;
    // next is the first run that starts after n, so only prev can contain n. With runs 1-3 and
    // 5-6, taking 4 touches both and leaves 1-6.
    auto next = runs_.upper_bound(n);
    auto prev = next == runs_.begin() ? runs_.end() : std::prev(next);
    if (prev != runs_.end() && prev->second >= n) return;  // already taken
    bool joinsPrev = prev != runs_.end() && prev->second + 1 == n;
    bool joinsNext = next != runs_.end() && next->first == n + 1;
    if (joinsPrev && joinsNext) {
        prev->second = next->second;
        runs_.erase(next);
    } else if (joinsPrev) {
        prev->second = n;
    } else if (joinsNext) {
        // A run is keyed by its first number, so growing it downwards needs a new entry.
        std::uint32_t last = next->second;
        runs_.erase(next);
        runs_.emplace(n, last);
    } else {
        runs_.emplace(n, n);
    }
}

void DefaultNameNumbers::release(const std::u16string& name) {
    std::uint32_t n = numberOf(name);
    if (n == 0) return;
    auto next = runs_.upper_bound(n);
    if (next == runs_.begin()) return;
    auto run = std::prev(next);
    std::uint32_t first = run->first, last = run->second;
    if (last < n) return;  // not taken
    runs_.erase(run);
    // Releasing 3 from 1-5 leaves 1-2 and 4-5; at an edge of the run the empty part is not stored.
    if (first < n) runs_.emplace(first, n - 1);
    if (n < last) runs_.emplace(n + 1, last);
}

std::u16string DefaultNameNumbers::leastFreeName() const {
    std::uint32_t n = 1;
    // Runs 1-3 and 5-5 give 4; a first run of 2-4 gives 1.
    if (!runs_.empty() && runs_.begin()->first == 1) n = runs_.begin()->second + 1;
    std::string digits = std::to_string(n);
    std::u16string name = base_;
    name += kOpen;
    name.append(digits.begin(), digits.end());
    name += kClose;
    return name;
}

}  // namespace standin::civil
