#pragma once
// The host operations that fault rules can name (see standin/fault.h).
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// True when an operation of the stand-in asks FaultHit under this name
// (names are compared exactly).
bool IsFaultOperation(std::string_view name);
// Every such name.
std::vector<std::string_view> FaultOperations();
// Every such name, separated by ", ", for an error message.
std::string FaultOperationList();

}  // namespace standin
