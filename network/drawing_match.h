#pragma once
// Which drawing item represents a model pipe or structure. The update
// analysis and the import run both ask here, so that the item the overview
// names as found is the item the import updates.
#include <string>

#include "host/civil.h"
#include "parts/civil_session.h"

struct QlPipe;
struct QlStruct;

// How a model pipe was found; the searches run in this order and the first
// that finds a pipe wins.
enum class PipeFoundBy {
    None,          // the import creates the pipe
    Ends,          // a pipe joins its two structures' plan points, either way
    PrefixedName,  // a pipe has the name the import gives it: prefix and name
    PlainName,     // a pipe has the file's own name
};

struct PipeMatch {
    PipeFoundBy foundBy = PipeFoundBy::None;
    AutoRef<IPipe> pipe;  // null when none was found
};

// The drawing pipe that represents the record, searched in every network
// of the drawing. A record without both end structures matches nothing.
// Leaves the session's current network where the last search stopped: on
// the pipe's network when one was found.
PipeMatch MatchPipe(CivilSession& session, const QlPipe& record, const std::u16string& prefix);

// The name the import gives the pipe: the file's name when a pipe joins its
// ends, else the prefix followed by the file's name.
std::u16string ImportedPipeName(const QlPipe& record, PipeFoundBy foundBy,
                                const std::u16string& prefix);

// The prefix the import gives pipe names when the dialog's proposal, the
// file's prefix without surrounding blanks, is kept: with one space after
// it, or empty.
std::u16string ProposedPipePrefix(const std::u16string& filePrefix);

enum class StructureFoundBy {
    None,      // the import creates the structure
    Position,  // a structure stands at its plan point
    Name,      // a structure has its name, elsewhere
};

struct StructureMatch {
    StructureFoundBy foundBy = StructureFoundBy::None;
    AutoRef<IStructure> structure;  // null when none was found
};

// The drawing structure that represents the record, searched in every
// network, by position and then by name. Leaves the current network as
// MatchPipe does.
StructureMatch MatchStructure(CivilSession& session, const QlStruct& record);
