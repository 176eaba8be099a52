#pragma once
// Parts lists of the civil document: part families with their sizes and
// part data, and the pipe and structure styles. A family gives its part id
// to fault rules by name, a size its size name.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/civil.h"
#include "standin/civil/automation_object.h"

namespace standin::civil {

// Shape texts with a meaning to the host.
inline constexpr char16_t kShapeCircularPipe[] = u"SweptShape_Circular";
inline constexpr char16_t kShapeRectangularPipe[] = u"SweptShape_Rectangular";
inline constexpr char16_t kShapeCylinderStructure[] = u"BoundingShape_Cylinder";
inline constexpr char16_t kShapeBoxStructure[] = u"BoundingShape_Box";

// PipeSectionShape codes.
constexpr std::int32_t kSectionSingleDimension = 2;  // circular (one dimension)
constexpr std::int32_t kSectionRectangular = 3;      // width and height

// Part data field names (dimensions in millimetres).
inline constexpr char16_t kFieldPartId[] = u"PrtID";  // text: the family's part id
inline constexpr char16_t kFieldPipeInnerDiameter[] = u"PID";
inline constexpr char16_t kFieldPipeInnerWidth[] = u"PIW";
inline constexpr char16_t kFieldPipeInnerHeight[] = u"PIH";
inline constexpr char16_t kFieldStructureInnerDiameter[] = u"SID";
inline constexpr char16_t kFieldStructureInnerWidth[] = u"SIW";
inline constexpr char16_t kFieldStructureInnerLength[] = u"SIL";
inline constexpr char16_t kFieldWallThickness[] = u"WallThickness";
inline constexpr char16_t kFieldMinDepth[] = u"MinDepth";  // structure: least rim-to-sump depth
inline constexpr char16_t kFieldMaxDepth[] = u"MaxDepth";  // structure: greatest rim-to-sump depth

enum class PartDomain { Pipe, Structure };
enum class StyleKind { Pipe, Structure };

// A part data value: a number or a text.
using PartFieldValue = std::variant<double, std::u16string>;
// Looked up by any text (std::less<>), so that a field named by a constant
// is found without making a string of it.
using PartData = std::map<std::u16string, PartFieldValue, std::less<>>;

class Style final : public CountedObject<IStyle> {
public:
    Style(StyleKind kind, std::u16string name) : kind_(kind), name_(std::move(name)) {}
    StyleKind kind() const { return kind_; }
    const std::u16string& name() const { return name_; }
    std::u16string faultName() const override { return name_; }

    HostStatus ItemName(AutoString* name) override;
    HostStatus StyleName(AutoString* name) override;

private:
    StyleKind kind_;
    std::u16string name_;
};

// A size of a part family. Immutable; it remembers where it came from.
class PartSize final : public CountedObject<IPartSize> {
public:
    PartSize(std::u16string partsList, std::u16string partId, PartDomain domain,
             std::u16string shape, std::u16string name, PartData data);
    ~PartSize() override;
    const std::u16string& name() const { return name_; }
    const std::u16string& partsListName() const { return partsList_; }
    const std::u16string& partId() const { return partId_; }
    PartDomain domain() const { return domain_; }
    const std::u16string& shape() const { return shape_; }
    // All fields, "PrtID" included.
    const PartData& data() const { return data_; }
    // A numeric field, or nothing.
    std::optional<double> number(std::u16string_view field) const;
    std::u16string faultName() const override { return name_; }
    // Hands out the part data record (the same object while it is held).
    HostStatus giveRecord(IPartDataRecord** record);

    HostStatus SizeData(IPartDataRecord** record) override;

private:
    std::u16string partsList_, partId_;
    PartDomain domain_;
    std::u16string shape_, name_;
    PartData data_;
    IPartDataRecord* record_ = nullptr;  // while someone holds it
};

class PartFamily final : public CountedObject<IPartFamily> {
public:
    PartFamily(std::u16string partsList, std::u16string partId, PartDomain domain,
               std::u16string shape, std::u16string description);
    ~PartFamily() override;
    const std::u16string& partId() const { return partId_; }
    PartDomain domain() const { return domain_; }
    const std::u16string& shape() const { return shape_; }
    const std::u16string& description() const { return description_; }
    std::vector<PartSize*> sizes() const;
    // Whether the size is one of the family's (without listing them).
    bool hasSize(const PartSize* size) const;
    PartSize* findSize(const std::u16string& name) const;
    // Adds a size; "PrtID" is set to the family's part id. Null when the
    // name is empty or taken, a dimension field of the shape is missing or
    // not a positive number, a numeric field is not finite, a depth range
    // is inverted, or "PrtID" is given with another value.
    PartSize* addSize(const std::u16string& name, const PartData& data);
    std::u16string faultName() const override { return partId_; }

    HostStatus FamilyPartId(AutoString* partId) override;
    HostStatus FamilySizes(IPartSizeList** sizes) override;

private:
    std::u16string partsList_, partId_;
    PartDomain domain_;
    std::u16string shape_, description_;
    std::vector<AutoRef<PartSize>> sizes_;
    IPartSizeList* sizeList_ = nullptr;  // while someone holds it
};

class PartsList final : public CountedObject<IPartsList> {
public:
    explicit PartsList(std::u16string name) : name_(std::move(name)) {}
    const std::u16string& name() const { return name_; }
    std::vector<PartFamily*> families() const;
    PartFamily* findFamily(const std::u16string& partId) const;
    // Null when the part id is empty or already in this list.
    PartFamily* addFamily(const std::u16string& partId, PartDomain domain,
                          const std::u16string& shape, const std::u16string& description = {});
    bool contains(const PartSize* size) const;
    std::u16string faultName() const override { return name_; }

    HostStatus ItemName(AutoString* name) override;
    HostStatus FamilyCount(std::int32_t* count) override;
    HostStatus FamilyAt(const Variant& index, IPartFamily** family) override;

private:
    std::u16string name_;
    std::vector<AutoRef<PartFamily>> families_;
};
}  // namespace standin::civil
