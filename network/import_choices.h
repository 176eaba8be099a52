#pragma once
// What the user chose in the import dialog, as one value, and the checks of
// it that are reported before the choices are applied to the drawing.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text without white space (blank, tab, line and page breaks) at both
// ends, as the dialog trims the file's network name and pipe prefix.
std::u16string TrimmedBlanks(std::u16string_view text);

// Where the import goes: a network to create, or one of the drawing's.
enum class TargetNetwork { New, Existing };

struct ImportChoices {
    TargetNetwork target = TargetNetwork::New;
    std::u16string newNetworkName;       // the network to create
    std::u16string existingNetworkName;  // the chosen drawing network; empty when none
    bool rename = false;                 // whether the existing network is renamed
    std::u16string renamedNetworkName;   // its new name
    // Empty when nothing is chosen: the session's selection then stays.
    std::u16string pipeStyle;
    std::u16string structureStyle;
    std::u16string partsList;
    std::u16string pipePrefix;    // as typed
    std::u16string exchangeFile;  // the file the model was read from
    bool operator==(const ImportChoices&) const = default;
};

// Selects the named network in the session; false when it cannot.
using SelectNetwork = std::function<bool(const std::u16string& name)>;

// The message number of the first choice that cannot be used, or none. For a
// new network: its name is missing, or another drawing network has it. For an
// existing one: none is chosen, selectNetwork cannot select it, or, when it is
// renamed, the new name is missing or another drawing network has it. Names
// are compared exactly; selectNetwork is asked only for a chosen network.
std::optional<int> ValidateImportChoices(const ImportChoices& choices,
                                         const std::vector<std::u16string>& existingNetworkNames,
                                         const SelectNetwork& selectNetwork);

// Whether the choices give the existing network another name.
bool RenamesNetwork(const ImportChoices& choices);

// Name of the network the import goes to once the choices are applied.
const std::u16string& TargetNetworkName(const ImportChoices& choices);
