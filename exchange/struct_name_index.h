#pragma once
// Structures found by name: an open-addressing table of the structures'
// places, looked up with a view of the name, so that a lookup builds no
// string and touches one slot and the structure it names as a rule. The
// structures added last are looked at first: a pipe's ends name mostly
// structures that pipes just before it named, and those are found without
// a visit to the table, whose slots lie far apart in memory. The names are
// the structures' own and must not change while indexed.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct QlStruct;

class StructNameIndex {
public:
    // Makes room for count structures without growing again.
    void Reserve(std::size_t count);
    // Forgets every structure.
    void Clear();
    // Indexes the structure under its name, unless one of that name is
    // indexed already (the earlier one stays).
    void Add(QlStruct* structure);
    // The structure indexed under the name, or null.
    QlStruct* Find(std::u16string_view name) const;

private:
    struct Slot {
        std::uint64_t hash;
        QlStruct* structure;  // null: the slot is free
    };

    static std::uint64_t Hash(std::u16string_view name);
    // The slot of the name, or the free slot where it would go.
    std::size_t SlotOf(std::u16string_view name, std::uint64_t hash) const;
    void Resize(std::size_t slots);

    static constexpr std::size_t kRecent = 8;

    std::vector<Slot> slots_;  // a power of two of them, at most half in use
    std::size_t count_ = 0;
    unsigned shift_ = 64;     // 64 - log2 of the number of slots
    Slot recent_[kRecent]{};  // the structures added last, the next to replace at recentNext_
    std::size_t recentNext_ = 0;
};
