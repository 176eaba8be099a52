// Fault injection: rules by operation, optionally by object pointer or by
// object name, each with its first failing call and a failure budget.
#include "standin/fault.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string_view>
#include <vector>

#include "standin/console.h"
#include "standin/core/fault_environment.h"
#include "standin/core/fault_operations.h"

namespace standin {

namespace fault_detail {
Counter counters[kSlots];
std::atomic<int> paused{0};
}  // namespace fault_detail

namespace {

constexpr std::size_t kSlots = fault_detail::kSlots;
using fault_detail::counters;

// The name of the operation that has a slot of the table: published (name
// stored last) once, under the lock, and never changed after that, so that
// fault queries read it without the lock. A slot is taken at an operation's
// first call, not when a rule names it; when the table is full, further
// operations go uncounted and are checked against the rules on every call.
struct SlotName {
    std::atomic<const char*> name{nullptr};
    std::size_t length = 0;
    std::uint32_t hash = 0;
};

struct Rule {
    std::string operation;
    const void* object = nullptr;
    std::u16string objectName;
    bool byName = false;
    int fromCall = 1;
    int count = 0;  // 0: unlimited
    int calls = 0;  // matching calls since the rule was set
    int failures = 0;
    std::uint32_t hash = 0;  // of operation, set when the rule is added
};

struct FaultState {
    std::mutex mutex;
    std::vector<Rule> rules;
    std::atomic<int> ruleCount{0};
    std::atomic<bool> environmentRead{false};
    std::array<SlotName, kSlots> slotNames;
    std::deque<std::string> operationNames;  // the slots' names
};

FaultState& State() {
    static FaultState* state = new FaultState;
    return *state;
}

bool SameOperation(const Rule& r, FaultOperation op) {
    return r.hash == op.hash() && r.operation == op.name();
}

// The slot of an operation, or kSlots when it has none.
std::size_t FindSlot(FaultState& s, FaultOperation op) {
    std::size_t slot = op.hash() % kSlots;
    for (std::size_t probe = 0; probe < kSlots; ++probe) {
        SlotName& n = s.slotNames[slot];
        const char* name = n.name.load(std::memory_order_acquire);
        if (!name) return kSlots;
        if (n.hash == op.hash() && std::string_view(name, n.length) == op.name()) return slot;
        slot = (slot + 1) % kSlots;
    }
    return kSlots;
}

// Whether FaultHit looks for the literal operation in the slot.
bool NearSlot(std::size_t slot, FaultOperation op) {
    return op.literal() && (slot + kSlots - op.hash() % kSlots) % kSlots < fault_detail::kNearSlots;
}

// The slot of an operation, taken when missing (with the lock held);
// kSlots when the table is full. A literal in a near slot is noted there
// for FaultHit's own check.
std::size_t EnterSlot(FaultState& s, FaultOperation op) {
    std::size_t slot = FindSlot(s, op);
    for (std::size_t probe = 0; slot == kSlots && probe < kSlots; ++probe) {
        std::size_t at = (op.hash() + probe) % kSlots;
        SlotName& n = s.slotNames[at];
        if (n.name.load(std::memory_order_relaxed)) continue;
        int rules = 0;
        for (const Rule& r : s.rules) rules += SameOperation(r, op) ? 1 : 0;
        counters[at].rules.store(rules, std::memory_order_relaxed);
        const std::string& kept = s.operationNames.emplace_back(op.name());
        n.length = kept.size();
        n.hash = op.hash();
        n.name.store(kept.c_str(), std::memory_order_release);
        slot = at;
    }
    if (slot != kSlots && NearSlot(slot, op) &&
        !counters[slot].literal.load(std::memory_order_relaxed))
        counters[slot].literal.store(op.name().data(), std::memory_order_relaxed);
    return slot;
}

// Adds a rule (with the lock held).
void AddRule(FaultState& s, Rule rule) {
    FaultOperation op = FaultOperation::Named(rule.operation);
    rule.hash = op.hash();
    std::size_t slot = FindSlot(s, op);
    if (slot != kSlots) counters[slot].rules.fetch_add(1, std::memory_order_release);
    s.rules.push_back(std::move(rule));
    s.ruleCount.fetch_add(1, std::memory_order_release);
}

// Faults from TELVANE_FAULTS are read once, before the first rule is used.
bool LoadEnvironmentFaults(FaultState& s, std::string* error);

// Reads TELVANE_FAULTS at the first fault query and reports a malformed text.
void ReadEnvironmentAtFirstUse(FaultState& s) {
    std::string error;
    if (!LoadEnvironmentFaults(s, &error)) {
        std::string line = "telvane: TELVANE_FAULTS: " + error + "\n";
        ConsoleError(line);
    }
}

FaultState& Ready() {
    FaultState& s = State();
    if (!s.environmentRead.load(std::memory_order_acquire)) [[unlikely]]
        ReadEnvironmentAtFirstUse(s);
    return s;
}

std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Splits a trailing "<mark><digits>" off text; false when the mark is there
// but the digits are not a positive number.
bool TakeNumber(std::string& text, char mark, int* value, bool* present) {
    *present = false;
    std::size_t at = text.rfind(mark);
    if (at == std::string::npos) return true;
    std::string digits = text.substr(at + 1);
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *value = std::atoi(digits.c_str());
    *present = true;
    text.erase(at);
    return *value > 0;
}

bool ParseRule(const std::string& item, Rule* rule, std::string* error) {
    std::string text = item;
    bool present = false;
    int count = 0;
    int from = 1;
    if (!TakeNumber(text, '*', &count, &present)) {
        *error = "fault '" + item + "': the count after '*' must be a positive number";
        return false;
    }
    if (!TakeNumber(text, '#', &from, &present)) {
        *error = "fault '" + item + "': the call number after '#' must be a positive number";
        return false;
    }
    Rule r;
    r.fromCall = from;
    r.count = count;
    std::size_t at = text.find('@');
    r.operation = Trim(text.substr(0, at));
    if (at != std::string::npos) {
        std::string name = text.substr(at + 1);
        if (name.empty()) {
            *error = "fault '" + item + "': empty object name after '@'";
            return false;
        }
        r.byName = true;
        r.objectName = FromUtf8(name);
    }
    if (r.operation.empty()) {
        *error = "fault '" + item + "': no operation name";
        return false;
    }
    // A misspelt name would make a rule that never fires.
    if (!IsFaultOperation(r.operation)) {
        *error = "fault '" + item + "': no host operation is named '" + r.operation +
                 "'; the operations are: " + FaultOperationList();
        return false;
    }
    *rule = r;
    return true;
}

bool ParseRules(const std::string& text, std::vector<Rule>* rules, std::string* error) {
    std::vector<Rule> parsed;
    std::string item;
    auto flush = [&]() {
        std::string t = Trim(item);
        item.clear();
        if (t.empty()) return true;
        Rule r;
        if (!ParseRule(t, &r, error)) return false;
        parsed.push_back(r);
        return true;
    };
    for (char c : text) {
        if (c == ',' || c == '\n') {
            if (!flush()) return false;
        } else {
            item += c;
        }
    }
    if (!flush()) return false;
    rules->insert(rules->end(), parsed.begin(), parsed.end());
    return true;
}

bool LoadEnvironmentFaults(FaultState& s, std::string* error) {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.environmentRead.load(std::memory_order_relaxed)) return true;
    s.environmentRead.store(true, std::memory_order_release);
    const char* env = std::getenv("TELVANE_FAULTS");
    if (!env || !*env) return true;
    std::vector<Rule> parsed;
    if (!ParseRules(env, &parsed, error)) return false;
    for (Rule& r : parsed) AddRule(s, std::move(r));
    return true;
}

// Whether the rules make this call fail (with the lock held). Every
// matching rule counts the call; the first one due makes it fail.
bool MatchRulesLocked(FaultState& s, FaultOperation op, const void* object,
                      const FaultObjectName& objectName) {
    std::u16string made;
    std::u16string_view name;
    bool named = false;
    bool fail = false;
    for (Rule& r : s.rules) {
        if (!SameOperation(r, op)) continue;
        if (r.byName) {
            if (!named) name = objectName.get(made);
            named = true;
            if (name.empty() || r.objectName != name) continue;
        }
        if (!r.byName && r.object && r.object != object) continue;
        ++r.calls;
        if (fail || r.calls < r.fromCall) continue;
        if (r.count > 0 && r.failures >= r.count) continue;
        ++r.failures;
        fail = true;
    }
    return fail;
}

}  // namespace

