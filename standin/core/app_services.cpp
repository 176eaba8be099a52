// The host's application services and the editor's interpreter state.
#include "host/editor.h"
#include "host/rx.h"

namespace {

class HostServices final : public TvDbHostApplicationServices {
public:
    std::u16string HostMachineRegistryRoot() const override { return kProductKey; }
    std::u16string HostUserRegistryRoot() const override { return kProductKey; }

private:
    static constexpr const char16_t* kProductKey =
        u"Software\\Corvanta\\Telvane\\R23.0\\TELV-4001:409";
};

}  // namespace

TvDbHostApplicationServices* tvdbHostApplicationServices() {
    static HostServices* services = new HostServices;
    return services;
}

// The stand-in runs no interpreter functions.
int tvedGetFunCode() { return -1; }
