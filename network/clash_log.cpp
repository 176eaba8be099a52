/*
 * Reports each clash that FindClashes returns as one message on the console and in the log, its
 * number chosen by the clash kind.
 */
#include "exchange/record_clashes.h"
#include "network/clash_report.h"
#include "parts/reporting.h"
#include "shell/message_ids.h"

void LogClashes(const ExchangeModel& model) {
    for (const QlClash& c : FindClashes(model)) {
        // The values are passed by position, so their order must fit the message. A new clash kind
        // prints nothing until it gets a case here.
        switch (c.kind) {
        case QlClashKind::PipeNumber:
            ReportOnConsoleAndLog(kMsgPipeNumberMerged, {c.item, c.line, c.earlierLine});
            break;
        case QlClashKind::PipeEnds:
            ReportOnConsoleAndLog(kMsgPipeEndsMerged, {c.item, c.line, c.earlier, c.earlierLine});
            break;
        case QlClashKind::StructurePosition:
            ReportOnConsoleAndLog(kMsgStructurePositionMerged,
                                  {c.item, c.line, c.earlier, c.earlierLine});
            break;
        case QlClashKind::StructureValues:
            ReportOnConsoleAndLog(kMsgStructureValuesMerged, {c.item, c.line, c.earlierLine});
            break;
        }
    }
}
