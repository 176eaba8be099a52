// Fault injection: rules by operation, optionally by object pointer or by
// object name, each with its first failing call and a failure budget.
#include "standin/fault.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "standin/console.h"
#include "standin/core/fault_environment.h"
#include "standin/core/fault_operations.h"

namespace standin {
namespace {

struct Rule {
    std::string operation;
    const void* object = nullptr;
    std::u16string objectName;
    bool byName = false;
    int fromCall = 1;
    int count = 0;  // 0: unlimited
    int calls = 0;  // matching calls since the rule was set
    int failures = 0;
};

struct FaultState {
    std::mutex mutex;
    std::vector<Rule> rules;
    std::map<std::string, int, std::less<>> perOperation;
    int paused = 0;  // FaultPause objects alive
};

FaultState& State() {
    static FaultState* state = new FaultState;
    return *state;
}

// Faults from TELVANE_FAULTS are read once, before the first rule is used.
bool LoadEnvironmentFaults(FaultState& s, std::string* error);

bool& EnvironmentRead() {
    static bool read = false;
    return read;
}

FaultState& Ready() {
    FaultState& s = State();
    if (!EnvironmentRead()) {
        std::string error;
        if (!LoadEnvironmentFaults(s, &error)) {
            std::string line = "telvane: TELVANE_FAULTS: " + error + "\n";
            std::fputs(line.c_str(), stderr);
        }
    }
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
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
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
    if (EnvironmentRead()) return true;
    EnvironmentRead() = true;
    const char* env = std::getenv("TELVANE_FAULTS");
    if (!env || !*env) return true;
    return ParseRules(env, &s.rules, error);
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
    s.rules.push_back(r);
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
    s.rules.push_back(r);
}

bool SetFaultsFromText(const std::string& text, std::string* error) {
    FaultState& s = Ready();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::string ignored;
    return ParseRules(text, &s.rules, error ? error : &ignored);
}

void ClearFaults() {
    FaultState& s = Ready();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.rules.clear();
    s.perOperation.clear();
}

bool FaultHit(const char* operation, const void* object, const std::u16string& objectName) {
    if (!operation) return false;
    FaultState& s = Ready();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.paused > 0) return false;
    std::string_view op(operation);
    auto counted = s.perOperation.find(op);
    if (counted == s.perOperation.end()) counted = s.perOperation.emplace(std::string(op), 0).first;
    ++counted->second;
    // Every matching rule counts the call; the first one due makes it fail.
    bool fail = false;
    for (Rule& r : s.rules) {
        if (r.operation != op) continue;
        if (r.byName && (objectName.empty() || r.objectName != objectName)) continue;
        if (!r.byName && r.object && r.object != object) continue;
        ++r.calls;
        if (fail || r.calls < r.fromCall) continue;
        if (r.count > 0 && r.failures >= r.count) continue;
        ++r.failures;
        fail = true;
    }
    return fail;
}

bool LoadFaultsFromEnvironment(std::string* error) {
    std::string ignored;
    return LoadEnvironmentFaults(State(), error ? error : &ignored);
}

FaultPause::FaultPause() {
    FaultState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.paused;
}

FaultPause::~FaultPause() {
    FaultState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    --s.paused;
}

int FaultCallCount(const std::string& operation) {
    FaultState& s = Ready();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.perOperation.find(operation);
    return it == s.perOperation.end() ? 0 : it->second;
}

}  // namespace standin
