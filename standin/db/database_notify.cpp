// The notifications of persistent reactors: each reactor of the watched
// object that is in the database, not erased and not a proxy receives the
// call and is readable meanwhile. Reactors whose notifications cause
// further notifications stop at a fixed depth.
#include <vector>

#include "standin/db/database_state.h"
#include "standin/db/object_impl.h"

namespace standin::db::detail {

namespace {

constexpr int kMaxNotificationDepth = 16;

template <class Notification>
void Notify(TvDbObject* watched, Notification notify) {
    Database& db = Db();
    if (db.dispatchDepth >= kMaxNotificationDepth) return;
    const std::vector<TvDbHandle> reactors = watched->impl()->reactors;
    for (TvDbHandle handle : reactors) {
        TvDbObject* reactor = Find(handle);
        if (!reactor || reactor->impl()->erased || AsProxy(reactor)) continue;
        ++db.dispatchDepth;
        ++reactor->impl()->notifying;
        notify(reactor);
        --reactor->impl()->notifying;
        --db.dispatchDepth;
    }
}

}  // namespace

void SetErased(TvDbObject* object, bool erasing) {
    object->impl()->erased = erasing;
    Notify(object, [&](TvDbObject* r) { r->erased(object, erasing); });
    NotifyModified(object);
}

void NotifyModified(TvDbObject* watched) {
    Notify(watched, [&](TvDbObject* r) { r->modified(watched); });
}

void NotifyCopied(TvDbObject* source, TvDbObject* copy) {
    Notify(source, [&](TvDbObject* r) { r->copied(source, copy); });
}

void NotifyGoodbye(TvDbObject* watched) {
    Notify(watched, [&](TvDbObject* r) { r->goodbye(watched); });
}

void SendOpenedForModify(TvDbObject* watched) {
    Notify(watched, [&](TvDbObject* r) { r->openedForModify(watched); });
}

}  // namespace standin::db::detail
