#pragma once
// Before an import, the records that lack a value their placement needs are
// set aside, so that nothing is placed at a position or level the file did
// not give: structures without easting, northing or cover level; pipes
// without both inverts or their size; the pipes that lose an end with a
// structure set aside; and structures that no pipe end gives an invert. A
// pipe size far beyond any part (kLargestUsablePipeSizeMm) is a value that
// placement cannot use either: such a pipe is set aside as well.
#include <string>
#include <vector>

#include "exchange/exchange_model.h"

enum class IncompleteKind {
    PipeValues,       // detail: the file's names of the values the pipe lacks
    StructureValues,  // detail: the same for the structure
    PipeEnd,          // detail: the name of the structure at its end that is set aside
    StructureInvert,  // no pipe end that is kept or set aside gives its invert
    PipeSize,         // detail: the file's name of the size no part comes near
};

// Pipe sizes above this (mm; more than ten times any pipe or culvert made)
// are set aside: no part comes near them, and levels computed from them
// would lose the file's inverts.
inline constexpr double kLargestUsablePipeSizeMm = 100000;

struct IncompleteRecord {
    IncompleteKind kind;
    int line = 0;         // where the record starts in the file; 0 when unknown
    std::u16string name;  // of the pipe or structure
    // The values the record lacks as the file names them: attribute names
    // for the XML format, line numbers for the text format, joined by ", ".
    std::u16string detail;
    bool operator==(const IncompleteRecord&) const = default;
};

// Removes the incomplete records from the model, with the clashes they take
// part in, and returns them in file order. The invert level of a structure
// that keeps pipes becomes the lowest invert of the pipes kept at it. Pipes
// made from comments and pipes that name no structure at an end stay.
std::vector<IncompleteRecord> SetAsideIncompleteRecords(ExchangeModel& model,
                                                        ExchangeFormat format);
