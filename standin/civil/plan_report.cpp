// The import report of the last run, read for the plan's colours. Extra
// fields are ignored; items the plan cannot use are skipped, not refused.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "standin/civil/plan.h"
#include "standin/console.h"

namespace standin::civil {
namespace {

using json = nlohmann::json;

// Reads the JSON import report into the lookup tables by which plan items are coloured. The text
// passes a chain of checks on the file, its size, syntax, nesting, version and item list, and the
// first that fails gives the reason for the user. Entries are then filed under kind, network and
// name. The result is handed over at the very end, so a refused report leaves the caller's
// ImportReport unchanged. Two further functions give each outcome its style class and its legend
// text.
constexpr std::uintmax_t kMaxReportSize = 256u * 1024 * 1024;
constexpr int kMaxDepth = 64;

bool ReadText(const std::string& path, std::string* text, std::string* why) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        *why = "there is no file " + path;
        return false;
    }
    // A directory or a named pipe is turned away before the open, which could block on a pipe.
    if (!std::filesystem::is_regular_file(status)) {
        *why = path + " is not a file";
        return false;
    }
    // Checked before the text is allocated, since the whole file is held in memory.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxReportSize) {
        *why = path + " is too large";
        return false;
    }
    std::ifstream f(path, std::ios::binary);
    text->assign(static_cast<std::size_t>(size), '\0');
    // An empty file skips the read and is refused later by Parse as not JSON; a file that has
    // shrunk since it was measured fails the read.
    if (!f || (size > 0 && !f.read(text->data(), static_cast<std::streamsize>(size)))) {
        *why = "cannot read " + path;
        return false;
    }
    return true;
}

// Parses without exceptions; values nested deeper than kMaxDepth are not
// built, and make the report unreadable.
bool Parse(const std::string& text, json* root, std::string* why) {
    bool tooDeep = false;
    json::parser_callback_t limit = [&tooDeep](int depth, json::parse_event_t, json&) {
        // Returning false merely drops the value and parsing goes on; the flag is needed to tell
        // that the result has lost something.
        if (depth > kMaxDepth) tooDeep = true;
        return depth <= kMaxDepth;
    };
    *root = json::parse(text, limit, false, false);
    if (root->is_discarded()) {
        *why = "not JSON";
        return false;
    }
    if (tooDeep) {
        *why = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    return true;
}

// The string member of an object, or empty.
std::u16string Text(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return {};
    return FromUtf8(it->get_ref<const std::string&>());
}

// *kind stays unset when false is returned, so callers must skip the item.
bool Kind(const json& object, PlanKind* kind) {
    const std::u16string k = Text(object, "kind");
    if (k == u"pipe") *kind = PlanKind::Pipe;
    else if (k == u"structure") *kind = PlanKind::Structure;
    else return false;
    return true;
}

// An unknown or missing outcome becomes Other, so the item still counts as listed in the report.
PlanOutcome Outcome(const std::u16string& text) {
    if (text == u"created") return PlanOutcome::Created;
    if (text == u"updated") return PlanOutcome::Updated;
    if (text == u"unchanged") return PlanOutcome::Unchanged;
    if (text == u"notImported") return PlanOutcome::NotImported;
    return PlanOutcome::Other;
}

// A size that is not an exact match, or messages printed for the item.
bool HasProblem(const json& item) {
    const auto size = item.find("size");
    if (size != item.end() && size->is_object()) {
        const auto exact = size->find("exactMatch");
        // A missing exactMatch is no problem; it must be present and false.
        if (exact != size->end() && exact->is_boolean() && !exact->get<bool>()) return true;
    }
    const auto messages = item.find("messages");
    return messages != item.end() && messages->is_array() && !messages->empty();
}

void ReadItems(const json& items, ImportReport* out) {
    for (const json& item : items) {
        PlanKind kind;
        if (!item.is_object() || !Kind(item, &kind)) continue;
        // The drawing item it became; none when it was not imported.
        const auto drawing = item.find("drawingItem");
        const bool placed = drawing != item.end() && drawing->is_object();
        const std::u16string name = placed ? Text(*drawing, "name") : std::u16string();
        const std::u16string network = placed ? Text(*drawing, "network") : std::u16string();
        // Without a name there is nothing in the drawing to match, so the item is merely counted.
        if (name.empty()) {
            ++out->itemsWithoutDrawingName;
            continue;
        }
        const PlanOutcome outcome = Outcome(Text(item, "outcome"));
        // The kind is part of the key, so a pipe and a structure of the same name in one network
        // stay apart.
        const ImportReport::Key key{kind, network, name};
        out->outcomes.emplace(key, outcome);
        if (HasProblem(item)) out->problems.insert(key);
        // Each network is listed once, in order of first appearance; an item that was not imported
        // does not make its network a target.
        if (outcome != PlanOutcome::NotImported && !network.empty() &&
            std::find(out->targetNetworks.begin(), out->targetNetworks.end(), network) ==
                out->targetNetworks.end())
            out->targetNetworks.push_back(network);
    }
}

// The target network's items that the file lacks; they lie in the report's
// target network.
void ReadMissing(const json& missing, const std::u16string& network, ImportReport* out) {
    for (const json& item : missing) {
        PlanKind kind;
        if (!item.is_object() || !Kind(item, &kind)) continue;
        const std::u16string name = Text(item, "name");
        // A repeated entry lands on the same key. The network is empty when the report names none.
        if (!name.empty()) out->missingFromFile[ImportReport::Key{kind, network, name}] = true;
    }
}

}  // namespace

