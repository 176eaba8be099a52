/*
 * Turns clashes between exchange records into findings, one for one and in the same order,
 * appended behind whatever the list already holds.
 */
#include "exchange/record_clashes.h"
#include "network/clash_report.h"

namespace {

Finding ClashFinding(const QlClash& c) {
    const FindingInteger line{c.line};
    const FindingInteger earlierLine{c.earlierLine};
    switch (c.kind) {
    case QlClashKind::PipeNumber:
        return {FindingKind::PipeNumberClash, c.item, {line, earlierLine}};
    case QlClashKind::PipeEnds:
        return {FindingKind::PipeEndsClash, c.item, {line, c.earlier, earlierLine}};
    case QlClashKind::StructurePosition:
        return {FindingKind::StructurePositionClash, c.item, {line, c.earlier, earlierLine}};
    // Leaves the switch for the return below it, so the function also returns a finding for a kind
    // that no case names.
    case QlClashKind::StructureValues: break;
    }
    return {FindingKind::StructureValuesClash, c.item, {line, earlierLine}};
}

}  // namespace

void AppendClashFindings(const std::vector<QlClash>& clashes, std::vector<Finding>& findings) {
    for (const QlClash& clash : clashes) findings.push_back(ClashFinding(clash));
}
