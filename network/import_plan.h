#pragma once
// The plan of an import: for the exchange model and the choices on screen,
// what OK will do with every item of the file. The dialog shows its overview
// and makes it anew whenever a choice changes; the run carries it out.
#include <optional>
#include <string>
#include <vector>

#include "exchange/exchange_model.h"
#include "network/import_choices.h"
#include "network/import_record.h"
#include "parts/civil_session.h"
#include "parts/finding.h"
#include "parts/part_catalog.h"
#include "parts/usage_tally.h"

// How a file item was matched with the drawing. A match by position looks
// in every network (the same place is the same item); a match by name looks
// only in the target network, so an import into a new network matches no
// name.
enum class MatchedBy {
    None,          // the import creates the item
    Position,      // a structure at its plan point; a pipe joining its two structures
    PrefixedName,  // a pipe of the target network named as the import names it
    Name,          // an item of the target network with the file's own name
};

// What OK does with one item.
enum class PlannedAction {
    Create,
    Update,       // the drawing item matched; the run may find nothing to change
    NotImported,  // no size can be chosen for it, or a pipe lacks an end structure
};

template <class Item, class Record>
struct PlannedItem {
    const Record* record = nullptr;  // in the model the plan was made from
    MatchedBy matchedBy = MatchedBy::None;
    AutoRef<Item> item;          // the drawing item matched; null when none
    std::u16string network;      // the network of the item matched; empty when none
    std::u16string drawingName;  // the matched item's name now; empty when none or unreadable
    std::u16string name;         // the name the item will have
    PlannedAction action = PlannedAction::Create;
    // The inner dimensions (mm) of the size chosen from the chosen parts
    // list, and those the file wants; empty when no size fits.
    std::vector<double> chosenSize;
    std::vector<double> wantedSize;
    // The index of the earlier item of the plan that this record is merged
    // into (a record of the file clashing with an earlier one, see
    // record_clashes.h): the run places it as that item. None when it is
    // an item of its own.
    std::optional<std::size_t> mergedInto;
};

using PlannedStructure = PlannedItem<IStructure, QlStruct>;
using PlannedPipe = PlannedItem<IPipe, QlPipe>;

struct ImportPlan {
    ImportChoices choices;
    // The network the import goes to and the prefix with its trailing blank
    // (empty when none), as the choices give them.
    std::u16string target;
    std::u16string prefix;
    // Whether the target exists in the drawing now (an existing network
    // chosen), so that its items can be listed.
    bool targetExists = false;
    std::vector<PlannedStructure> structures;  // model order
    std::vector<PlannedPipe> pipes;            // model order
    // The records of the file that the import merges into earlier ones.
    std::vector<QlClash> clashes;
    // The overview lines as data, in the order shown.
    std::vector<Finding> overview;
    // Items of the target that no file item matches: they stay as they are.
    std::vector<DrawingItem> notInFile;
    // The message number of why OK cannot act on this plan, with its one
    // text argument; none when it can.
    std::optional<int> refusal;
    std::u16string refusalArgument;
};

// The catalogs an import chooses its families from.
struct ImportCatalogs {
    const PartCatalog& pipes;
    const PartCatalog& structures;
};

// Counts, over every network, the networks and styles of the items the
// file's items stand on (matches by position), for the dialog's proposal.
// Changes nothing.
UsageTally TallyDrawingUsage(CivilSession& session, const ExchangeModel& model);

// Whether making a plan shows a progress meter: the first plan of a file
// does; one made anew for a changed choice takes a moment and does not.
enum class PlanProgress { Hidden, Shown };

// The plan for the model and the choices. Selects the chosen parts list and
// styles in the session; changes nothing in the drawing.
ImportPlan MakeImportPlan(CivilSession& session, const ExchangeModel& model,
                          const ImportCatalogs& catalogs, const ImportChoices& choices,
                          const std::vector<std::u16string>& networkNames,
                          PlanProgress progress = PlanProgress::Hidden);

// The overview lines of the plan, in order.
std::vector<std::u16string> OverviewLines(const ImportPlan& plan);