bool ReadImportReport(const std::string& path, ImportReport* out, std::string* why) {
    std::string text;
    if (!ReadText(path, &text, why)) return false;
    json root;
    if (!Parse(text, &root, why)) {
        *why = path + ": " + *why;
        return false;
    }
    if (!root.is_object()) {
        *why = path + ": not an import report (no object)";
        return false;
    }
    auto version = root.find("version");
    // The version must be a JSON integer: 1 is accepted, 1.0 and "1" are not.
    if (version == root.end() || !version->is_number_integer() || version->get<long long>() != 1) {
        *why = path + ": not an import report of version 1";
        return false;
    }
    // Without its list of items a report would colour every drawing item as
    // one the file lacks.
    auto items = root.find("items");
    if (items == root.end() || !items->is_array()) {
        *why = path + ": not an import report (\"items\" is not an array)";
        return false;
    }
    ImportReport report;
    ReadItems(*items, &report);
    const std::u16string target = Text(root, "network");
    // The report's own network counts as a target even if no item was placed in it.
    if (!target.empty() && std::find(report.targetNetworks.begin(), report.targetNetworks.end(),
                                     target) == report.targetNetworks.end())
        report.targetNetworks.push_back(target);
    if (auto missing = root.find("notInFile"); missing != root.end() && missing->is_array())
        ReadMissing(*missing, target, &report);
    if (auto drawing = root.find("drawing"); drawing != root.end() && drawing->is_object()) {
        // Set even when file or revision is missing and thus empty; ReportDescribesDrawing then
        // skips the file but still compares the revision.
        report.namesDrawing = true;
        report.drawingFile = Text(*drawing, "file");
        report.drawingRevision = Text(*drawing, "revision");
    }
    *out = std::move(report);
    return true;
}

// These names go into the picture as class attributes, so they must match its styles. The switch
// has no default label, so a compiler with switch warnings on can point out an outcome added
// later.
const char* OutcomeClass(PlanOutcome outcome) {
    switch (outcome) {
    case PlanOutcome::Created: return "created";
    case PlanOutcome::Updated: return "updated";
    case PlanOutcome::Unchanged: return "unchanged";
    case PlanOutcome::NotImported: return "failed";
    case PlanOutcome::MissingFromFile: return "missing";
    case PlanOutcome::Other: return "other";
    case PlanOutcome::None: break;
    }
    return "plain";
}

// Shown in the legend keys of a coloured plan, where None stands for drawing items the report does
// not mention.
const char* OutcomeLegend(PlanOutcome outcome) {
    switch (outcome) {
    case PlanOutcome::Created: return "created";
    case PlanOutcome::Updated: return "updated";
    case PlanOutcome::Unchanged: return "unchanged";
    case PlanOutcome::NotImported: return "not imported";
    case PlanOutcome::MissingFromFile: return "in the drawing, not in the file";
    case PlanOutcome::Other: return "other outcome";
    case PlanOutcome::None: break;
    }
    return "not in the report";
}

}  // namespace standin::civil
