/*
 * Maps a record's section to a size kind and a pair of wanted dimensions, then leaves the search
 * to the ChosenSizes passed in.
 */
#include "parts/record_size.h"

#include "exchange/exchange_model.h"
#include "parts/chosen_sizes.h"

bool IsBoxStructure(const QlStruct& record) { return record.width != 0; }
bool IsCircularPipe(const QlPipe& record) { return record.shapeCode == 0; }
bool IsRectangularPipe(const QlPipe& record) { return record.shapeCode >= 9; }

std::optional<SizeChoice> ChooseStructureSize(const QlStruct& record, IPartsList* partsList,
                                              const PartCatalog& structCatalog,
                                              ChosenSizes& chosen) {
    // The order must match the kind's fields in SizeShapes. The cylinder row has one field, so a
    // round structure's second value, 0, is surplus.
    const double wanted[2] = {record.diameter, record.width};
    const SizeKind kind =
        IsBoxStructure(record) ? SizeKind::BoxStructure : SizeKind::CylindricalStructure;
    return chosen.Choose(structCatalog, kind, wanted, partsList);
}

std::optional<SizeChoice> ChoosePipeSize(const QlPipe& record, IPartsList* partsList,
                                         const PartCatalog& pipeCatalog, ChosenSizes& chosen) {
    // For a rectangular pipe the diameter serves as the width, matched with PIW, and height with
    // PIH.
    const double wanted[2] = {record.diameter, record.height};
    if (IsCircularPipe(record))
        return chosen.Choose(pipeCatalog, SizeKind::CircularPipe, wanted, partsList);
    if (IsRectangularPipe(record))
        return chosen.Choose(pipeCatalog, SizeKind::RectangularPipe, wanted, partsList);
    // Codes between 0 and 9, such as 5, end here without a search.
    return std::nullopt;
}
