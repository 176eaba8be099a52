/*
 * Fills the model from a file and refuses the result unless a complete pipe remains, so the caller
 * gets either an accepted model or one emptied of pipes and structures.
 */
#include "exchange/file_check.h"

namespace {

// Leaves check.read and check.setAside alone, so the reason for the refusal can still be
// explained.
void Refuse(ExchangeModel& model, ExchangeFileCheck& check, FileRefusal refusal) {
    model.pipes.RemoveAll();
    model.structs.RemoveAll();
    model.repeatedStructs.clear();
    check.accepted = false;
    check.refusal = refusal;
}

}  // namespace

ExchangeFileCheck CheckExchangeFile(ExchangeModel& model, const std::u16string& path,
                                    const ExchangeNetworkChoice& choice) {
    ExchangeFileCheck check;
    check.read = model.ReadExchangeFile(path, choice);
    if (check.read.status != ExchangeReadStatus::Ok) {
        Refuse(model, check, FileRefusal::NotRead);
        return check;
    }
    check.setAside = SetAsideIncompleteRecords(model, check.read.format);
    if (model.pipes.IsEmpty()) {
        Refuse(model, check,
               check.setAside.empty() ? FileRefusal::NoPipes : FileRefusal::NothingLeft);
        return check;
    }
    check.accepted = true;
    return check;
}
