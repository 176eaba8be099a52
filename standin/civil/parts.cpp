// Parts lists, part families, sizes and their part data; styles.
#include <utility>

#include "standin/civil/civil_internal.h"

namespace standin::civil {

// ---- Styles

HostStatus Style::ItemName(AutoString* name) {
    if (faulted("ItemName")) return kHostFail;
    if (!name) return kHostInvalidArg;
    *name = name_;
    return kHostOk;
}

HostStatus Style::StyleName(AutoString* name) {
    if (faulted("StyleName")) return kHostFail;
    if (!name) return kHostInvalidArg;
    *name = name_;
    return kHostOk;
}

// ---- Part data

// One field of a size's part data: a number or a text.
class PartDataFieldObject final : public CountedObject<IPartDataField> {
public:
    PartDataFieldObject(AutoRef<PartSize> size, std::u16string field)
        : size_(std::move(size)), field_(std::move(field)) {}
    std::u16string faultName() const override { return field_; }

    HostStatus FieldValue(Variant* value) override {
        if (faulted("FieldValue")) return kHostFail;
        if (!value) return kHostInvalidArg;
        auto it = size_->data().find(field_);
        if (it == size_->data().end()) return kHostFail;
        if (const double* d = std::get_if<double>(&it->second))
            *value = Variant::Real(*d);
        else
            *value = Variant::Text(std::get<std::u16string>(it->second));
        return kHostOk;
    }

private:
    AutoRef<PartSize> size_;
    std::u16string field_;
};

// The part data record of a size; one object per size while it is held.
class PartDataRecordObject final : public CountedObject<IPartDataRecord> {
public:
    explicit PartDataRecordObject(PartSize* size) : size_(AutoRef<PartSize>::Share(size)) {
        size_->record_ = this;
    }
    ~PartDataRecordObject() override { size_->record_ = nullptr; }
    std::u16string faultName() const override { return size_->name(); }

    HostStatus DataField(const AutoString& name, IPartDataField** field) override {
        if (faulted("DataField")) return kHostFail;
        if (!field) return kHostInvalidArg;
        if (size_->data().find(name) == size_->data().end()) return kHostInvalidArg;
        *field = MakeObject<PartDataFieldObject>(size_, name).detach();
        return kHostOk;
    }

private:
    AutoRef<PartSize> size_;
};

// ---- Sizes

PartSize::PartSize(std::u16string partsList, std::u16string partId, PartDomain domain,
                   std::u16string shape, std::u16string name, PartData data)
    : partsList_(std::move(partsList)),
      partId_(std::move(partId)),
      domain_(domain),
      shape_(std::move(shape)),
      name_(std::move(name)),
      data_(std::move(data)) {
    data_[kFieldPartId] = partId_;
}

PartSize::~PartSize() = default;

std::optional<double> PartSize::number(const std::u16string& field) const {
    auto it = data_.find(field);
    if (it == data_.end()) return std::nullopt;
    if (const double* d = std::get_if<double>(&it->second)) return *d;
    return std::nullopt;
}

HostStatus PartSize::SizeData(IPartDataRecord** record) {
    if (faulted("SizeData")) return kHostFail;
    return giveRecord(record);
}

HostStatus PartSize::giveRecord(IPartDataRecord** record) {
    if (!record) return kHostInvalidArg;
    if (record_) return Give(record_, record);
    *record = MakeObject<PartDataRecordObject>(this).detach();
    return kHostOk;
}

// ---- Families

// The sizes of a family; one object per family while it is held.
class PartSizeListObject final : public CountedObject<IPartSizeList> {
public:
    explicit PartSizeListObject(PartFamily* family)
        : family_(AutoRef<PartFamily>::Share(family)) {
        family_->sizeList_ = this;
    }
    ~PartSizeListObject() override { family_->sizeList_ = nullptr; }
    std::u16string faultName() const override { return family_->partId(); }

