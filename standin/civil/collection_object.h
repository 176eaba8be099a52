#pragma once
// Automation objects that an owner of the civil document hands out, one per
// owner while someone holds them, and the collections among them: a count
// and indexed reads of the owner's live list of items.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "standin/civil/automation_object.h"
#include "standin/civil/civil_internal.h"

namespace standin::civil {

// Gives the number of items to an out-argument.
template <class Item>
HostStatus GiveCount(const std::vector<AutoRef<Item>>& items, std::int32_t* count) {
    return GiveValue(static_cast<std::int32_t>(items.size()), count);
}

// Gives the item at a variant index (a 32-bit integer in 0..count-1).
template <class Item, class I>
HostStatus GiveItemAt(const std::vector<AutoRef<Item>>& items, const Variant& index, I** item) {
    std::size_t i = 0;
    if (!item || !IndexFromVariant(index, items.size(), &i)) return kHostInvalidArg;
    return Give(items[i].get(), item);
}

// An object of an owner: the owner's slot points at it while it lives, so
// that the owner hands out the same object again (see GiveHeld). It keeps
// the owner alive and answers fault rules by name with the owner's name.
template <class I, class Owner>
class HeldObject : public CountedObject<I> {
public:
    std::u16string faultName() const override { return owner_->faultName(); }

protected:
    HeldObject(Owner* owner, I** slot) : owner_(AutoRef<Owner>::Share(owner)), slot_(slot) {
        *slot_ = this;
    }
    ~HeldObject() override { *slot_ = nullptr; }
    Owner* owner() const { return owner_.get(); }

private:
    AutoRef<Owner> owner_;
    I** slot_;
};

// A collection of the items an owner holds in a list; the list is read
// when asked, so that the collection follows the owner's changes. The
// interface's own operations name the operation for fault injection.
template <class I, class Owner, class Item>
class HeldCollection : public HeldObject<I, Owner> {
public:
    using Items = std::vector<AutoRef<Item>>;

protected:
    HeldCollection(Owner* owner, I** slot, const Items* items)
        : HeldObject<I, Owner>(owner, slot), items_(items) {}

    HostStatus count(standin::FaultOperation operation, std::int32_t* count) const {
        if (this->faulted(operation)) return kHostFail;
        return GiveCount(*items_, count);
    }
    HostStatus at(standin::FaultOperation operation, const Variant& index,
                  typename Item::Interface** item) const {
        if (this->faulted(operation)) return kHostFail;
        return GiveItemAt(*items_, index, item);
    }

private:
    const Items* items_;
};

// A collection whose interface reads it with ItemCount and ItemAt.
template <class I, class Owner, class Item>
class CollectionObject : public HeldCollection<I, Owner, Item> {
public:
    using Items = typename HeldCollection<I, Owner, Item>::Items;

    CollectionObject(Owner* owner, I** slot, const Items* items)
        : HeldCollection<I, Owner, Item>(owner, slot, items) {}

    HostStatus ItemCount(std::int32_t* count) override { return this->count("ItemCount", count); }
    HostStatus ItemAt(const Variant& index, typename Item::Interface** item) override {
        return this->at("ItemAt", index, item);
    }
};

}  // namespace standin::civil
