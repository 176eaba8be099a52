/*
 * Turns messages and count lines into text and prints them one by one on the host's command line.
 */
#include "network/import_console.h"

#include "host/editor.h"
#include "network/import_log_text.h"
#include "network/message_text.h"

void PrintMessages(const std::vector<ReportedMessage>& messages) {
    for (const ReportedMessage& m : messages) tvutPrintf(MessageText(m).c_str());
}

void PrintCounts(const ImportRecord& record) {
    for (const std::u16string& line : LogCountLines(record)) tvutPrintf(line.c_str());
}
