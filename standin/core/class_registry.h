#pragma once
// The runtime class registry beyond host/rx.h: the names registered, for
// listings and tests.
#include <string>
#include <vector>

namespace standin {

// Names of the registered classes in registration order.
std::vector<std::u16string> RegisteredClassNames();

}  // namespace standin
