/*
 * Fills a catalog text, prints it and hands it to the innermost living capture; the logging
 * variant then also appends it to the import log.
 */
#include "parts/reporting.h"

#include <string>

#include "host/editor.h"
#include "shell/import_log.h"
#include "shell/message_catalog.h"

namespace {

// The capture collecting now; null when none lives.
ReportCapture* activeCapture = nullptr;

void Capture(int message, const std::u16string& text, bool logged) {
    if (activeCapture) activeCapture->Add({message, text, logged});
}

}  // namespace

// Captures must end in reverse order of creation, because each one restores the pointer it saved
// here.
ReportCapture::ReportCapture() : previous_(activeCapture) { activeCapture = this; }

ReportCapture::~ReportCapture() { activeCapture = previous_; }

void ReportOnConsole(int message, std::initializer_list<FormatArg> args) {
    const std::u16string text = FormatText(msgText(message), args);
    tvutPrintf(text.c_str());
    Capture(message, text, false);
}

void ReportOnConsoleAndLog(int message, std::initializer_list<FormatArg> args) {
    std::u16string text = FormatText(msgText(message), args);
    tvutPrintf(text.c_str());
    // Must precede the move below, which gives the text away; the capture gets its own copy.
    Capture(message, text, true);
    ImportLog().push_back(std::move(text));
}
