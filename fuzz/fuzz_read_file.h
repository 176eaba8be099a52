#pragma once
// Shared by the reader fuzz targets: writes the input to a file with the
// suffix of the format, reads it, and checks the model's invariants.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "exchange/exchange_model.h"
#include "fuzz/fuzz_support.h"
#include "standin/fault.h"

inline void FuzzReadExchangeFile(const std::uint8_t* data, std::size_t size, const char* suffix)
{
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
        if (p->usStruct)
            FuzzCheck(!(p->usInvert < p->usStruct->invertLevel));
        if (p->dsStruct)
            FuzzCheck(!(p->dsInvert < p->dsStruct->invertLevel));
    }
    // A second read of the same file gives the same count from empty arrays.
    FuzzCheck(model.ReadExchangeFile(std::u16string(path.begin(), path.end())).pipeCount == count);
    // The stand-in counts host calls per file object; dropping the counts
    // keeps each run's allocations balanced, as the leak check expects.
    standin::ClearFaults();
}
