#include "standin/db/dxf_filer.h"

#include <cmath>
#include <limits>

#include "standin/console.h"

namespace standin::db {

DxfKind KindOfGroup(int g) {
    auto in = [g](int lo, int hi) { return g >= lo && g <= hi; };
    if (g == 5 || g == 105 || in(320, 369) || in(390, 399) || in(480, 481) || g == 1005)
        return DxfKind::Handle;
    if (in(0, 9) || in(100, 102) || in(300, 319) || in(410, 419) || in(430, 439) || in(470, 479) ||
        g == 999 || in(1000, 1009))
        return DxfKind::Text;
    if (in(10, 18) || in(110, 112) || g == 210 || in(1010, 1013)) return DxfKind::Point;
    if (in(19, 59) || in(113, 149) || in(211, 239) || in(460, 469) || in(1014, 1059))
        return DxfKind::Real;
    if (in(60, 79) || in(170, 179) || in(270, 299) || in(370, 389) || in(400, 409) ||
        in(1060, 1070))
        return DxfKind::Int16;
    if (in(90, 99) || in(420, 429) || in(440, 459) || g == 1071) return DxfKind::Int32;
    return DxfKind::Invalid;
}

std::string FormatHandle(TvDbHandle handle) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // Each turn puts the digit of the lowest four bits in front: 0x1AF gives "F", "AF", then
    // "1AF". Testing after the body is what gives 0 its one digit instead of an empty string.
    do {
        text.insert(text.begin(), digits[handle & 0xF]);
        handle >>= 4;
    } while (handle != 0);
    return text;
}

bool ParseHandle(std::string_view text, TvDbHandle* handle) {
    if (text.empty() || text.size() > 16) return false;
    TvDbHandle value = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        value = (value << 4) | static_cast<TvDbHandle>(d);
    }
    *handle = value;
    return true;
}

namespace {

// The index counts from zero, so the first item is reported as [0]. A null error is allowed.
bool Fail(std::string* error, std::size_t index, const std::string& what) {
    if (error) *error = "[" + std::to_string(index) + "]: " + what;
    return false;
}

bool IntegerIn(const nlohmann::json& v, long long lo, long long hi, std::int32_t* out) {
    // Unsigned numbers are compared as unsigned first; a value above the signed 64-bit range would
    // otherwise turn negative. Testing hi alone is enough here because the callers pass a negative
    // lo. A number such as 3.0 is neither kind of integer and is refused.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi)) return false;
        *out = static_cast<std::int32_t>(u);
        return true;
    }
    if (!v.is_number_integer()) return false;
    const auto i = v.get<std::int64_t>();
    if (i < lo || i > hi) return false;
    *out = static_cast<std::int32_t>(i);
    return true;
}

// Integers pass too, so 5 and 5.0 both fill a real. Infinity and NaN are refused.
bool Finite(const nlohmann::json& v, double* out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    if (!std::isfinite(d)) return false;
    *out = d;
    return true;
}

}  // namespace

bool ItemsFromJson(const nlohmann::json& data, std::vector<DxfItem>* items, std::string* error) {
    if (!data.is_array()) {
        if (error) *error = "the data is not an array of [group, value] items";
        return false;
    }
    std::vector<DxfItem> result;
    result.reserve(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        const nlohmann::json& pair = data[i];
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number_integer())
            return Fail(error, i, "an item must be [group, value] with an integer group");
        const auto group64 = pair[0].get<std::int64_t>();
        const int group =
            (group64 < -1000000 || group64 > 1000000) ? -1000000 : static_cast<int>(group64);
        const DxfKind kind = KindOfGroup(group);
        const std::string groupText = "group " + std::to_string(group64);
        const nlohmann::json& v = pair[1];
        DxfItem item;
        item.group = group;
        switch (kind) {
        case DxfKind::Invalid:
            return Fail(error, i, groupText + " is not a group code objects use");
        case DxfKind::Text:
            if (!v.is_string()) return Fail(error, i, groupText + " needs a string");
            // Objects file texts out as C strings: a NUL would cut the text.
            if (v.get_ref<const std::string&>().find('\0') != std::string::npos)
                return Fail(error, i, groupText + " needs a string without NUL characters");
            item.text = FromUtf8(v.get_ref<const std::string&>());
            break;
        case DxfKind::Handle:
            if (!v.is_string() || !ParseHandle(v.get_ref<const std::string&>(), &item.handle))
                return Fail(error, i, groupText + " needs a handle (1 to 16 hexadecimal digits)");
            break;
        case DxfKind::Int16:
            if (!IntegerIn(v, -32768, 32767, &item.integer))
                return Fail(error, i, groupText + " needs a 16-bit integer");
            break;
        case DxfKind::Int32:
            if (!IntegerIn(v, std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max(), &item.integer))
                return Fail(error, i, groupText + " needs a 32-bit integer");
            break;
        case DxfKind::Real:
            if (!Finite(v, &item.real)) return Fail(error, i, groupText + " needs a number");
            break;
        case DxfKind::Point: {
            const bool shape = v.is_array() && (v.size() == 2 || v.size() == 3);
            bool ok = shape;
            for (std::size_t k = 0; ok && k < v.size(); ++k) ok = Finite(v[k], &item.point[k]);
            if (!ok) return Fail(error, i, groupText + " needs a point [x, y] or [x, y, z]");
            break;
        }
        }
        result.push_back(std::move(item));
    }
    *items = std::move(result);
    return true;
}

