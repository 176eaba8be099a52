#pragma once
// The size search for one exchange record: which catalog shape and wanted
// dimensions a structure or pipe asks for, searched in a given parts list.
// Placement and the overview of what an import cannot do use the same rule.
#include <optional>

#include "host/civil.h"
#include "parts/size_selection.h"

class ChosenSizes;
class PartCatalog;
struct QlPipe;
struct QlStruct;

// Whether the structure is a box (a width is given) rather than round.
bool IsBoxStructure(const QlStruct& record);
// Shape code 0 is a circular section, 9 and above a rectangular one; the
// other codes have no section that a size could be searched for.
bool IsCircularPipe(const QlPipe& record);
bool IsRectangularPipe(const QlPipe& record);

// The size a box is given by (diameter, width) against SIW and SIL, a round
// structure by its diameter against SID. Empty when none can be chosen or
// the host cannot hand the chosen size over. A request chosen already is
// answered from chosen.
std::optional<SizeChoice> ChooseStructureSize(const QlStruct& record, IPartsList* partsList,
                                              const PartCatalog& structCatalog,
                                              ChosenSizes& chosen);
// The same for a pipe by its section; always empty for a shape code without
// a section.
std::optional<SizeChoice> ChoosePipeSize(const QlPipe& record, IPartsList* partsList,
                                         const PartCatalog& pipeCatalog, ChosenSizes& chosen);
