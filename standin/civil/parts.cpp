// Parts lists, part families, sizes and their part data; styles.
#include <utility>

#include "standin/civil/civil_internal.h"
#include "standin/civil/collection_object.h"

namespace standin::civil {

// ---- Styles

HostStatus Style::ItemName(AutoString* name) {
    // The fault check comes before any look at the arguments, so a fault set for this call wins
    // even when the out pointer is null. The entry points below keep this order.
    if (faulted("ItemName")) return kHostFail;
    return GiveValue(name_, name);
}

HostStatus Style::StyleName(AutoString* name) {
    // Gives the same text as ItemName but checks a fault name of its own, so either call can be
    // made to fail alone.
    if (faulted("StyleName")) return kHostFail;
    return GiveValue(name_, name);
}

// ---- Part data

namespace {

// One field of a size's part data: a number or a text.
class PartDataFieldObject final : public CountedObject<IPartDataField> {
public:
    // Shares ownership of the size, so the field stays readable after the record that handed it
    // out has been released.
    PartDataFieldObject(AutoRef<PartSize> size, std::u16string field)
        : size_(std::move(size)), field_(std::move(field)) {}
    // Fault rules see the field's name here, not the name of the size it belongs to.
    std::u16string faultName() const override { return field_; }

    HostStatus FieldValue(Variant* value) override {
        if (faulted("FieldValue")) return kHostFail;
        if (!value) return kHostInvalidArg;
        auto it = size_->data().find(field_);
        if (it == size_->data().end()) return kHostFail;
        if (const double* d = std::get_if<double>(&it->second)) *value = Variant::Real(*d);
        else *value = Variant::Text(std::get<std::u16string>(it->second));
        return kHostOk;
    }

private:
    AutoRef<PartSize> size_;
    std::u16string field_;
};

// The part data record of a size; one object per size while it is held.
class PartDataRecordObject final : public HeldObject<IPartDataRecord, PartSize> {
public:
    PartDataRecordObject(PartSize* size, IPartDataRecord** slot) : HeldObject(size, slot) {}

    HostStatus DataField(const AutoString& name, IPartDataField** field) override {
        if (faulted("DataField")) return kHostFail;
        if (!field) return kHostInvalidArg;
        PartSize* size = owner();
        // An unknown field name is refused here as a bad argument, before a field object exists.
        // The lookup in FieldValue therefore finds its entry, because a size's data does not
        // change after construction.
        if (size->data().find(name) == size->data().end()) return kHostInvalidArg;
        *field = MakeObject<PartDataFieldObject>(AutoRef<PartSize>::Share(size), name).detach();
        return kHostOk;
    }
};

}  // namespace

// ---- Sizes

PartSize::PartSize(std::u16string partsList, std::u16string partId, PartDomain domain,
                   std::u16string shape, std::u16string name, PartData data)
    : partsList_(std::move(partsList)),
      partId_(std::move(partId)),
      domain_(domain),
      shape_(std::move(shape)),
      name_(std::move(name)),
      data_(std::move(data)) {
    // Runs after the members are set and reads partId_, since the parameter partId has been moved
    // from. It overwrites a "PrtID" passed in data, so the record and partId() agree.
    data_[kFieldPartId] = partId_;
}

PartSize::~PartSize() = default;

std::optional<double> PartSize::number(std::u16string_view field) const {
    auto it = data_.find(field);
    if (it == data_.end()) return std::nullopt;
    if (const double* d = std::get_if<double>(&it->second)) return *d;
    return std::nullopt;
}

HostStatus PartSize::SizeData(IPartDataRecord** record) {
    if (faulted("SizeData")) return kHostFail;
    return giveRecord(record);
}

// Kept apart from SizeData so that code inside the program can get the record without triggering
// the SizeData fault rule. The record_ slot is a plain pointer and does not keep the record alive.
HostStatus PartSize::giveRecord(IPartDataRecord** record) {
    return GiveHeld<PartDataRecordObject>(record_, record, this, &record_);
}

// ---- Families

namespace {

// The sizes of a family; one object per family while it is held.
class PartSizeListObject final : public HeldCollection<IPartSizeList, PartFamily, PartSize> {
public:
    // Works on the family's own vector through a pointer; the sizes are not collected into a new
    // list here.
    PartSizeListObject(PartFamily* family, IPartSizeList** slot, const Items* sizes)
        : HeldCollection(family, slot, sizes) {}

