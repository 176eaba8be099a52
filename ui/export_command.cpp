/*
 * Writes one pipe network of the drawing to a file whose suffix picks the format. The command asks
 * for the network and then the path, reads the network into an ExchangeModel, has a writer turn
 * that model into bytes in memory, and only then opens the file. Trouble with single items is
 * printed and the export goes on, while a step that fails ends it. In both cases NoteIncomplete
 * sets the result variable for scripts.
 */
#include "ui/export_command.h"

#include <ctime>
#include <string>
#include <vector>

#include "exchange/exchange_writer.h"
#include "host/editor.h"
#include "host/files.h"
#include "host/ui.h"
#include "network/drawing_export.h"
#include "shell/format.h"
#include "shell/host_file.h"
#include "shell/message_catalog.h"
#include "shell/message_ids.h"
#include "xml/ascii_case.h"

namespace {

// None stands for a suffix that names no format; exportCommand stops on it before the network is
// read.
enum class ExportFormat { None, LandXml, ExchangeXml };

void Print(int message, std::initializer_list<FormatArg> args) {
    const std::u16string text = FormatText(msgText(message), args);
    tvutPrintf(text.c_str());
}

// Only the path's letters are folded, so suffix must be given in lower case: "NET.XML" then
// matches u".xml". The length test comes first because a path shorter than the suffix would make
// the unsigned start index wrap.
bool EndsWith(const std::u16string& path, std::u16string_view suffix) {
    if (path.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (AsciiLower(path[path.size() - suffix.size() + i]) != suffix[i]) return false;
    return true;
}

ExportFormat FormatOf(const std::u16string& path) {
    // The longer suffix needs its own test: the last four characters of "a.landxml" are "dxml",
    // not ".xml".
    if (EndsWith(path, u".xml") || EndsWith(path, u".landxml")) return ExportFormat::LandXml;
    if (EndsWith(path, u".qlx")) return ExportFormat::ExchangeXml;
    return ExportFormat::None;
}

// Dialogs unless FILEDIA says 0.
bool FileDialogsOn() {
    resbuf value;
    // The value is looked at only once the call has succeeded and given a short; otherwise the
    // answer is to use dialogs.
    return tvedGetVar(u"FILEDIA", &value) != kRtNorm || value.restype != kRtShort ||
           value.resval.rint != 0;
}

// The file to write: the host's save-file dialog, or a prompt.
bool AskFile(const std::u16string& network, std::u16string& path) {
    if (!FileDialogsOn())
        return tvedGetString(1, msgText(kMsgExportFilePrompt).c_str(), &path) == kRtNorm &&
               !path.empty();
    const std::u16string filter = msgText(kMsgExportFileFilter);
    // With the network "A" the dialog proposes "A.xml", so accepting the proposal gives LandXML.
    const std::u16string name = network + u".xml";
    TvFileDialog dialog(false, u"xml", name.c_str(), 0, filter.c_str());
    if (dialog.DoModal() != kIdOk) return false;
    path = dialog.GetPathName();
    return !path.empty();
}

// Writes the bytes through the host's replace mode: a new temporary file
// beside the target takes its place only when every byte was written, so a
// file that cannot be written leaves any old one as it was.
bool ReplaceFile(const std::u16string& path, const std::string& bytes) {
    HostFile file(path, TvFileMode::ReplaceBinary);
    const bool written = file.IsOpen() && file.WriteBytes(bytes);
    // Finish stands first in the && so that it runs even when opening or writing failed; success
    // needs both.
    return file.Finish() && written;
}

void ReportProblem(const ExchangeWriteProblem& problem, const std::u16string& network) {
    switch (problem.kind) {
    case ExchangeWriteProblemKind::PipeEndMissing: Print(kMsgExportPipeOpen, {problem.item}); break;
    case ExchangeWriteProblemKind::PipeLoop:
        Print(kMsgExportPipeLoop, {problem.item, problem.detail});
        break;
    case ExchangeWriteProblemKind::StructureAlone:
        Print(kMsgExportStructureAlone, {problem.item});
        break;
    case ExchangeWriteProblemKind::TooFewStructures:
        Print(kMsgExportTooFewStructures, {problem.item, network});
        break;
    case ExchangeWriteProblemKind::NameReplaced:
        Print(kMsgExportNameReplaced, {problem.item, problem.detail});
        break;
    case ExchangeWriteProblemKind::PipeNumberChanged:
        Print(kMsgExportPipeNumber, {problem.item, problem.detail});
        break;
    case ExchangeWriteProblemKind::SectionNotHeld:
        Print(kMsgExportSectionNotHeld, {problem.item});
        break;
    case ExchangeWriteProblemKind::BoxNotHeld: Print(kMsgExportBoxNotHeld, {problem.item}); break;
    }
}

LandXmlOrigin Origin() {
    LandXmlOrigin origin{u"Halvorn", u"1.0", u"2000-01-01", u"00:00:00"};
    const std::time_t now = std::time(nullptr);
    // The fixed date and time set above stay unless both strings can be made, so the pair is
    // replaced together or not at all. strftime returns 0 when its text does not fit; a date such
    // as 2000-01-01 takes 11 of the 16 chars with its terminator.
    const std::tm* local = now == static_cast<std::time_t>(-1) ? nullptr : std::localtime(&now);
    char date[16], time[16];
    if (local && std::strftime(date, sizeof date, "%Y-%m-%d", local) &&
        std::strftime(time, sizeof time, "%H:%M:%S", local)) {
        origin.date = std::u16string(date, date + std::char_traits<char>::length(date));
        origin.time = std::u16string(time, time + std::char_traits<char>::length(time));
    }
    return origin;
}

// Tells scripts that the command did not do all of its work.
void NoteIncomplete() {
    resbuf value;
    value.restype = kRtShort;
    value.resval.rint = 1;
    tvedSetVar(kCommandResultVariable, &value);
}

}  // namespace

void exportCommand() {
    CivilSession session;
    if (!session.initialised) {
        NoteIncomplete();
        return;
    }
    const std::vector<std::u16string> names = DrawingNetworkNames(session);
    if (names.empty()) {
        Print(kMsgExportNoNetworks, {});
        NoteIncomplete();
        return;
    }
    std::u16string network;
    if (tvedGetKeyword(msgText(kMsgExportNetworkPrompt).c_str(), names, &network) != kRtNorm) {
        NoteIncomplete();
        return;
    }
    std::u16string path;
    if (!AskFile(network, path)) {
        NoteIncomplete();
        return;
    }
    const ExportFormat format = FormatOf(path);
    if (format == ExportFormat::None) {
        Print(kMsgExportUnknownSuffix, {path});
        NoteIncomplete();
        return;
    }
    ExchangeModel model;
    const DrawingNetworkRead read = ReadDrawingNetwork(session, network, model);
    if (!read.found) {
        Print(kMsgExportNetworkMissing, {network});
        NoteIncomplete();
        return;
    }
    if (read.unreadItems > 0) Print(kMsgExportUnread, {read.unreadItems, network});
    const ExchangeWriteResult written =
        format == ExportFormat::LandXml ? WriteLandXml(model, Origin()) : WriteExchangeXml(model);
    // Problems are printed before the test for empty bytes, so the user also learns of them when
    // nothing is written.
    for (const ExchangeWriteProblem& problem : written.problems) ReportProblem(problem, network);
    if (written.bytes.empty()) {
        Print(kMsgExportNothingWritten, {path});
        NoteIncomplete();
        return;
    }
    if (!ReplaceFile(path, written.bytes)) {
        Print(kMsgExportCannotWrite, {path});
        NoteIncomplete();
        return;
    }
    Print(kMsgExportWritten, {written.structsWritten, written.pipesWritten, network, path});
    // The file is in place by now, but an item the reader or the writer had trouble with still
    // marks the run as incomplete.
    if (!written.problems.empty() || read.unreadItems > 0) NoteIncomplete();
}
