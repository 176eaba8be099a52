#pragma once
// What the update analysis found for one model item, as data: the kind of
// finding, the item's name and the values that go with it. The overview
// shows findings as catalog lines; other reports can read them as they are.
#include <string>
#include <variant>
#include <vector>

#include "shell/message_ids.h"

// Each kind is the number of the catalog text that shows it.
enum class FindingKind {
    StructureNew = kMsgStructureNew,              // no values
    StructureRenamed = kMsgStructureRenamed,      // drawing name, new name
    StructureElsewhere = kMsgStructureElsewhere,  // file x, y; drawing x, y
    StructureBottom = kMsgStructureBottom,        // drawing bottom, file invert
    StructureSize = kMsgStructureSize,            // drawing size, file size (texts)
    StructurePosition = kMsgStructurePosition,    // drawing x, y, z; file x, y, cover
    PipeNew = kMsgPipeNew,                        // no values
    PipeRenamed = kMsgPipeRenamed,                // drawing name, new name
    PipeStartMoved = kMsgPipeStartMoved,          // file x, y; drawing x, y
    PipeEndMoved = kMsgPipeEndMoved,              // file x, y; drawing x, y
    PipeStartInvert = kMsgPipeStartInvert,        // drawing invert, file invert
    PipeEndInvert = kMsgPipeEndInvert,            // drawing invert, file invert
    PipeSlope = kMsgPipeSlope,                    // drawing slope, slope from the file
    PipeSize = kMsgPipeSize,                      // drawing size, file size (texts)
    // What the import cannot do. The item of a catalog finding is the
    // catalog's domain; of the others, the model pipe or structure.
    PipeCatalogMissing = kMsgPipeCatalogMissing,            // units, files tried (text)
    StructureCatalogMissing = kMsgStructureCatalogMissing,  // units, files tried (text)
    PipeNoSizeInList = kMsgPipeNoSizeInList,                // parts list
    PipeNoSection = kMsgPipeNoSection,                      // shape code
    StructureNoSizeInList = kMsgStructureNoSizeInList,      // parts list
    StructureTooShallow = kMsgStructureTooShallow,  // parts list, size (text), least depth, depth
    StructureTooDeep = kMsgStructureTooDeep,  // parts list, size (text), greatest depth, depth
    StructureInvertAboveCover = kMsgStructureInvertAboveCover,  // invert, cover
    // Records of the file that the import merges into an earlier record;
    // the item is the later record.
    PipeNumberClash = kMsgPipeNumberClash,                // line; line of the earlier pipe
    PipeEndsClash = kMsgPipeEndsClash,                    // line; earlier pipe, its line
    StructurePositionClash = kMsgStructurePositionClash,  // line; earlier structure, its line
    StructureValuesClash = kMsgStructureValuesClash,      // line; line of the values used
    // What the plan does beyond the comparison; the item is the file's.
    PipeNameRenamed = kMsgPipeNameRenamed,                  // drawing name, new name
    PipeInOtherNetwork = kMsgPipeInOtherNetwork,            // network of the pipe found
    StructureInOtherNetwork = kMsgStructureInOtherNetwork,  // network of the structure found
    PipeSmallerSize = kMsgPipeSmallerSize,                  // wanted size, chosen size (texts)
    StructureSmallerSize = kMsgStructureSmallerSize,        // wanted size, chosen size (texts)
    // Items of the target network that the file does not hold; the item is
    // the drawing's.
    PipeNotInFile = kMsgPipeNotInFile,            // network
    StructureNotInFile = kMsgStructureNotInFile,  // network
};

// A line of the file or another whole number, shown with %d.
struct FindingInteger {
    int value = 0;
    bool operator==(const FindingInteger&) const = default;
};

// A name or size text, or a length, level or slope, or a whole number.
using FindingValue = std::variant<std::u16string, double, FindingInteger>;

struct Finding {
    FindingKind kind;
    std::u16string item;  // name of the model pipe or structure (see FindingKind)
    std::vector<FindingValue> values;
    bool operator==(const Finding&) const = default;
};

// The overview line of a finding: its catalog text filled with the item's
// name and then its values.
std::u16string FindingText(const Finding& finding);

// Appends the overview line of every finding, in order.
void AppendOverviewLines(const std::vector<Finding>& findings, std::vector<std::u16string>& lines);