void SetFault(const std::string& operation, const void* object, int fromCall, int count) {
    FaultState& s = Ready();
    std::lock_guard<std::mutex> lock(s.mutex);
    Rule r;
    r.operation = operation;
    r.object = object;
    r.fromCall = fromCall < 1 ? 1 : fromCall;
    r.count = count < 0 ? 0 : count;
    AddRule(s, std::move(r));
}

void SetFaultForName(const std::string& operation, const std::u16string& objectName, int fromCall,
                     int count) {
    FaultState& s = Ready();
    std::lock_guard<std::mutex> lock(s.mutex);
    Rule r;
    r.operation = operation;
    r.byName = true;
    r.objectName = objectName;
    r.fromCall = fromCall < 1 ? 1 : fromCall;
    r.count = count < 0 ? 0 : count;
    AddRule(s, std::move(r));
}

bool SetFaultsFromText(const std::string& text, std::string* error) {
    FaultState& s = Ready();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::string ignored;
    std::vector<Rule> parsed;
    if (!ParseRules(text, &parsed, error ? error : &ignored)) return false;
    for (Rule& r : parsed) AddRule(s, std::move(r));
    return true;
}

void ClearFaults() {
    FaultState& s = Ready();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.rules.clear();
    s.ruleCount.store(0, std::memory_order_release);
    for (fault_detail::Counter& c : counters) {
        c.calls.store(0, std::memory_order_relaxed);
        c.rules.store(0, std::memory_order_release);
    }
}

