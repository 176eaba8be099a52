/*
 * Turns one network model into the complete bytes of a LandXML or an exchange XML document,
 * appending UTF-16 text to one string and converting it at the end. Both writers start from
 * WritablePipes, so the code after it follows either pipe end without a null check. WriteLandXml
 * lists structures before pipes and therefore groups the pipes by structure first.
 * WriteExchangeXml nests the structures inside each pipe, remembers which ones it has counted, and
 * passes names through CodePageNames before writing them. The model is only read, through raw
 * pointers that must stay valid during the call.
 */
#include "exchange/exchange_writer.h"

#include <charconv>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "exchange/exchange_reader.h"
#include "host/files.h"

namespace {

// The shortest text that reads back as the same number.
std::u16string Number(double value) {
    // NaN and infinity have no plain decimal form, so they are written as 0.
    if (!std::isfinite(value)) value = 0;
    // Negative zero compares equal to 0, so this assignment replaces it with positive zero.
    if (value == 0) value = 0;  // no "-0"
    char buffer[64];
    // Without a format argument to_chars picks the shorter of fixed and exponent notation, so
    // 100000 comes out as 1e+05. The shortest form of a double fits easily in 64 characters, so
    // the error code is not examined.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::u16string(buffer, result.ptr);
}

// Text for an attribute value or element text of standard XML. Characters
// that XML 1.0 cannot hold at all become U+FFFD.
std::u16string Escaped(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        default:
            if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') out += char16_t(0xFFFD);
            else out += c;
        }
    }
    return out;
}

// The pipes that can be written: both ends known and different.
std::vector<const QlPipe*> WritablePipes(const ExchangeModel& model,
                                         std::vector<ExchangeWriteProblem>& problems) {
    // Keeps model order, which becomes the order of the pipes in both formats. The pointers are
    // borrowed from the model.
    std::vector<const QlPipe*> pipes;
    for (const auto& pipe : model.pipes) {
        if (!pipe->usStruct || !pipe->dsStruct)
            problems.push_back({ExchangeWriteProblemKind::PipeEndMissing, pipe->name, {}});
        else if (pipe->usStruct == pipe->dsStruct)
            problems.push_back(
                {ExchangeWriteProblemKind::PipeLoop, pipe->name, pipe->usStruct->name});
        else pipes.push_back(pipe.get());
    }
    return pipes;
}

// The pipes meeting at one structure. A writable pipe has two different ends, so it appears once
// in the out list of one structure and once in the in list of another.
struct StructEnds {
    std::vector<const QlPipe*> out;  // pipes that start here
    std::vector<const QlPipe*> in;   // pipes that end here
};

std::string Utf8(std::u16string_view text) {
    std::string bytes;
    TvWideToMultiByte(65001, text, &bytes, nullptr);
    return bytes;
}

}  // namespace

