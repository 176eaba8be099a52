// Host commands that show the civil document: civil.list and civil.summary.
#include <charconv>
#include <unordered_map>

#include "standin/civil/civil_internal.h"
#include "standin/civil/host_application.h"
#include "standin/civil/plan_command.h"
#include "standin/console.h"
#include "standin/host_extensions.h"

namespace standin::civil {

namespace {

// Fixed-point text with '.' whatever the locale.
std::string Fixed(double v, int digits = 3) {
    // Room for 64 characters: with three decimals, 60 digits before the point still fit, and a
    // longer number gives "?". The text has no terminating zero, so its end is taken from r.ptr.
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, digits);
    if (r.ec != std::errc()) return "?";
    return std::string(buffer, r.ptr);
}

std::string Quoted(const std::u16string& s) { return "\"" + ToUtf8(s) + "\""; }

std::string Plural(std::size_t n, const char* one, const char* many) {
    // Zero takes the plural: "0 pipes", "1 pipe", "2 pipes".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The size must not be null, unlike the style in StyleText.
std::string Part(const PartSize* size) {
    return Quoted(size->partId()) + " " + Quoted(size->name());
}

std::string StyleText(const Style* style) {
    return style ? "style " + Quoted(style->name()) : "no style";
}

void ListNetwork(const Network& n) {
    std::string out = "Network " + Quoted(n.name()) + ": " +
                      Plural(n.structures().size(), "structure", "structures") + ", " +
                      Plural(n.pipes().size(), "pipe", "pipes") + "\n";
    // The pipes at each structure, found in one pass.
    std::unordered_map<const Structure*, std::vector<const Pipe*>> connected;
    // Files each pipe under the structures at its ends, so that the structure loop need not search
    // all pipes again. The test against connection(0) lists a pipe only once when both its ends
    // meet the same structure.
    for (const Pipe* p : n.pipes())
        for (int e = 0; e < 2; ++e)
            if (const Structure* s = p->connection(e); s && (e == 0 || s != p->connection(0)))
                connected[s].push_back(p);
    for (const Structure* s : n.structures()) {
        TvGePoint3d p = s->position();
        out += "  structure " + Quoted(s->name()) + "  part " + Part(s->size()) + "  at (" +
               Fixed(p.x) + ", " + Fixed(p.y) + ")  top " + Fixed(s->topLevel()) + "  bottom " +
               Fixed(s->bottomLevel()) + "  rotation " + Fixed(s->rotation(), 4) + "  " +
               StyleText(s->style());
        // Uses find, since operator[] would add an empty entry for an unconnected structure. Such
        // a structure gets no "pipes" part in its line.
        if (auto it = connected.find(s); it != connected.end()) {
            out += "  pipes";
            for (const Pipe* pipe : it->second) out += " " + Quoted(pipe->name());
        }
        out += "\n";
    }
    for (const Pipe* p : n.pipes()) {
        TvGePoint3d a = p->start(), b = p->end();
        // The slope is a ratio, positive when the pipe falls from start to end. Falling from 10.0
        // to 9.8 over a plan length of 20 gives 0.01, shown as "1.00 %".
        out += "  pipe " + Quoted(p->name()) + "  part " + Part(p->size()) + "  (" + Fixed(a.x) +
               ", " + Fixed(a.y) + ", " + Fixed(a.z) + ") -> (" + Fixed(b.x) + ", " + Fixed(b.y) +
               ", " + Fixed(b.z) + ")  slope " + Fixed(p->slope() * 100.0, 2) + " %  ";
        // End 0 is the start and end 1 the end of the pipe, matching the order of the two points
        // before the arrow. An end without a structure shows "(none)".
        for (int e = 0; e < 2; ++e) {
            const Structure* s = p->connection(e);
            out += (e == 0 ? "from " : " to ") + (s ? Quoted(s->name()) : std::string("(none)"));
        }
        out += "  " + StyleText(p->style()) + "\n";
    }
    // The whole network is gathered first and written in one call, so a listing of several
    // networks makes one write for each.
    ConsoleWrite(out);
}

bool List(const std::vector<std::string>& args, std::string* error) {
    // Fetched anew at each run, because opening or starting a drawing replaces the document object
    // and a kept reference could outlive it.
    CivilDocument& doc = ActiveDocument();
    if (args.size() > 1) {
        *error = "usage: civil.list [NETWORK]";
        return false;
    }
    if (args.size() == 1) {
        // Arguments are UTF-8 while names in the document are UTF-16, so the name is converted
        // before the lookup. The error text can use the argument as it came.
        Network* n = doc.findNetwork(FromUtf8(args[0]));
        if (!n) {
            *error = "no network is named \"" + args[0] + "\"";
            return false;
        }
        ListNetwork(*n);
        return true;
    }
    // An empty document is a success with a message, not an error; the loop below then has nothing
    // to do.
    if (doc.networks().empty()) ConsoleWrite("No networks.\n");
    for (const Network* n : doc.networks()) ListNetwork(*n);
    return true;
}

const char* StateText(HostObjectState s) {
    switch (s) {
    case HostObjectState::Missing: return "missing";
    case HostObjectState::NoInterface: return "without its interface";
    case HostObjectState::Available: break;
    }
    // Available leaves the switch and ends here, which also gives the function a result on every
    // path.
    return "available";
}

bool Summary(const std::vector<std::string>& args, std::string* error) {
    if (!args.empty()) {
        *error = "usage: civil.summary";
        return false;
    }
    CivilDocument& doc = ActiveDocument();
    // Totals need a pass of their own because they are printed ahead of the lines for the single
    // networks.
    std::size_t pipes = 0, structures = 0;
    for (const Network* n : doc.networks()) {
        pipes += n->pipes().size();
        structures += n->structures().size();
    }
    std::string out = "Networks: " + std::to_string(doc.networks().size()) +
                      ", pipes: " + std::to_string(pipes) +
                      ", structures: " + std::to_string(structures) + "\n";
    for (const Network* n : doc.networks())
        out += "  " + Quoted(n->name()) + ": " + Plural(n->pipes().size(), "pipe", "pipes") + ", " +
               Plural(n->structures().size(), "structure", "structures") + "\n";
    out += "Parts lists: " + std::to_string(doc.partsLists().size()) + "\n";
    for (const PartsList* list : doc.partsLists()) {
        out += "  " + Quoted(list->name()) + ":\n";
        // Counts the sizes of each family without listing them, in the order in which the parts
        // list holds its families.
        for (const PartFamily* f : list->families())
            out += "    " + Quoted(f->partId()) + " (" +
                   (f->domain() == PartDomain::Pipe ? "pipe" : "structure") + ", " +
                   ToUtf8(f->shape()) + "): " + Plural(f->sizes().size(), "size", "sizes") + "\n";
    }
    // One line for each kind, such as: Pipe styles: "A" "B"  (default "A"). Without styles it
    // reads "none", and without a default style the bracket is left out.
    for (StyleKind kind : {StyleKind::Pipe, StyleKind::Structure}) {
        out += kind == StyleKind::Pipe ? "Pipe styles:" : "Structure styles:";
        for (const Style* s : doc.styles(kind)) out += " " + Quoted(s->name());
        if (doc.styles(kind).empty()) out += " none";
        const Style* d = doc.defaultStyle(kind);
        out += d ? "  (default " + Quoted(d->name()) + ")\n" : "\n";
    }
    // These are the settings as stored. They do not tell whether the host application has been
    // started, so "available" can appear while the running-object table has no entry for it.
    const HostSettings& h = CurrentHostSettings();
    // The first literal is made a std::string because two character pointers cannot be joined with
    // +.
    out += std::string("Host: host application ") + StateText(h.hostApplication) +
           ", pipe application " + StateText(h.pipeApplication) + ", land application " +
           StateText(h.landApplication) + ", active document " + StateText(h.activeDocument) + "\n";
    ConsoleWrite(out);
    return true;
}

// Registration happens as a side effect of initialising this constant, before any command can run;
// its value is not read here.
[[maybe_unused]] const bool kList = RegisterHostCommand(HostCommand{
    "civil.list", "civil.list [NETWORK]",
    "list the networks (or one) with their structures and pipes: parts, levels, connections", &List,
    true});
// Omits the last member, which the other two commands set to true, so it keeps its default here.
[[maybe_unused]] const bool kPlan =
    RegisterHostCommand(HostCommand{"civil.plan", kPlanUsage, kPlanHelp, &PlanCommand});
[[maybe_unused]] const bool kSummary =
    RegisterHostCommand(HostCommand{"civil.summary", "civil.summary",
                                    "count networks, pipes and structures (in all and per "
                                    "network); list parts lists, styles and host settings",
                                    &Summary, true});

}  // namespace

}  // namespace standin::civil
