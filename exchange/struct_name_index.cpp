/*
 * Maps names to structures with linear probing in a table whose size is a power of two, fronted by
 * a small ring of the latest additions. Add grows the table before it probes, which keeps the free
 * slots that end a search in SlotOf.
 */
#include "exchange/struct_name_index.h"

#include "exchange/exchange_model.h"

std::uint64_t StructNameIndex::Hash(std::u16string_view name) {
    // FNV-1a over the code units; the slot is taken from the high bits of
    // the hash times a large odd number (Fibonacci hashing).
    std::uint64_t hash = 14695981039346656037ull;
    for (char16_t c : name) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Needs a table with at least one free slot, or a search for an absent name would not end.
// Comparing hashes first avoids most visits to the structures themselves.
std::size_t StructNameIndex::SlotOf(std::u16string_view name, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> shift_);
    for (;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (!slot.structure || (slot.hash == hash && slot.structure->name == name)) return at;
    }
}

void StructNameIndex::Resize(std::size_t slots) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(slots, Slot{0, nullptr});
    // SlotOf reads shift_, so it is set before the slots are filled again: 16 slots give 60, which
    // leaves the top 4 bits as the index.
    shift_ = 64;
    for (std::size_t n = slots; n > 1; n >>= 1) --shift_;
    for (const Slot& slot : old)
        if (slot.structure) slots_[SlotOf(slot.structure->name, slot.hash)] = slot;
}

void StructNameIndex::Reserve(std::size_t count) {
    std::size_t slots = 16;
    while (slots < 2 * count) slots *= 2;
    if (slots > slots_.size()) Resize(slots);
}

void StructNameIndex::Clear() {
    slots_.clear();
    count_ = 0;
    shift_ = 64;
    // Entries left here would be found again by Find after the next Add.
    for (Slot& slot : recent_) slot = {0, nullptr};
    recentNext_ = 0;
}

void StructNameIndex::Add(QlStruct* structure) {
    // The ninth structure in 16 slots asks for room for 18, which makes 64 slots.
    if (2 * (count_ + 1) > slots_.size()) Reserve(2 * (count_ + 1));
    const std::uint64_t hash = Hash(structure->name);
    Slot& slot = slots_[SlotOf(structure->name, hash)];
    if (slot.structure) return;
    slot = {hash, structure};
    ++count_;
    recent_[recentNext_] = slot;
    recentNext_ = (recentNext_ + 1) % kRecent;
}

QlStruct* StructNameIndex::Find(std::u16string_view name) const {
    if (slots_.empty()) return nullptr;
    const std::uint64_t hash = Hash(name);
    for (const Slot& slot : recent_)
        if (slot.structure && slot.hash == hash && slot.structure->name == name)
            return slot.structure;
    return slots_[SlotOf(name, hash)].structure;
}
