// Applying the dialog's choices: the checks that need the session, then the
// target network, the styles, the parts list and the pipe-name prefix.
#include "network/network_importer.h"
#include "shell/message_ids.h"

std::optional<int> NetworkImporter::ValidateChoices(
    const ImportChoices& choices, const std::vector<std::u16string>& existingNetworkNames) {
    return ValidateImportChoices(choices, existingNetworkNames, [this](const std::u16string& name) {
        return session.SelectNetworkByName(name) != 0;
    });
}

std::optional<int> NetworkImporter::PrepareTarget(const ImportChoices& choices) {
    // The host may give a new network another name, and a rename may fail;
    // neither is detected here.
    if (choices.target == TargetNetwork::New)
        session.CreateNetwork(choices.newNetworkName);
    else if (RenamesNetwork(choices) && session.currentNetwork)
        session.currentNetwork->SetNetworkName(choices.renamedNetworkName);
    networkName = TargetNetworkName(choices);

    if (!choices.pipeStyle.empty()) session.SelectPipeStyle(choices.pipeStyle);
    if (!choices.structureStyle.empty()) session.SelectStructureStyle(choices.structureStyle);
    if (!choices.partsList.empty()) session.SelectPartsList(choices.partsList);
    if (!session.selectedPartsList) return kMsgNoPartsList;

    pipePrefix = choices.pipePrefix;
    if (!pipePrefix.empty()) pipePrefix += u' ';
    return std::nullopt;
}
