#pragma once
// The base of the civil document's automation objects: reference counting,
// interface queries, fault injection by operation, and the helpers that hand
// objects and values to out-arguments.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "host/automation.h"
#include "standin/fault.h"

namespace standin::civil {

// Reference counting and interface queries for an object offering one
// interface I (and IAutoObject). QueryInterface is a host operation that
// fault injection can fail ("QueryInterface").
template <class I>
class CountedObject : public I {
public:
    // The interface the object offers.
    using Interface = I;

    CountedObject(const CountedObject&) = delete;
    CountedObject& operator=(const CountedObject&) = delete;

    HostStatus QueryInterface(InterfaceId id, void** result) override;
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override {
        std::uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    // References held (for tests).
    std::uint32_t referenceCount() const { return refs_; }
    // The name fault rules by name match for this object.
    virtual std::u16string faultName() const { return {}; }

protected:
    CountedObject() = default;
    ~CountedObject() override = default;
    // True when fault injection makes this call of `operation` fail.
    // True when fault injection makes this call of `operation` fail; the
    // object's fault name is made only for a rule by name.
    bool faulted(standin::FaultOperation operation) const;

private:
    std::uint32_t refs_ = 0;
};

template <class I>
HostStatus CountedObject<I>::QueryInterface(InterfaceId id, void** result) {
    if (faulted("QueryInterface")) return kHostFail;
    if (!result) return kHostInvalidArg;
    if (id == InterfaceId::Unknown) {
        *result = static_cast<IAutoObject*>(this);
    } else if (id == I::kId) {
        *result = static_cast<I*>(this);
    } else {
        return kHostNoInterface;
    }
    AddRef();
    return kHostOk;
}

template <class I>
bool CountedObject<I>::faulted(standin::FaultOperation operation) const {
    return standin::FaultHit(operation, static_cast<const void*>(this),
                             [this] { return faultName(); });
}

// An object that offers no interface but IAutoObject (an object of the
// right class id that lacks the expected interface).
class PlainObject final : public CountedObject<IAutoObject> {};

// Creates a counted object with one reference for the caller.
template <class T, class... Args>
AutoRef<T> MakeObject(Args&&... args) {
    return AutoRef<T>::Share(new T(std::forward<Args>(args)...));
}

// Gives `object` (with one more reference) to an out-argument.
template <class I, class T>
HostStatus Give(T* object, I** out) {
    if (!out) return kHostInvalidArg;
    if (!object) return kHostFail;
    object->AddRef();
    *out = object;
    return kHostOk;
}

// Gives the object an owner keeps while someone holds it (`held`), or a new
// T made from args, which takes the owner's place for it.
template <class T, class Held, class I, class... Args>
HostStatus GiveHeld(Held* held, I** out, Args&&... args) {
    if (!out) return kHostInvalidArg;
    if (held) return Give(held, out);
    *out = MakeObject<T>(std::forward<Args>(args)...).detach();
    return kHostOk;
}

// Gives a value to an out-argument.
template <class T, class V>
HostStatus GiveValue(const V& value, T* out) {
    if (!out) return kHostInvalidArg;
    *out = value;
    return kHostOk;
}

// Gives a value that may be unknown; an unknown one fails the call.
template <class T, class V>
HostStatus GiveIfKnown(const std::optional<V>& value, T* out) {
    if (!out) return kHostInvalidArg;
    if (!value) return kHostFail;
    *out = *value;
    return kHostOk;
}

}  // namespace standin::civil
