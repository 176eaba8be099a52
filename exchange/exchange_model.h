#pragma once
// The drainage network read from an exchange file: pipes and the structures
// (manholes) at their ends, held in arrays that own their records. Levels
// and plan coordinates are in drawing units; sizes are in millimetres.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "exchange/exchange_read_result.h"
#include "exchange/struct_name_index.h"

// Which values of a structure the file gave. A value the file did not give
// (absent, or no finite number) holds 0, which is no position or level.
struct QlStructGiven {
    bool diameter = false;
    bool width = false;
    bool easting = false;
    bool northing = false;
    bool coverLevel = false;
    bool invertLevel = false;  // some pipe end at the structure gave its invert
};

struct QlStruct {
    std::u16string name;  // identity of the structure within the network
    double diameter = 0;  // mm; first plan dimension of a box
    double width = 0;     // mm; 0 for a cylindrical structure
    double easting = 0;
    double northing = 0;
    double coverLevel = 0;
    double invertLevel = 0;  // lowest given invert of the pipe ends at it
    QlStructGiven given = {};
    int line = 0;  // line of the file that first named it; 0 unknown
};

// Which values of a pipe the file gave; see QlStructGiven.
struct QlPipeGiven {
    bool name = false;
    bool diameter = false;
    bool usInvert = false;
    bool dsInvert = false;  // needs the upstream invert and the fall in the XML format
    bool fall = false;      // the XML format's fall was given as a number
};

struct QlPipe {
    int shapeCode = 0;  // 0 circular; 10 to 16 rectangular
    std::u16string name;
    double diameter = 0;  // mm; width of a rectangular section
    double height = 0;    // mm; 0 for a circular section
    double dsInvert = 0;
    double usInvert = 0;
    QlStruct* usStruct = nullptr;  // not owned; null when the file names none
    QlStruct* dsStruct = nullptr;  // not owned; null when the file names none
    QlPipeGiven given = {};
    int line = 0;  // line of the file where the pipe's record starts; 0 unknown
};

// A record of the file that an import would merge into an earlier record.
enum class QlClashKind {
    PipeNumber,         // a pipe with the name of an earlier pipe
    PipeEnds,           // a pipe joining the positions an earlier pipe joins
    StructurePosition,  // a structure standing where an earlier one stands
    StructureValues,    // a structure named again with other values than first
};

struct QlClash {
    QlClashKind kind;
    std::u16string item;     // name of the later record
    int line = 0;            // line of the later record
    std::u16string earlier;  // name of the earlier record
    int earlierLine = 0;
    bool operator==(const QlClash&) const = default;
};

// Section height of a rectangular shape code.
struct ShapeHeightRow {
    int shapeCode;
    double height;  // mm
};
inline constexpr ShapeHeightRow ShapeHeightTable[] = {
    {10, 600}, {11, 800}, {12, 1000}, {13, 1200}, {14, 1500}, {15, 1800}, {16, 2000},
};
// Height for the shape code from ShapeHeightTable; 0 for any other code.
double ShapeHeight(int shapeCode);

// An ordered array that owns its records. Access by index is checked:
// GetAt returns null for an index outside the array instead of failing.
template <class Record>
class QlOwnedArray {
public:
    QlOwnedArray() = default;
    QlOwnedArray(const QlOwnedArray&) = delete;
    QlOwnedArray& operator=(const QlOwnedArray&) = delete;
    QlOwnedArray(QlOwnedArray&&) = default;
    QlOwnedArray& operator=(QlOwnedArray&&) = default;

    int GetCount() const { return static_cast<int>(records_.size()); }
    bool IsEmpty() const { return records_.empty(); }
    // Record at the index, or null when the index is negative or not below the count.
    Record* GetAt(int index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= records_.size()) return nullptr;
        return records_[static_cast<std::size_t>(index)].get();
    }
    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }

protected:
    std::vector<std::unique_ptr<Record>> records_;
};

class QlPipeArray : public QlOwnedArray<QlPipe> {
public:
    // Appends the pipe and returns it.
    QlPipe* Add(std::unique_ptr<QlPipe> pipe);
    // Deletes every pipe.
    void RemoveAll();
    // Deletes every pipe for which remove is true; the others keep their order.
    template <class Predicate>
    void RemoveIf(Predicate remove) {
        std::erase_if(records_, [&](const std::unique_ptr<QlPipe>& p) { return remove(*p); });
    }
};

