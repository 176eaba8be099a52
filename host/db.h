#pragma once
// The drawing database: objects with handles, open modes, erase state,
// persistent reactors, and the DWG-style binary and DXF-style group-code
// filers through which objects are written and read.
#include <cstdint>
#include <string>

#include "editor.h"
#include "rx.h"
#include "status.h"

using TvDbHandle = std::uint64_t;

// The open drawing as a report names it: its file (empty when it has none)
// and its revision, which identifies the content of its networks: another
// content has another revision, and undo or redo that brings a content back
// brings its revision back.
struct TvDbDrawingIdentity {
    std::u16string file;
    std::u16string revision;
};
// 0 with the identity; nonzero, identity untouched, when it cannot be given.
int tvdbGetDrawingIdentity(TvDbDrawingIdentity* identity);

// Binary filer: values in file order.
class TvDbDwgFiler : public TvRxObject {
public:
    virtual Telv::ErrorStatus filerStatus() const = 0;
    virtual Telv::ErrorStatus readInt32(std::int32_t* value) = 0;
    virtual Telv::ErrorStatus writeInt32(std::int32_t value) = 0;
    virtual Telv::ErrorStatus readUInt64(std::uint64_t* value) = 0;
    virtual Telv::ErrorStatus writeUInt64(std::uint64_t value) = 0;
    virtual Telv::ErrorStatus readString(std::u16string* value) = 0;
    virtual Telv::ErrorStatus writeString(const std::u16string& value) = 0;
};

// Group-code filer: items (group code and value) in file order.
class TvDbDxfFiler : public TvRxObject {
public:
    virtual Telv::ErrorStatus filerStatus() const = 0;
    // True when the next item is group 100 with this subclass name; the
    // marker is then consumed.
    virtual bool atSubclassData(const char16_t* subclassName) = 0;
    // Reads the next item; restype holds its group code. Fails at the end of
    // the object's data.
    virtual Telv::ErrorStatus readResBuf(resbuf* item) = 0;
    // The last item read is delivered again by the next readResBuf.
    virtual void pushBackItem() = 0;
    virtual Telv::ErrorStatus writeString(int groupCode, const char16_t* value) = 0;
    virtual Telv::ErrorStatus writeInt32(int groupCode, std::int32_t value) = 0;
    virtual Telv::ErrorStatus writeHandle(int groupCode, TvDbHandle value) = 0;
};

class TvGiDrawable : public TvRxObject {
public:
    virtual bool isPersistent() const { return false; }
    virtual std::uint32_t setAttributes() { return 0; }
};

class TvDbObjectImpl;

// Base of every database object. The base filing methods write and read the
// object's own data: handle, owner and reactor list.
class TvDbObject : public TvGiDrawable {
public:
    TvDbObject();
    ~TvDbObject() override;
    TvDbObject(const TvDbObject&) = delete;
    TvDbObject& operator=(const TvDbObject&) = delete;

    static TvRxClass* desc();
    TvRxClass* isA() const override;

    TvDbHandle handle() const;
    TvDbHandle ownerHandle() const;

    Telv::ErrorStatus assertReadEnabled() const;
    Telv::ErrorStatus assertWriteEnabled(bool autoUndo = true, bool recordModified = true);
    bool isErased() const;
    bool isUndoing() const;

    virtual Telv::ErrorStatus dwgInFields(TvDbDwgFiler* filer);
    virtual Telv::ErrorStatus dwgOutFields(TvDbDwgFiler* filer) const;
    virtual Telv::ErrorStatus dxfInFields(TvDbDxfFiler* filer);
    virtual Telv::ErrorStatus dxfOutFields(TvDbDxfFiler* filer) const;

    // Notifications received as a persistent reactor of a watched object.
    virtual void cancelled(const TvDbObject* watched);
    virtual void copied(const TvDbObject* watched, const TvDbObject* copy);
    virtual void erased(const TvDbObject* watched, bool erasing);
    virtual void goodbye(const TvDbObject* watched);
    virtual void openedForModify(const TvDbObject* watched);
    virtual void modified(const TvDbObject* watched);
    virtual void subObjModified(const TvDbObject* watched, const TvDbObject* subObject);

    // The host's bookkeeping of this object.
    TvDbObjectImpl* impl() const { return impl_; }

private:
    TvDbObjectImpl* impl_;
};
