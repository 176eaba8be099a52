#include "parts/size_selection.h"

#include <algorithm>
#include <vector>

#include "parts/civil_session.h"
#include "parts/part_catalog.h"

const std::array<const char16_t*, 6> PartDataFieldNames = {u"PID", u"PIW", u"PIH",
                                                           u"SID", u"SIW", u"SIL"};
const std::array<int, 5> SizeFieldRanges = {0, 1, 3, 4, 6};

namespace {

// Differences from this much below the wanted value up to it count as a fit.
constexpr double kFitTolerance = 0.000001;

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

// Reads one named dimension of a size's part data.
bool ReadField(IPartDataRecord* record, const char16_t* name, double* value) {
    AutoRef<IPartDataField> field;
    if (!HostSucceeded(record->DataField(name, field.put())) || !field) return false;
    Variant v;
    if (!HostSucceeded(field->FieldValue(&v))) return false;
    return NumberOf(v, value);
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

struct Best {
    bool found = false;
    std::int32_t family = 0;
    std::int32_t size = 0;
    double score = -kNoSizeScore;
};

// Applies the scoring rule to a candidate. readable false: its fields could
// not all be read (undersize and oversize are then meaningless).
void Score(Best& best, std::int32_t family, std::int32_t size, bool readable, double under,
           double over) {
    if (!readable) {
        if (!best.found) best = {true, family, size, best.score};
        return;
    }
    double score = under < 0 ? under - over : over;
    bool better = false;
    if (!best.found)
        better = true;
    else if (under < 0)
        better = score > best.score;
    else
        better = best.score < 0 || over < best.score;
    if (better) best = {true, family, size, score};
}

}  // namespace

double FindNearestSize(const PartCatalog& catalog, const std::u16string& shape, SizeKind kind,
                       std::span<double> values, IPartsList* partsList, std::u16string& partId,
                       AutoRef<IPartSize>& size) {
    const int k = static_cast<int>(kind);
    if (k < 1 || k > 4) return kNoSizeScore;
    const int first = SizeFieldRanges[k - 1];
    const int n = SizeFieldRanges[k] - first;
    if (values.size() < static_cast<std::size_t>(n)) return kNoSizeScore;

    size.reset();
    const std::vector<double> wanted(values.begin(), values.begin() + n);
    Best best;

    const std::vector<std::u16string>& ids = catalog.PartIds();
    const std::vector<std::u16string>& shapes = catalog.PartShapes();
    const std::size_t entries = std::min(ids.size(), shapes.size());
    for (std::size_t i = 0; partsList && i < entries; ++i) {
        if (shapes[i] != shape) continue;
        AutoRef<IPartFamily> family;
        const std::int32_t f = FindFamily(partsList, ids[i], family);
        if (f < 0) continue;
        AutoRef<IPartSizeList> sizes;
        if (!FetchSizes(family.get(), sizes)) continue;
        std::int32_t sizeCount = 0;
        if (!HostSucceeded(sizes->SizeCount(&sizeCount))) sizeCount = 0;
        for (std::int32_t s = 0; s < sizeCount; ++s) {
            AutoRef<IPartSize> candidate;
            if (!FetchSize(sizes.get(), s, candidate)) continue;
            AutoRef<IPartDataRecord> data;
            if (!FetchData(candidate.get(), data)) continue;
            bool readable = true;
            double under = 0;
            double over = 0;
            for (int field = 0; field < n; ++field) {
                double value = 0;
                if (!ReadField(data.get(), PartDataFieldNames[first + field], &value)) {
                    readable = false;
                    break;
                }
                double d = value - wanted[field];
                if (d < -kFitTolerance)
                    under += d;
                else if (d > 0)
                    over += d;
            }
            Score(best, f, s, readable, under, over);
            if (best.found && best.score == 0) break;
        }
        if (best.found && best.score == 0) break;
    }

    std::fill(values.begin(), values.begin() + n, 0.0);
    if (!best.found) return kNoSizeScore;

    AutoRef<IPartFamily> family;
    if (!FetchFamily(partsList, best.family, family)) return best.score;
    AutoString id;
    if (HostSucceeded(family->FamilyPartId(&id))) partId = std::move(id);
    AutoRef<IPartSizeList> sizes;
    if (!FetchSizes(family.get(), sizes)) return best.score;
    if (!FetchSize(sizes.get(), best.size, size)) return best.score;
    AutoRef<IPartDataRecord> data;
    if (!FetchData(size.get(), data)) return best.score;
    for (int field = 0; field < n; ++field) {
        double value = 0;
        if (ReadField(data.get(), PartDataFieldNames[first + field], &value)) values[field] = value;
    }
    return best.score;
}
