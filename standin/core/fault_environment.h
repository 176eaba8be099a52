#pragma once
// Faults named in the environment variable TELVANE_FAULTS (the syntax of
// SetFaultsFromText). They are read once per process: by this call, or else
// at the first fault query, which reports a malformed text on standard error.
#include <string>

namespace standin {

// Reads TELVANE_FAULTS unless that happened already; false with the reason
// when the text is malformed (no rule of it is set).
bool LoadFaultsFromEnvironment(std::string* error);

}  // namespace standin
