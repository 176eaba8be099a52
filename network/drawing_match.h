#pragma once
// Which drawing item represents a file pipe or structure: the one rule the
// plan uses. A match by position looks in every network, since the same
// place is the same item; a match by name looks only in the network the
// import goes to (lookIn, empty for a new network: nowhere), since numbers
// like 7.000 repeat in every network.
#include <optional>
#include <string>

#include "parts/civil_session.h"

struct QlPipe;
struct QlStruct;
enum class MatchedBy;

struct PipeMatch {
    MatchedBy matchedBy;
    std::optional<FoundItem<IPipe>> found;  // none when nothing matched
};

// The drawing pipe for the record: one joining its two structures' plan
// points, either way, in any network; else in lookIn one named prefix and
// number, else one named with the number alone. A record without both end
// structures matches nothing.
PipeMatch MatchPipe(CivilSession& session, const QlPipe& record, const std::u16string& prefix,
                    const std::u16string& lookIn);

struct StructureMatch {
    MatchedBy matchedBy;
    std::optional<FoundItem<IStructure>> found;
};

// The drawing structure for the record: one standing at its plan point in
// any network, else one of its name in lookIn.
StructureMatch MatchStructure(CivilSession& session, const QlStruct& record,
                              const std::u16string& lookIn);
