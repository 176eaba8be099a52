#pragma once
// The records of the exchange file that an import merges into an earlier
// record (exchange/record_clashes.h): shown in the overview after the other
// findings, and named in the import log by the run.
#include <vector>

#include "exchange/exchange_model.h"
#include "parts/finding.h"

// Appends one finding per clash of the model's records (FindClashes), in
// file order.
void AppendClashFindings(const std::vector<QlClash>& clashes, std::vector<Finding>& findings);
