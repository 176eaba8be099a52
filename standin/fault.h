#pragma once
// Fault injection: any host operation can be made to fail, by operation name,
// optionally only for one object and from the n-th call on. Host code asks
// FaultHit(name, object) at the start of each operation. Each rule counts
// the calls it matches (its operation, and its object or name) from the
// moment it is set; FaultCallCount counts every call of an operation.
//
// Asking is cheap: an operation written as a literal is hashed at compile
// time, the call is counted without a lock, and when no rule names the
// operation nothing else happens. The object's name is made only when a
// rule by name is set for the operation.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace standin {

// The name of a host operation with its hash.
class FaultOperation {
public:
    // An operation written as a literal: hashed at compile time.
    consteval FaultOperation(const char* name) : FaultOperation(std::string_view(name), 0) {}
    // An operation named at run time.
    static constexpr FaultOperation Named(std::string_view name) { return FaultOperation(name, 0); }

    constexpr std::string_view name() const { return name_; }
    constexpr std::uint32_t hash() const { return hash_; }
    // FNV-1a of the name's bytes.
    static constexpr std::uint32_t HashOf(std::string_view name) {
        std::uint32_t h = 2166136261u;
        for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return h;
    }

private:
    constexpr FaultOperation(std::string_view name, int) : name_(name), hash_(HashOf(name)) {}
    std::string_view name_;
    std::uint32_t hash_;
};

// The name of the object a call is about, for rules by name: a text, or a
// function that makes it (called only when a rule by name is set for the
// operation). It refers to what it was made from: use it within the call.
class FaultObjectName {
public:
    FaultObjectName() = default;
    FaultObjectName(std::u16string_view name) : text_(name) {}
    FaultObjectName(const std::u16string& name) : text_(name) {}
    FaultObjectName(const char16_t* name) : text_(name ? std::u16string_view(name) : std::u16string_view()) {}
    template <class Make, class = std::enable_if_t<std::is_invocable_r_v<std::u16string, const Make&>>>
    FaultObjectName(const Make& make) : make_(&Call<Make>), context_(&make) {}

    // The name; a made name is kept in storage.
    std::u16string_view get(std::u16string& storage) const {
        if (!make_) return text_;
        storage = make_(context_);
        return storage;
    }

private:
    template <class Make>
    static std::u16string Call(const void* make) { return (*static_cast<const Make*>(make))(); }
    std::u16string_view text_;
    std::u16string (*make_)(const void*) = nullptr;
    const void* context_ = nullptr;
};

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
// objectName lets rules set by name match (empty: rules by name never match).
bool FaultHit(FaultOperation operation, const void* object = nullptr,
              const FaultObjectName& objectName = {});
// Calls counted so far for an operation (all objects).
int FaultCallCount(const std::string& operation);

}  // namespace standin
