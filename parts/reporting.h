#pragma once
// Placement messages: a catalog text filled with its arguments, printed on
// the command line, and optionally appended to the import log as printed.
// A ReportCapture collects them, with their numbers, for the run's record.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "shell/format.h"

// Prints the filled message on the command line.
void ReportOnConsole(int message, std::initializer_list<FormatArg> args);
// Prints the filled message and appends the same text to the import log.
void ReportOnConsoleAndLog(int message, std::initializer_list<FormatArg> args);

// One message as it was reported.
struct ReportedMessage {
    int number = 0;
    std::u16string text;  // as printed
    bool logged = false;  // also appended to the import log
    bool operator==(const ReportedMessage&) const = default;
};

// Collects every message reported while it lives. Captures nest: only the
// one made last collects until it ends.
class ReportCapture {
public:
    ReportCapture();
    ~ReportCapture();
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    // The messages collected so far, in the order they were reported.
    const std::vector<ReportedMessage>& Messages() const { return messages_; }
    void Add(ReportedMessage message) { messages_.push_back(std::move(message)); }

private:
    ReportCapture* previous_;
    std::vector<ReportedMessage> messages_;
};
