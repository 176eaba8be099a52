#pragma once
// Automation layer: counted objects with interface queries, automation
// strings, variants, ProgID lookup, the running-object table and the
// locale-aware string comparison.
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "status.h"

// Interfaces an automation object may offer.
enum class InterfaceId : std::int32_t {
    Unknown = 0,
    HostApplication,
    PipeApplication,
    LandApplication,
    CivilDocument,
    PipeRoot,
    PipeSettings,
    StyleDefaults,
    Style,
    NetworkCollection,
    PipeCollection,
    StructureCollection,
    PartsListCollection,
    StyleCollection,
    PartsList,
    PartFamily,
    PartSizeList,
    PartSize,
    PartDataRecord,
    PartDataField,
    Network,
    Pipe,
    Structure,
    Point,
};

// Base of every automation object: reference counting and interface queries.
// A successful query adds one reference that the caller gives up.
struct IAutoObject {
    static constexpr InterfaceId kId = InterfaceId::Unknown;
    virtual HostStatus QueryInterface(InterfaceId id, void** result) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    virtual ~IAutoObject() = default;
};

// One counted reference to an automation object; "give up" means reset().
template <class T>
class AutoRef {
public:
    AutoRef() = default;
    AutoRef(std::nullptr_t) {}
    // Takes over a reference the caller already owns.
    static AutoRef Adopt(T* p) {
        AutoRef r;
        r.p_ = p;
        return r;
    }
    // Adds a reference of its own.
    static AutoRef Share(T* p) {
        if (p) p->AddRef();
        return Adopt(p);
    }
    AutoRef(const AutoRef& o) : p_(o.p_) {
        if (p_) p_->AddRef();
    }
    AutoRef(AutoRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    AutoRef& operator=(const AutoRef& o) {
        AutoRef t(o);
        swap(t);
        return *this;
    }
    AutoRef& operator=(AutoRef&& o) noexcept {
        AutoRef t(std::move(o));
        swap(t);
        return *this;
    }
    ~AutoRef() { reset(); }

    void reset() {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    // Gives up the held reference and returns the slot for an out-argument.
    T** put() {
        reset();
        return &p_;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void swap(AutoRef& o) noexcept { std::swap(p_, o.p_); }
    // Hands the reference to the caller.
    T* detach() { return std::exchange(p_, nullptr); }

    // Queries the held object for interface U into out (given up first).
    template <class U>
    HostStatus QueryTo(AutoRef<U>& out) const {
        out.reset();
        if (!p_) return kHostFail;
        void* q = nullptr;
        HostStatus s = p_->QueryInterface(U::kId, &q);
        if (s == kHostOk) *out.put() = static_cast<U*>(q);
        return s;
    }

private:
    T* p_ = nullptr;
};

// Automation string (UTF-16 code units).
using AutoString = std::u16string;

// Variant types the module passes and receives.
enum class VariantType : std::int32_t { Empty, Int32, Bool, Double, String, Object, PointArray };

// Automation booleans.
constexpr std::int16_t kAutoTrue = -1;
constexpr std::int16_t kAutoFalse = 0;

// A variant: a 32-bit integer, a double, a string, an object, or a
// one-dimensional array of three doubles (a point x, y, z).
struct Variant {
    VariantType type = VariantType::Empty;
    std::int32_t i32 = 0;
    double real = 0.0;
    AutoString text;
    AutoRef<IAutoObject> object;
    std::array<double, 3> point{};

    static Variant Int(std::int32_t v) {
        Variant r;
        r.type = VariantType::Int32;
        r.i32 = v;
        return r;
    }
    static Variant Real(double v) {
        Variant r;
        r.type = VariantType::Double;
        r.real = v;
        return r;
    }
    static Variant Text(AutoString v) {
        Variant r;
        r.type = VariantType::String;
        r.text = std::move(v);
        return r;
    }
    static Variant Point(double x, double y, double z) {
        Variant r;
        r.type = VariantType::PointArray;
        r.point = {x, y, z};
        return r;
    }
};

// Class identifier text, for instance "{0D9D1F63-...}".
using ClassId = std::u16string;

// Class identifier registered for a ProgID (HKEY_CLASSES_ROOT\<ProgID>\CLSID).
HostStatus TvClassIdFromProgId(const char16_t* progId, ClassId* result);
// The running object registered for the class in the running-object table;
// one reference for the caller.
HostStatus TvGetActiveObject(const ClassId& classId, IAutoObject** result);

// Comparison results of TvAutoStringCompare.
constexpr std::int32_t kCompareLess = 0;
constexpr std::int32_t kCompareEqual = 1;
constexpr std::int32_t kCompareGreater = 2;
constexpr std::uint32_t kLocaleUserDefault = 0x0400;
constexpr std::uint32_t kCompareIgnoreCase = 1;

// Locale-aware comparison of two automation strings (case-sensitive unless
// kCompareIgnoreCase is given).
std::int32_t TvAutoStringCompare(const AutoString& a, const AutoString& b, std::uint32_t localeId,
                                 std::uint32_t flags);
