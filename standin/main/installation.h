#pragma once
// Where telvane's own installation lies: found from the program's own file
// (/proc/self/exe), so that telvane runs the same from any directory. In the
// build tree the program, the module and the registry lie side by side; an
// installed telvane is PREFIX/bin/telvane with the module in
// PREFIX/lib/halvorn and the registry and examples in PREFIX/share/halvorn.
#include <string>

namespace standin {

// The default module: the first of the installation's module files that
// exists, else the build tree's name for it (so that the error names it).
std::string InstalledModule();
// The installation's registry file; empty when there is none.
std::string InstalledRegistry();

}  // namespace standin
