// Points, indexes and the part rules shared by the civil document.
#include <algorithm>
#include <cmath>

#include "standin/civil/civil_internal.h"

namespace standin::civil {

HostStatus PointObject::PointX(double* value) {
    // The fault rule is asked before the pointer is checked, so a faulted read answers kHostFail
    // even when value is null. Both failures leave *value untouched; PointY and PointZ keep the
    // same order.
    if (faulted("PointX")) return kHostFail;
    if (!value) return kHostInvalidArg;
    *value = p_.x;
    return kHostOk;
}

HostStatus PointObject::PointY(double* value) {
    if (faulted("PointY")) return kHostFail;
    if (!value) return kHostInvalidArg;
    *value = p_.y;
    return kHostOk;
}

HostStatus PointObject::PointZ(double* value) {
    if (faulted("PointZ")) return kHostFail;
    if (!value) return kHostInvalidArg;
    *value = p_.z;
    return kHostOk;
}

HostStatus GivePoint(AutoRef<IPoint>& kept, const TvGePoint3d& p, const std::u16string& ownerName,
                     IPoint** out) {
    if (!out) return kHostInvalidArg;
    // Only points made here are kept.
    auto* point = static_cast<PointObject*>(kept.get());
    // A count of 1 means that `kept` holds the only reference, so overwriting the coordinates
    // cannot change a snapshot that a caller still has.
    if (point && point->referenceCount() == 1) {
        point->retake(p, ownerName);
    } else {
        AutoRef<PointObject> made = MakeObject<PointObject>(p, ownerName);
        point = made.get();
        // `kept` must share the new point before `made` goes out of scope, or the raw pointer
        // given out below would dangle.
        kept = AutoRef<IPoint>::Share(point);
    }
    return Give(point, out);
}

bool IsFinite(const TvGePoint3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool PointFromVariant(const Variant& v, TvGePoint3d* p) {
    if (v.type != VariantType::PointArray) return false;
    TvGePoint3d q{v.point[0], v.point[1], v.point[2]};
    // The check runs on a local copy, so *p keeps its old value when a coordinate is NaN or
    // infinite.
    if (!IsFinite(q)) return false;
    *p = q;
    return true;
}

// With a count of 3 the values 0 to 2 pass, while 3 and -1 are refused; a count of 0 refuses every
// index. *index is written only on success.
bool IndexFromVariant(const Variant& v, std::size_t count, std::size_t* index) {
    if (v.type != VariantType::Int32 || v.i32 < 0) return false;
    auto i = static_cast<std::size_t>(v.i32);
    if (i >= count) return false;
    *index = i;
    return true;
}

namespace {

bool IsPipeShape(const std::u16string& shape) {
    return shape == kShapeCircularPipe || shape == kShapeRectangularPipe;
}

bool IsStructureShape(const std::u16string& shape) {
    return shape == kShapeCylinderStructure || shape == kShapeBoxStructure;
}

// Text for error messages only: each UTF-16 unit outside ASCII becomes one '?', so a surrogate
// pair gives two.
std::string Narrow(const std::u16string& s) {
    std::string r;
    for (char16_t c : s) r += (c < 0x80) ? static_cast<char>(c) : '?';
    return r;
}

}  // namespace

// Only a known shape of the opposite domain is refused. A shape in neither list passes for both
// domains, and SizeDataProblem then requires no dimensions of it.
std::string FamilyProblem(PartDomain domain, const std::u16string& shape) {
    if (domain == PartDomain::Pipe && IsStructureShape(shape))
        return "a pipe family cannot have the structure shape \"" + Narrow(shape) + "\"";
    if (domain == PartDomain::Structure && IsPipeShape(shape))
        return "a structure family cannot have the pipe shape \"" + Narrow(shape) + "\"";
    return {};
}

std::string SizeDataProblem(PartDomain domain, const std::u16string& shape,
                            const std::u16string& partId, const PartData& data) {
    for (const auto& [field, value] : data) {
        if (field.empty()) return "a part data field has an empty name";
        // Later checks rely on this one: NaN < 0 is false, so a NaN wall thickness would otherwise
        // pass the range test below.
        if (const double* d = std::get_if<double>(&value); d && !std::isfinite(*d))
            return "field \"" + Narrow(field) + "\" is not a finite number";
    }
    // The part id may be left out, but when present it must be text equal to partId; a number is
    // refused.
    if (auto it = data.find(kFieldPartId); it != data.end()) {
        const auto* text = std::get_if<std::u16string>(&it->second);
        if (!text || *text != partId) return "field \"PrtID\" must be the family's part id";
    }
    std::vector<const char16_t*> required;
    if (shape == kShapeCircularPipe) required = {kFieldPipeInnerDiameter};
    if (shape == kShapeRectangularPipe) required = {kFieldPipeInnerWidth, kFieldPipeInnerHeight};
    if (shape == kShapeCylinderStructure) required = {kFieldStructureInnerDiameter};
    if (shape == kShapeBoxStructure)
        required = {kFieldStructureInnerWidth, kFieldStructureInnerLength};
    for (const char16_t* field : required) {
        auto it = data.find(field);
        const double* d = it == data.end() ? nullptr : std::get_if<double>(&it->second);
        // A missing field, a text value, zero and a negative number all end here with the same
        // message.
        if (!d || !(*d > 0))
            return "field \"" + Narrow(field) + "\" must be a positive number for the shape \"" +
                   Narrow(shape) + "\"";
    }
    // Gives no value both for an absent field and for one holding text, so the loop below looks
    // the field up itself to tell an optional field left out from one of the wrong type.
    auto numberOf = [&](const char16_t* field) -> std::optional<double> {
        auto it = data.find(field);
        if (it == data.end()) return std::nullopt;
        if (const double* d = std::get_if<double>(&it->second)) return *d;
        return std::nullopt;
    };
    for (const char16_t* field : {kFieldMinDepth, kFieldMaxDepth, kFieldWallThickness}) {
        auto it = data.find(field);
        if (it == data.end()) continue;
        auto d = numberOf(field);
        if (!d || *d < 0) return "field \"" + Narrow(field) + "\" must be a number of at least 0";
    }
    // This tests whether a value exists, not its size: a MinDepth of 0 on a pipe is refused too.
    if (domain == PartDomain::Pipe && (numberOf(kFieldMinDepth) || numberOf(kFieldMaxDepth)))
        return "a pipe size has no depth range";
    auto lo = numberOf(kFieldMinDepth), hi = numberOf(kFieldMaxDepth);
    // Equal limits are allowed, and a single limit has nothing to be compared with.
    if (lo && hi && *lo > *hi) return "field \"MinDepth\" is greater than \"MaxDepth\"";
    return {};
}

// Starts from 1 metre and applies the limits, divided by 1000 to give metres. A MinDepth of 1500
// raises the depth to 1.5; a MaxDepth of 600 alone lowers it to 0.6. The maximum is applied last,
// so it wins if the two conflict.
double DefaultStructureDepth(const PartSize& size) {
    double depth = 1.0;
    if (auto lo = size.number(kFieldMinDepth)) depth = std::max(depth, *lo / 1000.0);
    if (auto hi = size.number(kFieldMaxDepth)) depth = std::min(depth, *hi / 1000.0);
    return depth;
}

}  // namespace standin::civil
