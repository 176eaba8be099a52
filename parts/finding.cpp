/*
 * Turns findings into display lines; the kind is itself the message number, so no table of texts
 * is kept here.
 */
#include "parts/finding.h"

#include <type_traits>

#include "shell/format.h"
#include "shell/message_catalog.h"

std::u16string FindingText(const Finding& finding) {
    std::vector<FormatArg> args;
    args.reserve(finding.values.size() + 1);
    // The item goes first, so the values follow from the second argument on.
    args.emplace_back(finding.item);
    for (const FindingValue& value : finding.values)
        std::visit(
            [&args](const auto& v) {
                // FindingInteger is unwrapped to a plain int.
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, FindingInteger>)
                    args.emplace_back(v.value);
                else args.emplace_back(v);
            },
            value);
    return FormatText(msgText(static_cast<int>(finding.kind)), args);
}

void AppendOverviewLines(const std::vector<Finding>& findings, std::vector<std::u16string>& lines) {
    for (const Finding& finding : findings) lines.push_back(FindingText(finding));
}