ExchangeWriteResult WriteLandXml(const ExchangeModel& model, const LandXmlOrigin& origin) {
    ExchangeWriteResult result;
    const std::vector<const QlPipe*> pipes = WritablePipes(model, result.problems);
    // Used for lookup only. Output follows the model's own lists, so the unordered iteration order
    // never reaches the file.
    std::unordered_map<const QlStruct*, StructEnds> ends;
    for (const QlPipe* pipe : pipes) {
        ends[pipe->usStruct].out.push_back(pipe);
        ends[pipe->dsStruct].in.push_back(pipe);
    }
    std::vector<const QlStruct*> structs;
    for (const auto& s : model.structs) {
        if (ends.count(s.get())) structs.push_back(s.get());
        else result.problems.push_back({ExchangeWriteProblemKind::StructureAlone, s->name, {}});
    }
    // Returns before any text is built, so bytes stays empty and both counters stay 0, while the
    // problems collected so far are kept.
    if (structs.size() < 2) {
        for (const QlStruct* s : structs)
            result.problems.push_back({ExchangeWriteProblemKind::TooFewStructures, s->name, {}});
        for (const QlPipe* pipe : pipes)
            result.problems.push_back({ExchangeWriteProblemKind::TooFewStructures, pipe->name, {}});
        return result;
    }

    std::u16string x;
    x += u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    x += u"<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" "
         u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         u"xsi:schemaLocation=\"http://www.landxml.org/schema/LandXML-1.2 "
         u"http://www.landxml.org/schema/LandXML-1.2/LandXML-1.2.xsd\" version=\"1.2\" date=\"" +
         Escaped(origin.date) + u"\" time=\"" + Escaped(origin.time) + u"\">\n";
    x += u"  <Units>\n    <Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" "
         u"volumeUnit=\"cubicMeter\" temperatureUnit=\"celsius\" pressureUnit=\"HPA\" "
         u"diameterUnit=\"meter\" widthUnit=\"meter\" heightUnit=\"meter\" "
         u"elevationUnit=\"meter\"/>\n  </Units>\n";
    x += u"  <Application name=\"" + Escaped(origin.application) +
         u"\" desc=\"qlexport\" version=\"" + Escaped(origin.version) + u"\"/>\n";
    x += u"  <PipeNetworks>\n    <PipeNetwork name=\"" + Escaped(model.networkName) +
         u"\" pipeNetType=\"storm\">\n      <Structs>\n";
    for (const QlStruct* s : structs) {
        x += u"        <Struct name=\"" + Escaped(s->name) + u"\" elevRim=\"" +
             Number(s->coverLevel) + u"\"";
        // A sump level that was not given is left out rather than written as a number.
        if (s->given.invertLevel) x += u" elevSump=\"" + Number(s->invertLevel) + u"\"";
        x += u">\n          <Center>" + Number(s->northing) + u" " + Number(s->easting) +
             u"</Center>\n";
        // A positive width marks a box, anything else a cylinder. Structure and pipe sizes are
        // divided by 1000 to match the metres declared in Units, so 1200 becomes 1.2; levels and
        // coordinates are written undivided.
        if (s->width > 0)
            x += u"          <RectStruct length=\"" + Number(s->diameter / 1000) + u"\" width=\"" +
                 Number(s->width / 1000) + u"\"/>\n";
        else x += u"          <CircStruct diameter=\"" + Number(s->diameter / 1000) + u"\"/>\n";
        const StructEnds& at = ends[s];
        // A pipe arriving here contributes its downstream invert, and one leaving contributes its
        // upstream invert. refPipe links by text, so it must be escaped just as the Pipe name
        // below is.
        for (const QlPipe* pipe : at.in)
            x += u"          <Invert elev=\"" + Number(pipe->dsInvert) +
                 u"\" flowDir=\"in\" refPipe=\"" + Escaped(pipe->name) + u"\"/>\n";
        for (const QlPipe* pipe : at.out)
            x += u"          <Invert elev=\"" + Number(pipe->usInvert) +
                 u"\" flowDir=\"out\" refPipe=\"" + Escaped(pipe->name) + u"\"/>\n";
        x += u"        </Struct>\n";
        ++result.structsWritten;
    }
    x += u"      </Structs>\n      <Pipes>\n";
    for (const QlPipe* pipe : pipes) {
        x += u"        <Pipe name=\"" + Escaped(pipe->name) + u"\" refStart=\"" +
             Escaped(pipe->usStruct->name) + u"\" refEnd=\"" + Escaped(pipe->dsStruct->name) +
             u"\">\n";
        // Shape code 0 is circular. For other codes diameter holds the width, so 900 with height
        // 600 gives width 0.9 and height 0.6.
        if (pipe->shapeCode == 0)
            x += u"          <CircPipe diameter=\"" + Number(pipe->diameter / 1000) + u"\"/>\n";
        else
            x += u"          <RectPipe width=\"" + Number(pipe->diameter / 1000) + u"\" height=\"" +
                 Number(pipe->height / 1000) + u"\"/>\n";
        x += u"        </Pipe>\n";
        ++result.pipesWritten;
    }
    x += u"      </Pipes>\n";
    x += u"      <Feature name=\"qlexport\">\n        <Property label=\"pipePrefix\" value=\"" +
         Escaped(model.pipePrefix) + u"\"/>\n      </Feature>\n";
    x += u"    </PipeNetwork>\n  </PipeNetworks>\n</LandXML>\n";
    result.bytes = Utf8(x);
    return result;
}

