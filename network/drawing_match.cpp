/*
 * Looks for a record's counterpart in the drawing by geometry first and by name second, and
 * returns at the first hit. The session's searches fill the match's reference directly, and
 * foundBy records which one succeeded. That value is also what ImportedPipeName needs to settle
 * the name.
 */
#include "network/drawing_match.h"

#include "exchange/exchange_model.h"
#include "network/import_choices.h"

PipeMatch MatchPipe(CivilSession& session, const QlPipe& record, const std::u16string& prefix) {
    PipeMatch match;
    // Without both structures there are no end points, and the names are not tried either.
    if (!record.usStruct || !record.dsStruct) return match;
    const PlanPoint a{record.usStruct->easting, record.usStruct->northing};
    const PlanPoint b{record.dsStruct->easting, record.dsStruct->northing};
    if (session.FindPipeByEnds(a, b, match.pipe)) {
        match.foundBy = PipeFoundBy::Ends;
        return match;
    }
    const std::u16string prefixed = prefix + record.name;
    // An empty prefix would only repeat the plain search below.
    if (!prefix.empty() && session.FindPipeByName(prefixed, match.pipe)) {
        match.foundBy = PipeFoundBy::PrefixedName;
        return match;
    }
    if (session.FindPipeByName(record.name, match.pipe)) {
        match.foundBy = PipeFoundBy::PlainName;
        return match;
    }
    // Keeps the rule that None comes with a null reference, whatever the failed searches left
    // there.
    match.pipe.reset();
    return match;
}

std::u16string ImportedPipeName(const QlPipe& record, PipeFoundBy foundBy,
                                const std::u16string& prefix) {
    // With prefix "A ", a pipe found by its plain name "12" becomes "A 12"; one found by its ends
    // stays "12".
    return foundBy == PipeFoundBy::Ends ? record.name : prefix + record.name;
}

std::u16string ProposedPipePrefix(const std::u16string& filePrefix) {
    std::u16string prefix = TrimmedBlanks(filePrefix);
    if (!prefix.empty()) prefix += u' ';
    return prefix;
}

StructureMatch MatchStructure(CivilSession& session, const QlStruct& record) {
    StructureMatch match;
    if (session.FindStructureAt({record.easting, record.northing}, match.structure)) {
        match.foundBy = StructureFoundBy::Position;
        return match;
    }
    if (session.FindStructureByName(record.name, match.structure)) {
        match.foundBy = StructureFoundBy::Name;
        return match;
    }
    match.structure.reset();
    return match;
}
