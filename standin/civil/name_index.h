#pragma once
// The pipes (or structures) of a network by name. It also keeps the numbers
// that names of the host's default form "Base - (n)" take, so that the name
// of a new unnamed object is found without looking at every name.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace standin::civil {

// The numbers n of the names "Base - (n)" that are taken, as runs of
// consecutive numbers. Only the exact form counts ("Base - (n)" with n
// written without leading zeros, 1 <= n < 2^32 - 1).
class DefaultNameNumbers {
public:
    explicit DefaultNameNumbers(std::u16string base) : base_(std::move(base)) {}
    // Notes that a name was taken or given up (names of another form are
    // ignored). A name is taken at most once at a time.
    void take(const std::u16string& name);
    void release(const std::u16string& name);
    // "Base - (n)" with the least n >= 1 that is not taken.
    std::u16string leastFreeName() const;

private:
    // The number of a name of the default form, or 0.
    std::uint32_t numberOf(const std::u16string& name) const;
    std::u16string base_;
    std::map<std::uint32_t, std::uint32_t> runs_;  // first -> last number of each run
};

template <class T>
class NameIndex {
public:
    explicit NameIndex(std::u16string base) : numbers_(std::move(base)) {}
    T* find(const std::u16string& name) const {
        auto it = objects_.find(name);
        return it == objects_.end() ? nullptr : it->second;
    }
    // The name must be free.
    void insert(const std::u16string& name, T* object) {
        if (!objects_.emplace(name, object).second) return;
        numbers_.take(name);
    }
    void erase(const std::u16string& name) {
        if (objects_.erase(name) == 0) return;
        numbers_.release(name);
    }
    // The host's name for a new unnamed object.
    std::u16string freeDefaultName() const { return numbers_.leastFreeName(); }

private:
    std::unordered_map<std::u16string, T*> objects_;
    DefaultNameNumbers numbers_;
};

}  // namespace standin::civil
