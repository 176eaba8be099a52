#pragma once
// Fault injection: any host operation can be made to fail, by operation name,
// optionally only for one object and from the n-th call on. Host code asks
// FaultHit(name, object) at the start of each operation. Each rule counts
// the calls it matches (its operation, and its object or name) from the
// moment it is set; FaultCallCount counts every call of an operation.
//
// Asking is cheap: an operation written as a literal is hashed at compile
// time, the call is counted inline without a lock, and when no rule names
// the operation nothing else happens. The object's name is made only when
// a rule by name is set for the operation.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace standin {

// The name of a host operation with its hash.
class FaultOperation {
public:
    // An operation written as a literal: hashed at compile time.
    consteval FaultOperation(const char* name) : FaultOperation(std::string_view(name), true) {}
    // An operation named at run time.
    static constexpr FaultOperation Named(std::string_view name) {
        return FaultOperation(name, false);
    }

    constexpr std::string_view name() const { return name_; }
    constexpr std::uint32_t hash() const { return hash_; }
    // True when the name is a literal: text that lives and stays as it is
    // for the whole run, so that its address stands for it.
    constexpr bool literal() const { return literal_; }
    // FNV-1a of the name's bytes.
    static constexpr std::uint32_t HashOf(std::string_view name) {
        std::uint32_t h = 2166136261u;
        for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return h;
    }

private:
    constexpr FaultOperation(std::string_view name, bool literal)
        : name_(name), hash_(HashOf(name)), literal_(literal) {}
    std::string_view name_;
    std::uint32_t hash_;
    bool literal_;
};

// The name of the object a call is about, for rules by name: a text, or a
// function that makes it (called only when a rule by name is set for the
// operation). It refers to what it was made from: use it within the call.
class FaultObjectName {
public:
    FaultObjectName() = default;
    FaultObjectName(std::u16string_view name) : text_(name) {}
    FaultObjectName(const std::u16string& name) : text_(name) {}
    FaultObjectName(const char16_t* name)
        : text_(name ? std::u16string_view(name) : std::u16string_view()) {}
    template <class Make>
    requires std::is_invocable_r_v<std::u16string, const Make&> FaultObjectName(const Make& make)
        : make_(&Call<Make>), context_(&make) {}

    // The name; a made name is kept in storage.
    std::u16string_view get(std::u16string& storage) const {
        if (!make_) return text_;
        storage = make_(context_);
        return storage;
    }

private:
    template <class Make>
    static std::u16string Call(const void* make) {
        return (*static_cast<const Make*>(make))();
    }
    std::u16string_view text_;
    std::u16string (*make_)(const void*) = nullptr;
    const void* context_ = nullptr;
};

namespace fault_detail {

// The calls of the operations asked for, in a table kept by fault.cpp: an
// operation has a slot there from its first call on, at the slot its hash
// gives or, when that one is taken, one of the slots after it. A slot whose
// literal is set belongs to the operation written as that literal (same
// text at the same address), which FaultHit then counts and settles
// without a call when no rule names it, looking at kNearSlots slots.
inline constexpr std::size_t kSlots = 1024;
inline constexpr std::size_t kNearSlots = 4;
struct Counter {
    std::atomic<const char*> literal{nullptr};
    std::atomic<int> calls{0};
    std::atomic<int> rules{0};  // rules naming the operation
};
extern Counter counters[kSlots];
// FaultPause objects alive: while any is, calls are neither counted nor failed.
extern std::atomic<int> paused;

// The rules' answer for a call that was counted.
bool MatchRules(FaultOperation operation, const void* object, const FaultObjectName& objectName);
// Counts the call and asks the rules.
bool CountAndMatch(FaultOperation operation, const void* object, const FaultObjectName& objectName);

}  // namespace fault_detail

// Makes `operation` fail for `object` (null: any object) from its
// `fromCall`-th call on (1 = every call). `count` limits the number of
// failures (0 = unlimited).
void SetFault(const std::string& operation, const void* object = nullptr, int fromCall = 1,
              int count = 0);
// Makes `operation` fail for the object whose name (pipe, structure, network,
// style, ... name as the host knows it) is objectName.
void SetFaultForName(const std::string& operation, const std::u16string& objectName,
                     int fromCall = 1, int count = 0);
// Reads faults from a text: one "operation[@object-name][#from-call][*count]"
// per line or separated by commas (used by TELVANE_FAULTS and --fault). A
// malformed text adds no rule and gives an error.
bool SetFaultsFromText(const std::string& text, std::string* error);
void ClearFaults();
// True when this call of the operation must fail. Counts the call.
// objectName (anything a FaultObjectName is made from) lets rules set by
// name match (empty: rules by name never match).
template <class Name = FaultObjectName>
inline bool FaultHit(FaultOperation operation, const void* object = nullptr,
                     const Name& objectName = {}) {
    if (fault_detail::paused.load(std::memory_order_relaxed) != 0) return false;
    for (std::size_t i = 0; operation.literal() && i < fault_detail::kNearSlots; ++i) {
        fault_detail::Counter& c =
            fault_detail::counters[(operation.hash() + i) % fault_detail::kSlots];
        if (c.literal.load(std::memory_order_relaxed) != operation.name().data()) continue;
        c.calls.fetch_add(1, std::memory_order_relaxed);
        if (c.rules.load(std::memory_order_acquire) == 0) return false;
        return fault_detail::MatchRules(operation, object, FaultObjectName(objectName));
    }
    return fault_detail::CountAndMatch(operation, object, FaultObjectName(objectName));
}
// Calls counted so far for an operation (all objects).
int FaultCallCount(const std::string& operation);
// Calls counted so far for all operations together: the number of host
// calls made since the counts were last cleared (ClearFaults).
std::int64_t FaultTotalCallCount();

// While one exists, no operation fails and no call is counted: the host's
// own bookkeeping (the snapshots of undo) files objects without using up
// the faults set for the operations a module calls.
class FaultPause {
public:
    FaultPause();
    ~FaultPause();
    FaultPause(const FaultPause&) = delete;
    FaultPause& operator=(const FaultPause&) = delete;
};

}  // namespace standin
