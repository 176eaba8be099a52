// Applying the dialog's choices: every check runs first, the ones that need
// the session included, so that nothing in the drawing changes while a
// choice can still be refused; then the target network is created or
// renamed and the network name and the pipe-name prefix are stored.
#include "network/network_importer.h"
#include "shell/message_ids.h"

std::optional<int> NetworkImporter::ValidateChoices(
    const ImportChoices& choices, const std::vector<std::u16string>& existingNetworkNames) {
    const std::optional<int> networkProblem = ValidateImportChoices(
        choices, existingNetworkNames,
        [this](const std::u16string& name) { return session.SelectNetworkByName(name) != 0; });
    if (networkProblem) return networkProblem;

    // Selecting styles and the parts list changes only the session.
    if (!choices.pipeStyle.empty()) session.SelectPipeStyle(choices.pipeStyle);
    if (!choices.structureStyle.empty()) session.SelectStructureStyle(choices.structureStyle);
    if (!choices.partsList.empty()) session.SelectPartsList(choices.partsList);
    if (!session.selectedPartsList) return kMsgNoPartsList;
    return std::nullopt;
}

std::optional<int> NetworkImporter::PrepareTarget(const ImportChoices& choices) {
    // Choices that were not validated change nothing either.
    if (!session.selectedPartsList) return kMsgNoPartsList;

    // The host may give a new network another name, and a rename may fail;
    // neither is detected here.
    if (choices.target == TargetNetwork::New)
        session.CreateNetwork(choices.newNetworkName);
    else if (RenamesNetwork(choices) && session.currentNetwork)
        session.currentNetwork->SetNetworkName(choices.renamedNetworkName);
    networkName = TargetNetworkName(choices);
    importRecord.exchangeFile = choices.exchangeFile;

    pipePrefix = choices.pipePrefix;
    if (!pipePrefix.empty()) pipePrefix += u' ';
    return std::nullopt;
}
