/*
 * Looks up the catalog text by the message's number and fills it with the values, each unpacked
 * from its variant in order.
 */
#include "network/message_text.h"

#include <type_traits>
#include <vector>

#include "shell/format.h"
#include "shell/message_catalog.h"

std::u16string MessageText(const ReportedMessage& message) {
    std::vector<FormatArg> args;
    args.reserve(message.args.size());
    for (const MessageArg& arg : message.args)
        std::visit([&args](const auto& v) { args.emplace_back(v); }, arg);
    return FormatText(msgText(message.number), args);
}