    HostStatus SizeCount(std::int32_t* count) override { return this->count("SizeCount", count); }
    HostStatus SizeAt(const Variant& index, IPartSize** size) override {
        return at("SizeAt", index, size);
    }
};

}  // namespace

PartFamily::PartFamily(std::u16string partsList, std::u16string partId, PartDomain domain,
                       std::u16string shape, std::u16string description)
    : partsList_(std::move(partsList)),
      partId_(std::move(partId)),
      domain_(domain),
      shape_(std::move(shape)),
      description_(std::move(description)) {}

PartFamily::~PartFamily() = default;

std::vector<PartSize*> PartFamily::sizes() const { return Pointers(sizes_); }

bool PartFamily::hasSize(const PartSize* size) const {
    for (const auto& s : sizes_)
        if (s.get() == size) return true;
    return false;
}

PartSize* PartFamily::findSize(const std::u16string& name) const {
    return FindItem(sizes_, &PartSize::name, name);
}

// Both checks run before the vector is touched, so a refused size leaves the family as it was. The
// new size gets its own copies of the list name, part id, domain and shape, and can be read
// without going back to the family.
PartSize* PartFamily::addSize(const std::u16string& name, const PartData& data) {
    if (name.empty() || findSize(name)) return nullptr;
    if (!SizeDataProblem(domain_, shape_, partId_, data).empty()) return nullptr;
    sizes_.push_back(MakeObject<PartSize>(partsList_, partId_, domain_, shape_, name, data));
    // The family keeps the reference and the caller gets a borrowed pointer. It stays valid when
    // sizes_ grows, because the vector moves references and not the sizes themselves.
    return sizes_.back().get();
}

HostStatus PartFamily::FamilyPartId(AutoString* partId) {
    if (faulted("FamilyPartId")) return kHostFail;
    return GiveValue(partId_, partId);
}

HostStatus PartFamily::FamilySizes(IPartSizeList** sizes) {
    if (faulted("FamilySizes")) return kHostFail;
    return GiveHeld<PartSizeListObject>(sizeList_, sizes, this, &sizeList_, &sizes_);
}

// ---- Parts lists

std::vector<PartFamily*> PartsList::families() const { return Pointers(families_); }

// Looks up by part id, not by description; addFamily relies on it to keep part ids unique within
// the list.
PartFamily* PartsList::findFamily(const std::u16string& partId) const {
    return FindItem(families_, &PartFamily::partId, partId);
}

PartFamily* PartsList::addFamily(const std::u16string& partId, PartDomain domain,
                                 const std::u16string& shape, const std::u16string& description) {
    if (partId.empty() || findFamily(partId)) return nullptr;
    // An empty text from FamilyProblem means that domain and shape are accepted. Any other text
    // refuses the family before it is stored.
    if (!FamilyProblem(domain, shape).empty()) return nullptr;
    families_.push_back(MakeObject<PartFamily>(name_, partId, domain, shape, description));
    return families_.back().get();
}

bool PartsList::contains(const PartSize* size) const {
    for (const auto& f : families_)
        if (f->hasSize(size)) return true;
    return false;
}

HostStatus PartsList::ItemName(AutoString* name) {
    if (faulted("ItemName")) return kHostFail;
    return GiveValue(name_, name);
}

HostStatus PartsList::FamilyCount(std::int32_t* count) {
    if (faulted("FamilyCount")) return kHostFail;
    return GiveCount(families_, count);
}

HostStatus PartsList::FamilyAt(const Variant& index, IPartFamily** family) {
    if (faulted("FamilyAt")) return kHostFail;
    return GiveItemAt(families_, index, family);
}

}  // namespace standin::civil