namespace fault_detail {

bool MatchRules(FaultOperation operation, const void* object, const FaultObjectName& objectName) {
    FaultState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return MatchRulesLocked(s, operation, object, objectName);
}

bool CountAndMatch(FaultOperation operation, const void* object,
                   const FaultObjectName& objectName) {
    FaultState& s = Ready();
    std::size_t slot = FindSlot(s, operation);
    // A literal in a near slot that is not noted yet (another literal of the
    // same text may be) is entered to be noted.
    if (slot == kSlots ||
        (NearSlot(slot, operation) && !counters[slot].literal.load(std::memory_order_relaxed))) {
        std::lock_guard<std::mutex> lock(s.mutex);
        slot = EnterSlot(s, operation);
    }
    if (slot != kSlots) {
        counters[slot].calls.fetch_add(1, std::memory_order_relaxed);
        if (counters[slot].rules.load(std::memory_order_acquire) == 0) return false;
    } else if (s.ruleCount.load(std::memory_order_acquire) == 0) {
        return false;
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    return MatchRulesLocked(s, operation, object, objectName);
}

}  // namespace fault_detail

bool LoadFaultsFromEnvironment(std::string* error) {
    std::string ignored;
    return LoadEnvironmentFaults(State(), error ? error : &ignored);
}

FaultPause::FaultPause() { fault_detail::paused.fetch_add(1, std::memory_order_acq_rel); }

FaultPause::~FaultPause() { fault_detail::paused.fetch_sub(1, std::memory_order_acq_rel); }

int FaultCallCount(const std::string& operation) {
    FaultState& s = Ready();
    std::size_t slot = FindSlot(s, FaultOperation::Named(operation));
    return slot == kSlots ? 0 : counters[slot].calls.load(std::memory_order_relaxed);
}

std::int64_t FaultTotalCallCount() {
    std::int64_t total = 0;
    for (const fault_detail::Counter& c : counters)
        total += c.calls.load(std::memory_order_relaxed);
    return total;
}

}  // namespace standin
