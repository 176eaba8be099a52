#pragma once
// Fault injection: any host operation can be made to fail, by operation name,
// optionally only for one object and from the n-th call on. Host code asks
// FaultHit(name, object) at the start of each operation. Each rule counts
// the calls it matches (its operation, and its object or name) from the
// moment it is set; FaultCallCount counts every call of an operation.
#include <string>

namespace standin {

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
bool FaultHit(const char* operation, const void* object = nullptr,
              const std::u16string& objectName = std::u16string());
// Calls counted so far for an operation (all objects).
int FaultCallCount(const std::string& operation);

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
