#include "app/module_composition.h"

#include "host/editor.h"
#include "reactor/net_reactor_registration.h"
#include "ui/export_command.h"
#include "ui/import_command.h"

namespace {

// Every command of the module: added on load in this order, removed on unload.
constexpr CommandEntry kCommands[] = {
    {u"ivra_quenlow", u"_qlimport", u"qlimport", kCmdTransparent, &importCommand, nullptr, 0},
    {u"ivra_quenlow", u"_qlexport", u"qlexport", kCmdModal, &exportCommand, nullptr, 0},
};

}  // namespace

const ModuleComposition kHalvornComposition{kCommands, &RegisterNetReactorClass,
                                            &DeleteNetReactorClass};
