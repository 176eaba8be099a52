/*
 * Builds the opening and closing lines of the import log by filling catalog messages with values
 * from the run's record.
 */
#include "network/import_log_text.h"

#include "shell/format.h"
#include "shell/message_catalog.h"
#include "shell/message_ids.h"

namespace {

// Both count messages receive the four numbers in this one order, so their placeholders must agree
// with it.
std::u16string CountLine(int message, const OutcomeCounts& counts) {
    return FormatText(msgText(message),
                      {counts.created, counts.updated, counts.unchanged, counts.notImported});
}

}  // namespace

std::vector<std::u16string> LogHeaderLines(const ImportRecord& record) {
    return {
        FormatText(msgText(kMsgLogRunTime), {record.startTime}),
        FormatText(msgText(kMsgLogExchangeFile), {record.exchangeFile}),
        FormatText(msgText(kMsgLogTargetNetwork), {record.network}),
        FormatText(msgText(kMsgLogPartsList), {record.partsList}),
    };
}

// The counts are taken from the record at the call, so it must already hold the outcomes of the
// run.
std::vector<std::u16string> LogCountLines(const ImportRecord& record) {
    return {CountLine(kMsgLogStructureCounts, CountOutcomes(record, ItemKind::Structure)),
            CountLine(kMsgLogPipeCounts, CountOutcomes(record, ItemKind::Pipe))};
}
