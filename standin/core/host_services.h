#pragma once
// Internal: the host's own service objects that the system registry holds.
#include "host/rx.h"

namespace standin {

TvRxDynamicLinker* HostDynamicLinker();
TvEdCommandStack* HostCommandStack();

}  // namespace standin