nlohmann::json ItemsToJson(const std::vector<DxfItem>& items) {
    nlohmann::json data = nlohmann::json::array();
    for (const DxfItem& item : items) {
        nlohmann::json value;
        switch (KindOfGroup(item.group)) {
        case DxfKind::Text: value = ToUtf8(item.text); break;
        case DxfKind::Handle: value = FormatHandle(item.handle); break;
        case DxfKind::Int16:
        case DxfKind::Int32: value = item.integer; break;
        case DxfKind::Real: value = item.real; break;
        // Three coordinates are written even if the point was read from two.
        case DxfKind::Point: value = {item.point[0], item.point[1], item.point[2]}; break;
        case DxfKind::Invalid: continue;  // never stored by the filer
        }
        data.push_back(nlohmann::json::array({item.group, std::move(value)}));
    }
    return data;
}

Telv::ErrorStatus ItemDxfFiler::fail(Telv::ErrorStatus status) {
    // The first error is kept, so a caller that checks the status once after several writes learns
    // what went wrong first.
    if (status_ == Telv::eOk) status_ = status;
    return status_;
}

bool ItemDxfFiler::atSubclassData(const char16_t* subclassName) {
    if (status_ != Telv::eOk || atEnd() || !subclassName) return false;
    const DxfItem& item = items_[next_];
    if (item.group != 100 || item.text != subclassName) return false;
    ++next_;
    // Clearing the flag keeps a later pushBackItem from stepping back onto the marker just
    // consumed. When the name does not match, the position stays put and the caller can try
    // another name.
    canPushBack_ = false;
    return true;
}

Telv::ErrorStatus ItemDxfFiler::readResBuf(resbuf* out) {
    if (status_ != Telv::eOk) return status_;
    if (atEnd()) {
        canPushBack_ = false;
        return Telv::eEndOfObject;
    }
    const DxfItem& item = items_[next_];
    // The record is built aside, so *out and the position do not change when the group is refused.
    resbuf rb;
    rb.restype = static_cast<std::int16_t>(item.group);
    switch (KindOfGroup(item.group)) {
    case DxfKind::Text: rb.resval.rstring = item.text; break;
    case DxfKind::Handle: rb.resval.rstring = FromUtf8(FormatHandle(item.handle)); break;
    case DxfKind::Int16: rb.resval.rint = static_cast<std::int16_t>(item.integer); break;
    case DxfKind::Int32: rb.resval.rlong = item.integer; break;
    case DxfKind::Real: rb.resval.rreal = item.real; break;
    case DxfKind::Point:
        for (int k = 0; k < 3; ++k) rb.resval.rpoint[k] = item.point[k];
        break;
    // The constructor takes items unchecked, so such a group can turn up here; unlike the end of
    // the data, it sets the lasting status.
    case DxfKind::Invalid: return fail(Telv::eInvalidInput);
    }
    *out = std::move(rb);
    ++next_;
    canPushBack_ = true;
    return Telv::eOk;
}

void ItemDxfFiler::pushBackItem() {
    // One successful read can be undone. A second call in a row does nothing until readResBuf
    // delivers another item.
    if (!canPushBack_ || next_ == 0) return;
    --next_;
    canPushBack_ = false;
}

Telv::ErrorStatus ItemDxfFiler::add(DxfItem item, DxfKind kind) {
    if (status_ != Telv::eOk) return status_;
    // The group must have the kind the calling method writes: writeString with group 70 sets
    // eInvalidInput and stores nothing.
    if (KindOfGroup(item.group) != kind) return fail(Telv::eInvalidInput);
    items_.push_back(std::move(item));
    return Telv::eOk;
}

Telv::ErrorStatus ItemDxfFiler::writeString(int groupCode, const char16_t* value) {
    DxfItem item;
    item.group = groupCode;
    // A null pointer is filed as empty text.
    item.text = value ? value : u"";
    return add(std::move(item), DxfKind::Text);
}

Telv::ErrorStatus ItemDxfFiler::writeInt32(int groupCode, std::int32_t value) {
    DxfItem item;
    item.group = groupCode;
    item.integer = value;
    const DxfKind kind = KindOfGroup(groupCode);
    if (kind == DxfKind::Int16 && value >= -32768 && value <= 32767)
        return add(std::move(item), kind);
    return add(std::move(item), DxfKind::Int32);
}

Telv::ErrorStatus ItemDxfFiler::writeHandle(int groupCode, TvDbHandle value) {
    DxfItem item;
    item.group = groupCode;
    item.handle = value;
    return add(std::move(item), DxfKind::Handle);
}

Telv::ErrorStatus ItemDxfFiler::writeReal(int groupCode, double value) {
    // JSON has no number for infinity or NaN, and ItemsFromJson would refuse the item on reading.
    if (!std::isfinite(value)) return fail(Telv::eInvalidInput);
    DxfItem item;
    item.group = groupCode;
    item.real = value;
    return add(std::move(item), DxfKind::Real);
}

Telv::ErrorStatus ItemDxfFiler::writePoint(int groupCode, const double value[3]) {
    DxfItem item;
    item.group = groupCode;
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(value[k])) return fail(Telv::eInvalidInput);
        item.point[k] = value[k];
    }
    return add(std::move(item), DxfKind::Point);
}

}  // namespace standin::db
