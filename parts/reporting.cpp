#include "parts/reporting.h"

#include <string>

#include "host/editor.h"
#include "shell/import_log.h"
#include "shell/message_catalog.h"

void ReportOnConsole(int message, std::initializer_list<FormatArg> args) {
    const std::u16string text = FormatText(msgText(message), args);
    tvutPrintf(text.c_str());
}

void ReportOnConsoleAndLog(int message, std::initializer_list<FormatArg> args) {
    std::u16string text = FormatText(msgText(message), args);
    tvutPrintf(text.c_str());
    ImportLog().push_back(std::move(text));
}
