#include "parts/size_selection.h"

#include <algorithm>

#include "parts/civil_session.h"
#include "parts/part_catalog.h"

const std::array<SizeShape, 4> SizeShapes = {{
    {SizeKind::CircularPipe, u"SweptShape_Circular", {u"PID", nullptr}, 1},
    {SizeKind::RectangularPipe, u"SweptShape_Rectangular", {u"PIW", u"PIH"}, 2},
    {SizeKind::CylindricalStructure, u"BoundingShape_Cylinder", {u"SID", nullptr}, 1},
    {SizeKind::BoxStructure, u"BoundingShape_Box", {u"SIW", u"SIL"}, 2},
}};

const SizeShape* SizeShapeOf(SizeKind kind) {
    for (const SizeShape& row : SizeShapes)
        if (row.kind == kind) return &row;
    return nullptr;
}

namespace {

// Differences from this much below the wanted value up to it count as a fit.
constexpr double kFitTolerance = 0.000001;
// Score of an unreadable size chosen for want of a readable one; any
// readable size replaces it.
constexpr double kUnreadableScore = -1e15;

// A field value as a number; text and empty variants are not numbers.
bool NumberOf(const Variant& value, double* number) {
    if (value.type == VariantType::Double) {
        *number = value.real;
        return true;
    }
    if (value.type == VariantType::Int32) {
        *number = value.i32;
        return true;
    }
    return false;
}

bool FetchFamily(IPartsList* list, std::int32_t index, AutoRef<IPartFamily>& family) {
    if (!HostSucceeded(list->FamilyAt(Variant::Int(index), family.put()))) family.reset();
    return static_cast<bool>(family);
}

bool FetchSizes(IPartFamily* family, AutoRef<IPartSizeList>& sizes) {
    if (!HostSucceeded(family->FamilySizes(sizes.put()))) sizes.reset();
    return static_cast<bool>(sizes);
}

bool FetchSize(IPartSizeList* sizes, std::int32_t index, AutoRef<IPartSize>& size) {
    if (!HostSucceeded(sizes->SizeAt(Variant::Int(index), size.put()))) size.reset();
    return static_cast<bool>(size);
}

bool FetchData(IPartSize* size, AutoRef<IPartDataRecord>& data) {
    if (!HostSucceeded(size->SizeData(data.put()))) data.reset();
    return static_cast<bool>(data);
}

// The first family of the list with the part id, into family; its index,
// or -1 when there is none.
std::int32_t FindFamily(IPartsList* list, const std::u16string& partId,
                        AutoRef<IPartFamily>& family) {
    std::int32_t count = 0;
    if (!HostSucceeded(list->FamilyCount(&count))) count = 0;
    for (std::int32_t f = 0; f < count; ++f) {
        if (!FetchFamily(list, f, family)) continue;
        AutoString id;
        if (HostSucceeded(family->FamilyPartId(&id)) && SameHostName(id, partId)) return f;
    }
    family.reset();
    return -1;
}

// How a candidate's fields compare with the wanted values: the sum of the
// shortfalls (0 or negative) and of the excesses (0 or positive).
struct Misfit {
    bool readable = true;
    double under = 0;
    double over = 0;
};

Misfit MeasureMisfit(IPartDataRecord* data, const SizeShape& row, std::span<const double> wanted) {
    Misfit misfit;
    const auto fields = row.fields();
    for (std::size_t field = 0; field < fields.size(); ++field) {
        double value = 0;
        if (!ReadPartDataNumber(data, fields[field], &value)) return {false, 0, 0};
        const double d = value - wanted[field];
        if (d < -kFitTolerance) misfit.under += d;
        else if (d > 0) misfit.over += d;
    }
    return misfit;
}

// The best candidate so far, by family and size index.
struct Best {
    bool found = false;
    std::int32_t family = 0;
    std::int32_t size = 0;
    double score = kUnreadableScore;

