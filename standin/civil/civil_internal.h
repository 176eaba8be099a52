#pragma once
// Helpers shared by the civil document's sources: points, indexes, the
// rules for part sizes and names.
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "standin/civil/civil_document.h"

namespace standin::civil {

// A point handed out by the host: a snapshot of three coordinates. It
// carries the name of the pipe or structure it came from, so that a fault
// set by name ("PointX@MH1") reaches the points of that object only.
class PointObject final : public CountedObject<IPoint> {
public:
    PointObject(const TvGePoint3d& p, std::u16string ownerName)
        : p_(p), ownerName_(std::move(ownerName)) {}
    HostStatus PointX(double* value) override;
    HostStatus PointY(double* value) override;
    HostStatus PointZ(double* value) override;
    std::u16string faultName() const override { return ownerName_; }
    // Takes another snapshot (only while nobody else holds the point).
    void retake(const TvGePoint3d& p, const std::u16string& ownerName) {
        p_ = p;
        ownerName_ = ownerName;
    }

private:
    TvGePoint3d p_;
    std::u16string ownerName_;
};

// Hands a point of the named object to an out-argument. The object keeps
// its last point in `kept` and hands out that one again when nobody else
// holds it, so that reading a point allocates nothing; a point still held
// elsewhere keeps its snapshot and a new one is made.
HostStatus GivePoint(AutoRef<IPoint>& kept, const TvGePoint3d& p, const std::u16string& ownerName,
                     IPoint** out);

bool IsFinite(const TvGePoint3d& p);
// A variant holding an array of three finite doubles.
bool PointFromVariant(const Variant& v, TvGePoint3d* p);
// A variant holding a 32-bit integer in 0..count-1.
bool IndexFromVariant(const Variant& v, std::size_t count, std::size_t* index);

// The items' raw pointers, in order.
template <class T>
std::vector<T*> Pointers(const std::vector<AutoRef<T>>& items) {
    std::vector<T*> r;
    r.reserve(items.size());
    for (const auto& item : items) r.push_back(item.get());
    return r;
}

// The first item whose key (its name, part id, ...) is `value`, or null.
template <class T>
T* FindItem(const std::vector<AutoRef<T>>& items, const std::u16string& (T::*key)() const,
            const std::u16string& value) {
    for (const auto& item : items)
        if ((item.get()->*key)() == value) return item.get();
    return nullptr;
}

// Why a size cannot be added to a family (empty when it can).
std::string SizeDataProblem(PartDomain domain, const std::u16string& shape,
                            const std::u16string& partId, const PartData& data);
// Why a family cannot be of that domain and shape (empty when it can).
std::string FamilyProblem(PartDomain domain, const std::u16string& shape);

// Default depth of a new structure of the size (metres).
double DefaultStructureDepth(const PartSize& size);

// The parts lists, styles and style defaults of a document as the civil
// section of the drawing file holds them (without the networks), and
// loading such a value into an empty document (false with the element and
// the reason).
nlohmann::json SaveCivilCatalog(const CivilDocument& doc);
bool LoadCivilCatalog(const nlohmann::json& value, CivilDocument* doc, std::string* error);

// "Base - (n)" with the least n >= 1 for which taken(name) is false.
template <class Taken>
std::u16string NumberedName(const std::u16string& base, const std::u16string& separator,
                            Taken taken) {
    for (unsigned n = 1;; ++n) {
        std::u16string candidate = base + separator + u"(";
        std::string digits = std::to_string(n);
        candidate.append(digits.begin(), digits.end());
        candidate += u")";
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace standin::civil