// Structures in the order in which pipe ends first named them. Names are
// looked up through an index kept by Add that views the structures' own
// names; a structure's name must not be changed once it is in the array.
class QlStructArray : public QlOwnedArray<QlStruct> {
public:
    // Appends the structure and returns it.
    QlStruct* Add(std::unique_ptr<QlStruct> structure);
    // Makes room for count structures in all, so that adding them does not
    // grow the array or its index again.
    void Reserve(std::size_t count);
    // Deletes every structure.
    void RemoveAll();
    // First structure whose name equals the name exactly, or null.
    QlStruct* FindStruct(std::u16string_view name) const;
    // The structure of that name as reached by a pipe end: when the file
    // gave the end's invert, the structure's invertLevel is lowered to it if
    // it lies below, or set to it if no invert was given before. Null when
    // no structure has the name.
    QlStruct* ReachEnd(std::u16string_view name, double invert, bool invertGiven);
    // Links a pipe end to the structure named like candidate, which holds
    // what the end gives for it. A known structure is reached as by ReachEnd
    // and keeps its values; when the end gives one of them otherwise, a
    // StructureValues clash with candidate's line is added to repeated (when
    // not null). An unknown one is added as candidate with the end's invert.
    QlStruct* ReachOrAdd(QlStruct candidate, double invert, bool invertGiven,
                         std::vector<QlClash>* repeated);
    // Deletes every structure for which remove is true; the others keep
    // their order.
    template <class Predicate>
    void RemoveIf(Predicate remove);
    // The first of prefix1, prefix2, prefix3 ... that no structure carries.
    std::u16string UnusedName(std::u16string_view prefix);

private:
    void IndexNames();

    StructNameIndex byName_;
    // Per prefix, the number last found unused: structures are only ever
    // added, so no smaller number can become unused again.
    std::unordered_map<std::u16string, int> nextNumber_;
};

template <class Predicate>
void QlStructArray::RemoveIf(Predicate remove) {
    std::erase_if(records_, [&](const std::unique_ptr<QlStruct>& s) { return remove(*s); });
    IndexNames();
}

// Which network of a file with several to read: by name when byName is
// set, otherwise by index (0 is the first).
struct ExchangeNetworkChoice {
    int index = 0;
    std::u16string name;
    bool byName = false;
};

// A record of a LandXML file that the reader left out or completed, for the
// file box: the item, the line, and the name it refers to.
enum class QlReadNoteKind {
    DanglingStructure,   // a pipe names a structure (detail) that the network does not hold: left
                         // out
    SelfLoop,            // a pipe starts and ends at the same structure (detail): left out
    DuplicatePipe,       // a second pipe of an earlier pipe's name: left out
    DuplicateStructure,  // a second structure of an earlier one's name: left out
    NoSection,           // a pipe without a section element: left out
    DerivedInvert,   // a pipe end's invert (detail: "start" or "end") taken from the structure's
                     // only invert or sump
    DanglingInvert,  // a structure's Invert names a pipe (detail) that the network does not hold
    CurvedPipe,      // a pipe with a Center is read as straight between its ends
    ShapeMapped,  // a section (detail: the element) read as the rectangle of its width and height
    UnknownUnit,  // a unit name that is no length unit (item: "attribute=name"); its default is
                  // used
};

struct QlReadNote {
    QlReadNoteKind kind;
    std::u16string item;  // the pipe or structure
    int line = 0;
    std::u16string detail;
    bool operator==(const QlReadNote&) const = default;
};

// How the file's lengths were converted, for the file box (LandXML).
enum class QlUnitsNote {
    None,     // units declared, or a format without units
    NoUnits,  // no Units element: lengths read as metres, sizes as millimetres
};

// The model members of the importer. Declared in this order so that the
// structures are destroyed first, then the pipes, then the two strings.
class ExchangeModel {
public:
    // Reads the exchange file into pipes and structs, in the format its
    // content shows (the exchange XML, LandXML or the fixed-line text
    // format; exchange/exchange_format.h) and the encoding it declares.
    // The result counts the pipes read (0 when nothing could be read) and
    // says why and where reading stopped short. Every record notes its line
    // and which of its values the file gave; nothing is left out here (see
    // exchange/file_check.h for what an import may use).
    ExchangeReadResult ReadExchangeFile(const std::u16string& path);
    // As above, reading the chosen network of a file that holds several.
    ExchangeReadResult ReadExchangeFile(const std::u16string& path,
                                        const ExchangeNetworkChoice& choice);

    std::u16string networkName;
    std::u16string pipePrefix;
    QlPipeArray pipes;
    QlStructArray structs;
    // Structures that the file names again with other values than where it
    // first names them, in file order: only reading sees these. The other
    // clashes follow from the arrays (exchange/record_clashes.h).
    std::vector<QlClash> repeatedStructs;
    // The names of the networks the file holds, in file order, and the index
    // of the one read (-1 when none was).
    std::vector<std::u16string> networkNames;
    int networkIndex = -1;
    // Records left out or completed by the reader (LandXML), in file order.
    std::vector<QlReadNote> readNotes;
    QlUnitsNote unitsNote = QlUnitsNote::None;
};
