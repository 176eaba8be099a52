/*
 * Writes the record of an import run to two files, a text log and a binary-mode report. Both
 * writers work alike: open the file, write every piece while remembering whether one failed,
 * finish the file, and report a failure on the command line. Each returns true only for a complete
 * file.
 */
#include "network/import_output.h"

#include <string>
#include <vector>

#include "network/import_console.h"
#include "network/import_log_text.h"
#include "network/import_report.h"
#include "network/message_text.h"
#include "shell/host_file.h"
#include "shell/message_ids.h"

namespace {

// Reports on the command line that a file was not created or not written
// completely; false.
bool ReportUnwritten(int message, const char16_t* name) {
    PrintMessages({{message, {std::u16string(name)}}});
    return false;
}

bool WriteLog(const ImportRecord& record) {
    HostFile file(kImportLogFileName, TvFileMode::ReplaceText);
    if (!file.IsOpen()) return ReportUnwritten(kMsgRecordNotCreated, kImportLogFileName);
    bool written = true;
    const auto write = [&](const std::vector<std::u16string>& lines) {
        // The write stands before the && so that it still runs after an earlier failure; one
        // failed line does not keep later ones out of the log.
        for (const std::u16string& line : lines) written = file.WriteWide(line) && written;
    };
    const auto writeMessages = [&](const std::vector<ReportedMessage>& messages) {
        for (const ReportedMessage& m : messages)
            written = file.WriteWide(MessageText(m)) && written;
    };
    write(LogHeaderLines(record));
    writeMessages(record.messages);
    for (const ItemRecord& item : record.items) writeMessages(item.placement.messages);
    write(LogCountLines(record));
    // Finish comes first in the condition, so it is called even when a write has already failed.
    if (!file.Finish() || !written) return ReportUnwritten(kMsgRecordCutShort, kImportLogFileName);
    return true;
}

bool WriteReport(const ImportRecord& record) {
    HostFile file(kImportReportFileName, TvFileMode::ReplaceBinary);
    if (!file.IsOpen()) return ReportUnwritten(kMsgRecordNotCreated, kImportReportFileName);
    bool written = true;
    WriteImportReport(record,
                      [&](std::string_view piece) { written = file.WriteBytes(piece) && written; });
    if (!file.Finish() || !written)
        return ReportUnwritten(kMsgRecordCutShort, kImportReportFileName);
    return true;
}

}  // namespace

bool WriteImportFiles(const ImportRecord& record) {
    // Both results are taken before they are combined; a failed log therefore does not prevent the
    // report.
    const bool log = WriteLog(record);
    const bool report = WriteReport(record);
    return log && report;
}
