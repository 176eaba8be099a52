#pragma once
// The DXF-style group-code filer: a list of items (group code and value).
// The kind of a value follows from its group code; in drawing files an item
// is the JSON array [group, value], handles as hexadecimal strings and
// points as arrays of numbers.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/db.h"

namespace standin::db {

enum class DxfKind { Invalid, Text, Handle, Int16, Int32, Real, Point };

// The value kind of a group code; Invalid for codes objects do not use.
DxfKind KindOfGroup(int group);

struct DxfItem {
    int group = 0;
    std::u16string text;          // Text
    TvDbHandle handle = 0;        // Handle
    std::int32_t integer = 0;     // Int16, Int32
    double real = 0;              // Real
    double point[3] = {0, 0, 0};  // Point
};

// Handles as text: upper-case hexadecimal without leading zeros ("0" for 0).
std::string FormatHandle(TvDbHandle handle);
// 1 to 16 hexadecimal digits, either case.
bool ParseHandle(std::string_view text, TvDbHandle* handle);

// Items from a JSON array; false with an error naming the element
// ("[3]: group 90 needs a 32-bit integer") when an item is malformed.
bool ItemsFromJson(const nlohmann::json& data, std::vector<DxfItem>* items, std::string* error);
nlohmann::json ItemsToJson(const std::vector<DxfItem>& items);

class ItemDxfFiler final : public TvDbDxfFiler {
public:
    ItemDxfFiler() = default;
    explicit ItemDxfFiler(std::vector<DxfItem> items) : items_(std::move(items)) {}

    Telv::ErrorStatus filerStatus() const override { return status_; }
    bool atSubclassData(const char16_t* subclassName) override;
    // At the end of the data: eEndOfObject, the filer's status stays as it is.
    Telv::ErrorStatus readResBuf(resbuf* item) override;
    void pushBackItem() override;
    Telv::ErrorStatus writeString(int groupCode, const char16_t* value) override;
    Telv::ErrorStatus writeInt32(int groupCode, std::int32_t value) override;
    Telv::ErrorStatus writeHandle(int groupCode, TvDbHandle value) override;

    // The stand-in's own classes also file reals and points.
    Telv::ErrorStatus writeReal(int groupCode, double value);
    Telv::ErrorStatus writePoint(int groupCode, const double value[3]);

    const std::vector<DxfItem>& items() const { return items_; }
    bool atEnd() const { return next_ >= items_.size(); }

private:
    Telv::ErrorStatus fail(Telv::ErrorStatus status);
    Telv::ErrorStatus add(DxfItem item, DxfKind kind);

    std::vector<DxfItem> items_;
    std::size_t next_ = 0;
    bool canPushBack_ = false;
    Telv::ErrorStatus status_ = Telv::eOk;
};

}  // namespace standin::db
