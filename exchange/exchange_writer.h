#pragma once
// Writers of one network of the exchange model: LandXML 1.2 text in UTF-8,
// and the exchange XML in windows-1252. Both give the bytes of the whole
// file with the records the format cannot hold, each left out or changed
// and named, so that nothing is dropped silently. They need no host beyond
// its code-page conversion.
#include <string>
#include <vector>

#include "exchange/exchange_model.h"

enum class ExchangeWriteProblemKind {
    PipeEndMissing,  // a pipe without a structure at an end: left out
    PipeLoop,        // a pipe whose ends are the same structure: left out
    StructureAlone,  // a structure that no written pipe reaches (LandXML needs an invert): left out
    TooFewStructures,   // fewer than two structures to write (LandXML): nothing written
    NameReplaced,       // a name with characters the code page lacks: written with '?' for them
    PipeNumberChanged,  // a pipe name the exchange XML reads as another number: written, detail is
                        // what it reads as
    SectionNotHeld,     // a rectangular pipe in the exchange XML: written as circular of its width
    BoxNotHeld,  // a box structure in the exchange XML: written as cylinder of its first dimension
};

struct ExchangeWriteProblem {
    ExchangeWriteProblemKind kind;
    std::u16string item;    // the pipe or structure
    std::u16string detail;  // the written name or number, where it helps
    bool operator==(const ExchangeWriteProblem&) const = default;
};

struct ExchangeWriteResult {
    std::string bytes;  // the whole file; empty when nothing could be written
    int pipesWritten = 0;
    int structsWritten = 0;
    std::vector<ExchangeWriteProblem> problems;  // in model order
};

// What the LandXML file says about where it comes from.
struct LandXmlOrigin {
    std::u16string application;  // Application@name
    std::u16string version;      // Application@version
    std::u16string date;         // LandXML@date, "YYYY-MM-DD"
    std::u16string time;         // LandXML@time, "hh:mm:ss"
};

// LandXML 1.2: every unit declared and every length in metres, Center as
// "northing easting", one Invert per connected pipe end with refPipe and
// flowDir, the section from shape and size, the pipe-name prefix in a
// Feature of the network.
ExchangeWriteResult WriteLandXml(const ExchangeModel& model, const LandXmlOrigin& origin);

// The exchange XML as its reader reads it: one Pipe per pipe with its two
// manholes, the network's Name and PipePrefix.
ExchangeWriteResult WriteExchangeXml(const ExchangeModel& model);
