/*
 * Looks for the drawing item of a file record in steps, position before name, and returns at the
 * first hit together with the step that made it. An empty lookIn ends the search after the
 * position step.
 */
#include "network/drawing_match.h"

#include "exchange/exchange_model.h"
#include "network/import_plan.h"

PipeMatch MatchPipe(CivilSession& session, const QlPipe& record, const std::u16string& prefix,
                    const std::u16string& lookIn) {
    if (!record.usStruct || !record.dsStruct) return {MatchedBy::None, std::nullopt};
    const PlanPoint a{record.usStruct->easting, record.usStruct->northing};
    const PlanPoint b{record.dsStruct->easting, record.dsStruct->northing};
    if (auto found = session.PipeJoining(a, b)) return {MatchedBy::Position, std::move(found)};
    if (lookIn.empty()) return {MatchedBy::None, std::nullopt};
    // Skipped for an empty prefix, where a hit would be reported as PrefixedName instead of Name.
    // The two parts are joined as they stand, so a separator must be part of prefix: "SW " and
    // "7.000" look for "SW 7.000".
    if (!prefix.empty())
        if (auto found = session.PipeNamedIn(lookIn, prefix + record.name))
            return {MatchedBy::PrefixedName, std::move(found)};
    if (auto found = session.PipeNamedIn(lookIn, record.name))
        return {MatchedBy::Name, std::move(found)};
    return {MatchedBy::None, std::nullopt};
}

StructureMatch MatchStructure(CivilSession& session, const QlStruct& record,
                              const std::u16string& lookIn) {
    if (auto found = session.StructureStandingAt({record.easting, record.northing}))
        return {MatchedBy::Position, std::move(found)};
    if (lookIn.empty()) return {MatchedBy::None, std::nullopt};
    if (auto found = session.StructureNamedIn(lookIn, record.name))
        return {MatchedBy::Name, std::move(found)};
    return {MatchedBy::None, std::nullopt};
}
