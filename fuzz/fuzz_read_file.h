#pragma once
// Shared by the reader fuzz targets: writes the input to a file with the
// suffix of the format, reads it, and checks the model's invariants.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "exchange/exchange_model.h"
#include "exchange/record_check.h"
#include "exchange/record_clashes.h"
#include "fuzz/fuzz_support.h"
#include "standin/fault.h"

// After the incomplete records are set aside, every record left has what
// its placement needs, and every clash names records that are left.
inline void FuzzCheckImportable(ExchangeModel& model, ExchangeFormat format) {
    const int before = model.pipes.GetCount() + model.structs.GetCount();
    const int aside = static_cast<int>(SetAsideIncompleteRecords(model, format).size());
    FuzzCheck(model.pipes.GetCount() + model.structs.GetCount() + aside == before);
    std::unordered_set<const QlStruct*> structs;
    for (const auto& s : model.structs) {
        structs.insert(s.get());
        FuzzCheck(s->given.easting && s->given.northing && s->given.coverLevel &&
                  s->given.invertLevel);
        FuzzCheck(model.structs.FindStruct(s->name) == s.get());
    }
    for (const auto& p : model.pipes) {
        FuzzCheck(p->given.usInvert && p->given.dsInvert && p->given.diameter);
        FuzzCheck(!p->usStruct || structs.count(p->usStruct));
        FuzzCheck(!p->dsStruct || structs.count(p->dsStruct));
    }
    for (const QlClash& c : FindClashes(model)) {
        FuzzCheck(c.line >= 0 && c.earlierLine >= 0);
        const bool ofStructures =
            c.kind == QlClashKind::StructurePosition || c.kind == QlClashKind::StructureValues;
        FuzzCheck(!ofStructures ||
                  (model.structs.FindStruct(c.item) && model.structs.FindStruct(c.earlier)));
    }
}

inline void FuzzReadExchangeFile(const std::uint8_t* data, std::size_t size, const char* suffix) {
    const std::string path = FuzzTempFolder::Get().Write(std::string("input") + suffix, data, size);

    ExchangeModel model;
    ExchangeReadResult result = model.ReadExchangeFile(std::u16string(path.begin(), path.end()));
    int count = result.pipeCount;
    FuzzCheck(count == model.pipes.GetCount());
    FuzzCheck((result.status == ExchangeReadStatus::Ok) == result.description.empty());
    FuzzCheck(result.line >= 0 && result.column >= 0);
    std::unordered_set<const QlStruct*> structs;
    std::unordered_set<std::u16string> names;
    for (const auto& s : model.structs) {
        structs.insert(s.get());
        FuzzCheck(names.insert(s->name).second);  // names are unique
        FuzzCheck(model.structs.FindStruct(s->name) == s.get());
    }
    for (const auto& p : model.pipes) {
        FuzzCheck(!p->usStruct || structs.count(p->usStruct));
        FuzzCheck(!p->dsStruct || structs.count(p->dsStruct));
        // The invert level is the lowest of the inverts given at the structure.
        if (p->usStruct && p->given.usInvert)
            FuzzCheck(p->usStruct->given.invertLevel && !(p->usInvert < p->usStruct->invertLevel));
        if (p->dsStruct && p->given.dsInvert)
            FuzzCheck(p->dsStruct->given.invertLevel && !(p->dsInvert < p->dsStruct->invertLevel));
    }
    // A second read of the same file gives the same count from empty arrays.
    FuzzCheck(model.ReadExchangeFile(std::u16string(path.begin(), path.end())).pipeCount == count);
    FuzzCheckImportable(model, result.format);
    // The stand-in counts host calls per file object; dropping the counts
    // keeps each run's allocations balanced, as the leak check expects.
    standin::ClearFaults();
}
