#pragma once
// A message of the import run as data: its catalog number and the values
// that fill it. The run collects them per item; the command line, the log
// and the report format them where they are written.
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

// A name or text, a length, level or size, or a whole number.
using MessageArg = std::variant<std::u16string, double, long long>;

struct ReportedMessage {
    int number = 0;
    std::vector<MessageArg> args;
    bool operator==(const ReportedMessage&) const = default;
};

// Appends the message with its arguments.
inline void AddMessage(std::vector<ReportedMessage>& messages, int number,
                       std::initializer_list<MessageArg> args) {
    messages.push_back({number, std::vector<MessageArg>(args)});
}
