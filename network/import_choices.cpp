/*
 * Checks the dialog's choices against the drawing's network names and answers which name the
 * import ends up with. ValidateImportChoices branches on the target, and each branch returns at
 * its first failure as a message number. An existing network is selected in the session along the
 * way, so validating it is not free of side effects. RenamesNetwork decides both whether a new
 * name must be unique and whether there is a rename at all.
 */
#include "network/import_choices.h"

#include <algorithm>

#include "shell/message_ids.h"

namespace {

bool Contains(const std::vector<std::u16string>& names, const std::u16string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<int> ValidateNewNetwork(const ImportChoices& choices,
                                      const std::vector<std::u16string>& existingNetworkNames) {
    // Tested before the search, so a missing name is reported as missing and not as taken.
    if (choices.newNetworkName.empty()) return kMsgNameEmpty;
    if (Contains(existingNetworkNames, choices.newNetworkName)) return kMsgNameTaken;
    return std::nullopt;
}

// Renaming a network to its own name is no rename and needs no check of
// the name against the others.
std::optional<int> ValidateRename(const ImportChoices& choices,
                                  const std::vector<std::u16string>& existingNetworkNames) {
    if (choices.renamedNetworkName.empty()) return kMsgNameEmpty;
    // Without RenamesNetwork, keeping "A" as "A" would find the network's own name in the list and
    // be refused as taken.
    if (RenamesNetwork(choices) && Contains(existingNetworkNames, choices.renamedNetworkName))
        return kMsgNameTaken;
    return std::nullopt;
}

std::optional<int> ValidateExistingNetwork(const ImportChoices& choices,
                                           const std::vector<std::u16string>& existingNetworkNames,
                                           const SelectNetwork& selectNetwork) {
    if (choices.existingNetworkName.empty()) return kMsgNameEmpty;
    // The selection made here is not undone when the rename check below fails.
    if (!selectNetwork(choices.existingNetworkName)) return kMsgNetworkNotFound;
    if (choices.rename) return ValidateRename(choices, existingNetworkNames);
    return std::nullopt;
}

}  // namespace

std::optional<int> ValidateImportChoices(const ImportChoices& choices,
                                         const std::vector<std::u16string>& existingNetworkNames,
                                         const SelectNetwork& selectNetwork) {
    if (choices.target == TargetNetwork::New)
        return ValidateNewNetwork(choices, existingNetworkNames);
    return ValidateExistingNetwork(choices, existingNetworkNames, selectNetwork);
}

bool RenamesNetwork(const ImportChoices& choices) {
    return choices.target == TargetNetwork::Existing && choices.rename &&
           choices.renamedNetworkName != choices.existingNetworkName;
}

// Returns a reference into choices, which must outlive its use.
const std::u16string& TargetNetworkName(const ImportChoices& choices) {
    if (choices.target == TargetNetwork::New) return choices.newNetworkName;
    return choices.rename ? choices.renamedNetworkName : choices.existingNetworkName;
}

std::u16string TrimmedBlanks(std::u16string_view text) {
    auto blank = [](char16_t c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
    };
    // For " a b " end stops at 4 and begin at 1, which gives "a b". For blanks alone end reaches
    // 0, the second loop does not run and the result is empty.
    std::size_t end = text.size();
    while (end > 0 && blank(text[end - 1])) --end;
    std::size_t begin = 0;
    while (begin < end && blank(text[begin])) ++begin;
    return std::u16string(text.substr(begin, end - begin));
}
