// Undo of the drawing database: the steps recorded by the public calls,
// the last 256 of them kept, and undoing the last one.
#include <string>

#include "standin/db/database.h"
#include "standin/db/database_state.h"
#include "standin/db/dwg_filer.h"
#include "standin/db/dxf_filer.h"
#include "standin/db/object_impl.h"

namespace standin::db {

namespace detail {

namespace {

constexpr std::size_t kMaxUndoSteps = 256;

void PushStep(UndoStep step) {
    Database& db = Db();
    if (step.empty()) return;
    db.undo.push_back(std::make_shared<const UndoStep>(std::move(step)));
    while (db.undo.size() > kMaxUndoSteps) db.undo.pop_front();
}

// Undoes one action of a step.
void Revert(const UndoAction& action) {
    Database& db = Db();
    TvDbObject* object = Find(action.handle);
    if (!object) return;
    switch (action.kind) {
    case UndoAction::Kind::Create:
        NotifyGoodbye(object);
        db.promotionTried.erase(action.handle);
        db.objects.erase(action.handle);
        break;
    case UndoAction::Kind::Modify: {
        BufferDwgFiler filer(action.snapshot);
        ++object->impl()->internalAccess;
        const Telv::ErrorStatus status = object->dwgInFields(&filer);
        --object->impl()->internalAccess;
        if (status != Telv::eOk)
            Warn(Describe(object) + " could not be restored (status " + std::to_string(status) +
                 ")");
        NotifyModified(object);
        break;
    }
    case UndoAction::Kind::Erase: SetErased(object, false); break;
    case UndoAction::Kind::Unerase: SetErased(object, true); break;
    case UndoAction::Kind::Unrecorded: break;  // refused before the step is reverted
    }
}

}  // namespace

void Record(UndoAction action) {
    Database& db = Db();
    if (db.undoing) return;
    if (db.stepDepth > 0) db.openStep.push_back(std::move(action));
    else PushStep({std::move(action)});
}

StepScope::StepScope() {
    if (Db().stepDepth++ == 0) Db().openStep.clear();
}

StepScope::~StepScope() {
    Database& db = Db();
    if (--db.stepDepth == 0) PushStep(std::move(db.openStep));
}

bool Undoing() { return Db().undoing; }

}  // namespace detail

using namespace detail;

Telv::ErrorStatus Undo() {
    Enter();
    Database& db = Db();
    if (!Quiescent()) return Fail(Telv::eNotApplicable, "undo cannot run while objects are open");
    if (db.undo.empty()) return Fail(Telv::eNotApplicable, "there is nothing to undo");
    const UndoStep step = *db.undo.back();
    db.undo.pop_back();
    // A step with a change whose state before is unknown cannot be undone;
    // undoing any other step in its place would take back the wrong one.
    for (const UndoAction& action : step)
        if (action.kind == UndoAction::Kind::Unrecorded)
            return Fail(Telv::eNotApplicable,
                        "the last step may have changed object " + FormatHandle(action.handle) +
                            " without recording its state before (its filing failed); it cannot be "
                            "undone and was dropped; nothing was undone");
    db.undoing = true;
    for (auto it = step.rbegin(); it != step.rend(); ++it) Revert(*it);
    db.undoing = false;
    return Telv::eOk;
}

std::size_t UndoStepCount() { return Db().undo.size(); }

}  // namespace standin::db