    HostStatus SizeCount(std::int32_t* count) override {
        if (faulted("SizeCount")) return kHostFail;
        if (!count) return kHostInvalidArg;
        *count = static_cast<std::int32_t>(family_->sizes_.size());
        return kHostOk;
    }

    HostStatus SizeAt(const Variant& index, IPartSize** size) override {
        if (faulted("SizeAt")) return kHostFail;
        std::size_t i = 0;
        if (!size || !IndexFromVariant(index, family_->sizes_.size(), &i)) return kHostInvalidArg;
        return Give(family_->sizes_[i].get(), size);
    }

private:
    AutoRef<PartFamily> family_;
};

PartFamily::PartFamily(std::u16string partsList, std::u16string partId, PartDomain domain,
                       std::u16string shape, std::u16string description)
    : partsList_(std::move(partsList)),
      partId_(std::move(partId)),
      domain_(domain),
      shape_(std::move(shape)),
      description_(std::move(description)) {}

PartFamily::~PartFamily() = default;

std::vector<PartSize*> PartFamily::sizes() const {
    std::vector<PartSize*> r;
    for (const auto& s : sizes_) r.push_back(s.get());
    return r;
}

PartSize* PartFamily::findSize(const std::u16string& name) const {
    for (const auto& s : sizes_)
        if (s->name() == name) return s.get();
    return nullptr;
}

PartSize* PartFamily::addSize(const std::u16string& name, const PartData& data) {
    if (name.empty() || findSize(name)) return nullptr;
    if (!SizeDataProblem(domain_, shape_, partId_, data).empty()) return nullptr;
    sizes_.push_back(MakeObject<PartSize>(partsList_, partId_, domain_, shape_, name, data));
    return sizes_.back().get();
}

HostStatus PartFamily::FamilyPartId(AutoString* partId) {
    if (faulted("FamilyPartId")) return kHostFail;
    if (!partId) return kHostInvalidArg;
    *partId = partId_;
    return kHostOk;
}

HostStatus PartFamily::FamilySizes(IPartSizeList** sizes) {
    if (faulted("FamilySizes")) return kHostFail;
    if (!sizes) return kHostInvalidArg;
    if (sizeList_) return Give(sizeList_, sizes);
    *sizes = MakeObject<PartSizeListObject>(this).detach();
    return kHostOk;
}

// ---- Parts lists

std::vector<PartFamily*> PartsList::families() const {
    std::vector<PartFamily*> r;
    for (const auto& f : families_) r.push_back(f.get());
    return r;
}

PartFamily* PartsList::findFamily(const std::u16string& partId) const {
    for (const auto& f : families_)
        if (f->partId() == partId) return f.get();
    return nullptr;
}

PartFamily* PartsList::addFamily(const std::u16string& partId, PartDomain domain,
                                 const std::u16string& shape, const std::u16string& description) {
    if (partId.empty() || findFamily(partId)) return nullptr;
    if (!FamilyProblem(domain, shape).empty()) return nullptr;
    families_.push_back(MakeObject<PartFamily>(name_, partId, domain, shape, description));
    return families_.back().get();
}

bool PartsList::contains(const PartSize* size) const {
    for (const auto& f : families_)
        for (const PartSize* s : f->sizes())
            if (s == size) return true;
    return false;
}

HostStatus PartsList::ItemName(AutoString* name) {
    if (faulted("ItemName")) return kHostFail;
    if (!name) return kHostInvalidArg;
    *name = name_;
    return kHostOk;
}

HostStatus PartsList::FamilyCount(std::int32_t* count) {
    if (faulted("FamilyCount")) return kHostFail;
    if (!count) return kHostInvalidArg;
    *count = static_cast<std::int32_t>(families_.size());
    return kHostOk;
}

HostStatus PartsList::FamilyAt(const Variant& index, IPartFamily** family) {
    if (faulted("FamilyAt")) return kHostFail;
    std::size_t i = 0;
    if (!family || !IndexFromVariant(index, families_.size(), &i)) return kHostInvalidArg;
    return Give(families_[i].get(), family);
}

}  // namespace standin::civil