namespace {

// Must agree with the encoding declared in the XML header of WriteExchangeXml, because the same
// value drives the name check and the final conversion.
constexpr std::uint32_t kExchangeXmlCodePage = 1252;

// An attribute value as the exchange XML reader takes it back: its escape
// character (the backslash) doubled, and the references it decodes.
std::u16string ExchangeEscaped(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text) {
        switch (c) {
        case u'\\': out += u"\\\\"; break;
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The name in windows-1252; a character it lacks becomes '?', and the
// name is reported once.
class CodePageNames {
public:
    // Keeps a reference to the caller's list, which must outlive this object.
    explicit CodePageNames(std::vector<ExchangeWriteProblem>& problems) : problems_(problems) {}

    // Converts the name to the code page and back, so the caller gets the text as the file will
    // hold it and can compare or report that.
    std::u16string Held(const std::u16string& name) {
        std::string bytes;
        bool lossy = false;
        TvWideToMultiByte(kExchangeXmlCodePage, name, &bytes, &lossy);
        if (!lossy) return name;
        std::u16string held;
        TvMultiByteToWide(kExchangeXmlCodePage, bytes, false, &held);
        // The same structure name comes by once per connected pipe, so only the first successful
        // insert reports it.
        if (reported_.insert(name).second)
            problems_.push_back({ExchangeWriteProblemKind::NameReplaced, name, held});
        return held;
    }

private:
    std::vector<ExchangeWriteProblem>& problems_;
    std::unordered_set<std::u16string> reported_;
};

}  // namespace

// Unlike the LandXML writer, this one has no minimum: without a writable pipe it still gives a
// document, with an empty Pipes element.
ExchangeWriteResult WriteExchangeXml(const ExchangeModel& model) {
    ExchangeWriteResult result;
    const std::vector<const QlPipe*> pipes = WritablePipes(model, result.problems);
    CodePageNames names(result.problems);
    std::unordered_set<const QlStruct*> written;
    // Called for each pipe end, so a structure joining three pipes is written three times but
    // counted once. The box check has to precede the insert, which would otherwise make every
    // structure look already written.
    auto manhole = [&](const char16_t* element, const QlStruct& s) {
        if (s.width > 0 && written.count(&s) == 0)
            result.problems.push_back({ExchangeWriteProblemKind::BoxNotHeld, s.name, {}});
        if (written.insert(&s).second) ++result.structsWritten;
        return u"      <" + std::u16string(element) + u" Name=\"" +
               ExchangeEscaped(names.Held(s.name)) + u"\" Diameter=\"" + Number(s.diameter) +
               u"\" Easting=\"" + Number(s.easting) + u"\" Northing=\"" + Number(s.northing) +
               u"\" CoverLevel=\"" + Number(s.coverLevel) + u"\"/>\n";
    };
    std::u16string x;
    x += u"<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<Quenlow>\n <Site>\n  <Networks>\n";
    x += u"   <Network Name=\"" + ExchangeEscaped(names.Held(model.networkName)) +
         u"\" PipePrefix=\"" + ExchangeEscaped(names.Held(model.pipePrefix)) +
         u"\">\n    <Pipes>\n";
    for (const QlPipe* pipe : pipes) {
        const std::u16string name = names.Held(pipe->name);
        // Tests the name after replacement, since that is what the reader will see. For example,
        // 2.5 reads as 2.500 and is reported, while 1.001 stays as it is.
        const std::u16string readAs = NormalisedPipeNumber(name);
        if (readAs != name)
            result.problems.push_back(
                {ExchangeWriteProblemKind::PipeNumberChanged, pipe->name, readAs});
        if (pipe->shapeCode != 0)
            result.problems.push_back({ExchangeWriteProblemKind::SectionNotHeld, pipe->name, {}});
        // The downstream invert is not written itself; the reader subtracts Fall from USIL.
        // Inverts 12.5 and 12.25 give a Fall of 0.25, and a pipe that rises gets a negative one.
        x += u"     <Pipe PipeNumber=\"" + ExchangeEscaped(name) + u"\" USIL=\"" +
             Number(pipe->usInvert) + u"\" Fall=\"" + Number(pipe->usInvert - pipe->dsInvert) +
             u"\" Diameter=\"" + Number(pipe->diameter) + u"\">\n";
        // Separate statements fix the order of the calls, and so of the problems they add;
        // operands of one + expression could be evaluated in either order.
        x += manhole(u"USManhole", *pipe->usStruct);
        x += manhole(u"DSManhole", *pipe->dsStruct);
        x += u"     </Pipe>\n";
        ++result.pipesWritten;
    }
    // Has to follow the pipe loop, which is what fills the set of written structures.
    for (const auto& s : model.structs)
        if (!written.count(s.get()))
            result.problems.push_back({ExchangeWriteProblemKind::StructureAlone, s->name, {}});
    x += u"    </Pipes>\n   </Network>\n  </Networks>\n </Site>\n</Quenlow>\n";
    // Loss is not asked for here: the names have already been through Held, and the rest of the
    // text is ASCII.
    TvWideToMultiByte(kExchangeXmlCodePage, x, &result.bytes, nullptr);
    return result;
}
