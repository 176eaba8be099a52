#pragma once
// The smallest model an import reads: one pipe "P" from structure A at
// (0, 0) to B at (10, 0), falling from invert 8 to 7.9.
#include <memory>
#include <utility>

#include "exchange/exchange_model.h"

namespace importtest {

inline void OnePipeModel(ExchangeModel& model) {
    QlStruct* a =
        model.structs.Add(std::make_unique<QlStruct>(QlStruct{u"A", 1200, 0, 0, 0, 10, 8}));
    QlStruct* b =
        model.structs.Add(std::make_unique<QlStruct>(QlStruct{u"B", 1200, 0, 10, 0, 10, 7.9}));
    auto p = std::make_unique<QlPipe>();
    p->name = u"P";
    p->diameter = 300;
    p->usInvert = 8;
    p->dsInvert = 7.9;
    p->usStruct = a;
    p->dsStruct = b;
    model.pipes.Add(std::move(p));
}

}  // namespace importtest