    bool exact() const { return found && score == 0; }
};

// Applies the scoring rule to a candidate: a size at least as large in
// every field beats one that is short somewhere; among equals the one met
// first stays.
void Score(Best& best, std::int32_t family, std::int32_t size, const Misfit& m) {
    if (!m.readable) {
        if (!best.found) best = {true, family, size, best.score};
        return;
    }
    const double score = m.under < 0 ? m.under - m.over : m.over;
    bool better = false;
    if (!best.found) better = true;
    else if (m.under < 0) better = score > best.score;
    else better = best.score < 0 || m.over < best.score;
    if (better) best = {true, family, size, score};
}

// Scores every size of one family; stops at an exact fit.
void ScoreFamilySizes(IPartFamily* family, std::int32_t familyIndex, const SizeShape& row,
                      std::span<const double> wanted, Best& best) {
    AutoRef<IPartSizeList> sizes;
    if (!FetchSizes(family, sizes)) return;
    std::int32_t sizeCount = 0;
    if (!HostSucceeded(sizes->SizeCount(&sizeCount))) sizeCount = 0;
    for (std::int32_t s = 0; s < sizeCount && !best.exact(); ++s) {
        AutoRef<IPartSize> candidate;
        if (!FetchSize(sizes.get(), s, candidate)) continue;
        AutoRef<IPartDataRecord> data;
        if (!FetchData(candidate.get(), data)) continue;
        Score(best, familyIndex, s, MeasureMisfit(data.get(), row, wanted));
    }
}

// Searches the families that the catalog lists with the row's shape, in
// catalog order; stops at an exact fit.
Best SearchCatalogFamilies(const PartCatalog& catalog, const SizeShape& row,
                           std::span<const double> wanted, IPartsList* partsList) {
    Best best;
    const std::vector<std::u16string>& ids = catalog.PartIds();
    const std::vector<std::u16string>& shapes = catalog.PartShapes();
    const std::size_t entries = std::min(ids.size(), shapes.size());
    for (std::size_t i = 0; i < entries && !best.exact(); ++i) {
        if (shapes[i] != row.shape) continue;
        AutoRef<IPartFamily> family;
        const std::int32_t f = FindFamily(partsList, ids[i], family);
        if (f < 0) continue;
        ScoreFamilySizes(family.get(), f, row, wanted, best);
    }
    return best;
}

// Fetches the best candidate again into a choice with its score; what the
// host cannot hand over again stays empty (dimensions 0).
SizeChoice FetchChoice(IPartsList* partsList, const SizeShape& row, const Best& best) {
    SizeChoice choice{best.score, {}, {}, std::vector<double>(row.fieldCount, 0.0)};
    AutoRef<IPartFamily> family;
    if (!FetchFamily(partsList, best.family, family)) return choice;
    AutoString id;
    if (HostSucceeded(family->FamilyPartId(&id))) choice.partId = std::move(id);
    AutoRef<IPartSizeList> sizes;
    if (!FetchSizes(family.get(), sizes)) return choice;
    if (!FetchSize(sizes.get(), best.size, choice.size)) return choice;
    AutoRef<IPartDataRecord> data;
    if (!FetchData(choice.size.get(), data)) return choice;
    const auto fields = row.fields();
    for (std::size_t field = 0; field < fields.size(); ++field) {
        double value = 0;
        if (ReadPartDataNumber(data.get(), fields[field], &value)) choice.dimensions[field] = value;
    }
    return choice;
}

}  // namespace

bool ReadPartDataNumber(IPartDataRecord* record, const char16_t* name, double* value) {
    if (!record) return false;
    AutoRef<IPartDataField> field;
    if (!HostSucceeded(record->DataField(name, field.put())) || !field) return false;
    Variant v;
    if (!HostSucceeded(field->FieldValue(&v))) return false;
    double number = 0;
    if (!NumberOf(v, &number)) return false;
    *value = number;
    return true;
}

std::optional<SizeChoice> FindNearestSize(const PartCatalog& catalog, SizeKind kind,
                                          std::span<const double> wanted, IPartsList* partsList) {
    const SizeShape* row = SizeShapeOf(kind);
    if (!row || wanted.size() < row->fieldCount || !partsList) return std::nullopt;
    const Best best = SearchCatalogFamilies(catalog, *row, wanted, partsList);
    if (!best.found) return std::nullopt;
    return FetchChoice(partsList, *row, best);
}
