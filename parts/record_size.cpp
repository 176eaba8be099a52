#include "parts/record_size.h"

#include <span>

#include "exchange/exchange_model.h"

namespace {

// A choice only when the host handed a size over, since nothing can be
// placed without one.
std::optional<SizeChoice> ChooseSize(const PartCatalog& catalog, SizeKind kind,
                                     std::span<const double> wanted, IPartsList* partsList) {
    std::optional<SizeChoice> choice = FindNearestSize(catalog, kind, wanted, partsList);
    if (choice && !choice->size) choice.reset();
    return choice;
}

}  // namespace

bool IsBoxStructure(const QlStruct& record) { return record.width != 0; }
bool IsCircularPipe(const QlPipe& record) { return record.shapeCode == 0; }
bool IsRectangularPipe(const QlPipe& record) { return record.shapeCode >= 9; }

std::optional<SizeChoice> ChooseStructureSize(const QlStruct& record, IPartsList* partsList,
                                              const PartCatalog& structCatalog) {
    const double wanted[2] = {record.diameter, record.width};
    const SizeKind kind =
        IsBoxStructure(record) ? SizeKind::BoxStructure : SizeKind::CylindricalStructure;
    return ChooseSize(structCatalog, kind, wanted, partsList);
}

std::optional<SizeChoice> ChoosePipeSize(const QlPipe& record, IPartsList* partsList,
                                         const PartCatalog& pipeCatalog) {
    const double wanted[2] = {record.diameter, record.height};
    if (IsCircularPipe(record))
        return ChooseSize(pipeCatalog, SizeKind::CircularPipe, wanted, partsList);
    if (IsRectangularPipe(record))
        return ChooseSize(pipeCatalog, SizeKind::RectangularPipe, wanted, partsList);
    return std::nullopt;
}
