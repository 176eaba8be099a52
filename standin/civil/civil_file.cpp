// The civil document and the host settings in the drawing file: the
// sections "civil" and "host".
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "standin/civil/civil_internal.h"
#include "standin/civil/drawing_identity.h"
#include "standin/civil/host_application.h"
#include "standin/console.h"
#include "standin/drawing_file.h"

namespace standin::civil {

using json = nlohmann::json;

namespace {

std::string Utf8(const std::u16string& s) { return ToUtf8(s); }

// Builds the element path used in error messages. An empty path means the top level of the
// section, where the key stands alone without a leading dot: "networks[0]" and "name" give
// "networks[0].name", while "" and "networks" give "networks".
std::string Item(const std::string& path, const char* key) {
    return path.empty() ? std::string(key) : path + "." + key;
}

// The index counts from zero, so "pipes[2]" in an error is the third pipe of the array.
std::string Index(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

// The value under key of an object, or of a compact object (the items of
// the networks are read so), or null.
const json* Find(const json& v, const char* key) {
    // For a plain object the pointer leads into v itself, so it is good only while v lives and is
    // not changed.
    if (v.is_object()) {
        auto it = v.find(key);
        return it == v.end() ? nullptr : &*it;
    }
    // A value that is not a plain object falls through to here, so every reading method built on
    // Find works the same on both forms.
    return CompactFind(v, key);
}

// Reads the parts of a JSON value, naming the element in each error.
class Reader {
public:
    // The error text belongs to the caller and must outlive the reader. The pointer must not be
    // null, as fail writes through it without a test.
    explicit Reader(std::string* error) : error_(error) {}

    // Returns false in every case, so a caller can report and leave in one statement. A second
    // call would overwrite the first message, which is why the loading methods stop at the first
    // failure.
    bool fail(const std::string& path, const std::string& what) {
        *error_ = path.empty() ? what : path + ": " + what;
        return false;
    }

    // An object with no keys but the allowed ones.
    bool object(const json& v, const std::string& path,
                std::initializer_list<const char*> allowed) {
        // True for an allowed key. For another one, fail runs as the right side of the "or" and
        // supplies both the message and the false result.
        auto check = [&](const std::string& key) {
            bool known = false;
            for (const char* k : allowed) known = known || key == k;
            return known || fail(path, "unknown key \"" + key + "\"");
        };
        // The compact form is tested before is_object, because it has its own way to list keys and
        // must not end in the "expected an object" error.
        if (IsCompactObject(v)) {
            // Its place's keys are the allowed ones; the others in the order
            // of an object's keys (sorted), as the first unknown one is named.
            std::vector<std::string> keys = CompactOtherKeys(v);
            std::sort(keys.begin(), keys.end());
            for (const std::string& key : keys)
                if (!check(key)) return false;
            return true;
        }
        if (!v.is_object()) return fail(path, "expected an object");
        for (auto it = v.begin(); it != v.end(); ++it)
            if (!check(it.key())) return false;
        return true;
    }

    // An array under key (absent or null: none).
    bool array(const json& v, const char* key, const std::string& path, const json** out) {
        *out = nullptr;
        // Success with a null result means there is nothing to read. Callers therefore test the
        // pointer in their loop condition and treat an absent array like an empty one.
        const json* it = Find(v, key);
        if (!it || it->is_null()) return true;
        // A compact object is turned down explicitly, so that one is never walked as if it were a
        // list of elements.
        if (!it->is_array() || IsCompactObject(*it))
            return fail(Item(path, key), "expected an array");
        *out = it;
        return true;
    }

    // Reads an optional or required text. Absent and null count as the same; when the text is not
    // required, both succeed and leave the caller's value in out untouched. The present flag is
    // what tells an absent text from an empty one: "" sets it to true.
    bool text(const json& v, const char* key, const std::string& path, bool required,
              std::u16string* out, bool* present = nullptr) {
        if (present) *present = false;
        const json* it = Find(v, key);
        if (!it || it->is_null()) {
            if (required) return fail(Item(path, key), "missing");
            return true;
        }
        if (!it->is_string()) return fail(Item(path, key), "expected a text");
        *out = FromUtf8(it->get_ref<const std::string&>());
        if (present) *present = true;
        return true;
    }

    // A required text that must also have at least one character. On the "must not be empty"
    // failure out has already been replaced by the empty text, so it is of use only after success.
    bool name(const json& v, const char* key, const std::string& path, std::u16string* out) {
        if (!text(v, key, path, true, out)) return false;
        if (out->empty()) return fail(Item(path, key), "must not be empty");
        return true;
    }

    // Follows the rules of text: an absent or null optional number succeeds and keeps the caller's
    // value. A structure without "rotation" thus keeps the 0 that LoadNetwork set before the call.
    bool number(const json& v, const char* key, const std::string& path, bool required, double* out,
                bool* present = nullptr) {
        if (present) *present = false;
        const json* it = Find(v, key);
        if (!it || it->is_null()) {
            if (required) return fail(Item(path, key), "missing");
            return true;
        }
        if (!it->is_number()) return fail(Item(path, key), "expected a number");
        // Integers are accepted and become doubles, so 300 and 300.0 read alike.
        double d = it->get<double>();
        // NaN and infinity have no form in JSON, so a value that could not be written again is
        // stopped at the element that holds it.
        if (!std::isfinite(d)) return fail(Item(path, key), "expected a finite number");
        *out = d;
        if (present) *present = true;
        return true;
    }

    // Unlike text and number, a point has no optional form: an absent key is "missing", and null
    // fails as not being an array. The result is written only after all three coordinates have
    // passed, so a failure leaves out as it was.
    bool point(const json& v, const char* key, const std::string& path, TvGePoint3d* out) {
        const json* it = Find(v, key);
        if (!it) return fail(Item(path, key), "missing");
        if (!it->is_array() || it->size() != 3 || IsCompactObject(*it))
            return fail(Item(path, key), "expected an array of three numbers [x, y, z]");
        double c[3];
        // The coordinates are gathered in a local array first; a bad third number must not leave a
        // half-changed point behind.
        for (std::size_t i = 0; i < 3; ++i) {
            const json& e = (*it)[i];
            if (!e.is_number() || !std::isfinite(e.get<double>()))
                return fail(Item(path, key), "expected an array of three numbers [x, y, z]");
            c[i] = e.get<double>();
        }
        *out = TvGePoint3d{c[0], c[1], c[2]};
        return true;
    }

private:
    std::string* error_;
};

// The order x, y, z is the one that Reader::point reads and TextWriter::Point writes.
json Point(const TvGePoint3d& p) { return json::array({p.x, p.y, p.z}); }

// The two words are the ones LoadPartsList accepts for "domain"; a change here needs the same
// change there, or saved files no longer load.
const char* DomainText(PartDomain d) { return d == PartDomain::Pipe ? "pipe" : "structure"; }

// The words must stay those that LoadHost compares with. Available leaves the switch and shares
// the final return, so the function returns a text on every path.
const char* StateText(HostObjectState s) {
    switch (s) {
    case HostObjectState::Missing: return "missing";
    case HostObjectState::NoInterface: return "no-interface";
    case HostObjectState::Available: break;
    }
    return "available";
}

}  // namespace

// Reads and writes the civil section with access to the objects' state.
struct CivilFileAccess {
    // Builds the whole section as JSON: the catalog first, then the networks added to it.
    // TextWriter writes the same networks without this tree, so a key added, dropped or made
    // conditional here needs the same change in WriteStructure or WritePipe, and in the key lists
    // of LoadNetwork and of the registration below.
    static json Save(const CivilDocument& doc) {
        json out = SaveCatalog(doc);
        json networks = json::array();
        for (Network* n : doc.networks()) {
            json structures = json::array();
            for (Structure* s : n->structures()) {
                // Parts list, part id and size name together identify the size; LoadPart looks it
                // up by these three. The bottom level is written for every structure, so loading
                // restores it rather than relying on the level a new structure gets.
                json item{{"name", Utf8(s->name())},
                          {"partsList", Utf8(s->size()->partsListName())},
                          {"partId", Utf8(s->partId())},
                          {"size", Utf8(s->size()->name())},
                          {"location", Point(s->position())},
                          {"rotation", s->rotation()},
                          {"bottom", s->bottomLevel()}};
                // No key is written for a structure without a style, and LoadStyle turns the
                // absent key back into a null style.
                if (s->style()) item["style"] = Utf8(s->style()->name());
                structures.push_back(std::move(item));
            }
            json pipes = json::array();
            for (Pipe* p : n->pipes()) {
                json item{
                    {"name", Utf8(p->name())},     {"partsList", Utf8(p->size()->partsListName())},
                    {"partId", Utf8(p->partId())}, {"size", Utf8(p->size()->name())},
                    {"start", Point(p->start())},  {"end", Point(p->end())}};
                if (p->style()) item["style"] = Utf8(p->style()->name());
                // Position 0 is the start and 1 the end of the pipe, the same numbering that
                // LoadNetwork uses when it fills the ends.
                const char* endKeys[2] = {"startStructure", "endStructure"};
                // An end is saved only if its structure is in the network being written. Loading
                // looks the name up in the pipe's own network, so the name of a structure
                // elsewhere would fail there or attach the pipe to a namesake.
                for (int e = 0; e < 2; ++e)
                    if (Structure* s = p->connection(e); s && s->network() == n)
                        item[endKeys[e]] = Utf8(s->name());
                // The test is for presence, not for the value, so a set option of 0 is still
                // written.
                if (p->resetOption()) item["resetOption"] = *p->resetOption();
                pipes.push_back(std::move(item));
            }
            networks.push_back(json{{"name", Utf8(n->name())},
                                    {"structures", std::move(structures)},
                                    {"pipes", std::move(pipes)}});
        }
        out["networks"] = std::move(networks);
        return out;
    }

    // The parts lists, the styles and their defaults.
    static json SaveCatalog(const CivilDocument& doc) {
        // The result can stand alone: Load accepts a section without "networks", so a catalog
        // saved by itself can be read back by the same code. Save and WriteText add the networks
        // to it.
        json out = json::object();
        json lists = json::array();
        for (PartsList* list : doc.partsLists()) {
            json families = json::array();
            for (PartFamily* f : list->families()) {
                json sizes = json::array();
                for (PartSize* s : f->sizes()) {
                    json data = json::object();
                    for (const auto& [field, value] : s->data()) {
                        if (field == kFieldPartId) continue;  // always the family's part id
                        // The kind of the value decides the JSON type, and LoadSize takes the kind
                        // back from it: the number 0.5 stays a number and the text "0.5" stays a
                        // text.
                        if (const double* d = std::get_if<double>(&value)) data[Utf8(field)] = *d;
                        else data[Utf8(field)] = Utf8(std::get<std::u16string>(value));
                    }
                    // "data" is written even when no field is left in it, because LoadSize
                    // requires the key.
                    sizes.push_back(json{{"name", Utf8(s->name())}, {"data", std::move(data)}});
                }
                json family{{"partId", Utf8(f->partId())},
                            {"domain", DomainText(f->domain())},
                            {"shape", Utf8(f->shape())},
                            {"sizes", std::move(sizes)}};
                // An empty description is left out; loading starts from an empty text, so both
                // forms read back the same.
                if (!f->description().empty()) family["description"] = Utf8(f->description());
                families.push_back(std::move(family));
            }
            lists.push_back(json{{"name", Utf8(list->name())}, {"families", std::move(families)}});
        }
        out["partsLists"] = std::move(lists);
        for (StyleKind kind : {StyleKind::Pipe, StyleKind::Structure}) {
            json names = json::array();
            for (Style* s : doc.styles(kind)) names.push_back(Utf8(s->name()));
            bool pipe = kind == StyleKind::Pipe;
            out[pipe ? "pipeStyles" : "structureStyles"] = std::move(names);
            // Without a default style the key is absent, and Load then does not call
            // setDefaultStyle for that kind.
            if (Style* d = doc.defaultStyle(kind))
                out[pipe ? "defaultPipeStyle" : "defaultStructureStyle"] = Utf8(d->name());
        }
        return out;
    }

    // Whether every number that Save writes as a double is finite: the data
    // of every size, and each structure's location, rotation and bottom and
    // each pipe's start and end. Keep it in step with Save.
    static bool SavedNumbersFinite(const CivilDocument& doc) {
        auto finite = [](const TvGePoint3d& p) {
            return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        };
        for (PartsList* list : doc.partsLists())
            for (PartFamily* f : list->families())
                for (PartSize* s : f->sizes())
                    for (const auto& entry : s->data())
                        if (const double* d = std::get_if<double>(&entry.second);
                            d && !std::isfinite(*d))
                            return false;
        for (Network* n : doc.networks()) {
            for (Structure* s : n->structures())
                if (!finite(s->position()) || !std::isfinite(s->rotation()) ||
                    !std::isfinite(s->bottomLevel()))
                    return false;
            for (Pipe* p : n->pipes())
                if (!finite(p->start()) || !finite(p->end())) return false;
        }
        return true;
    }

    // Fills doc in order of dependence: parts lists, then styles, then networks, because
    // structures and pipes name sizes and styles that must already be there. Nothing is undone on
    // failure, so doc may then hold part of the section; a caller that needs all or nothing loads
    // into a document of its own, as LoadCivil does.
    static bool Load(const json& v, CivilDocument* doc, std::string* error) {
        Reader r(error);
        if (!r.object(v, "",
                      {"partsLists", "pipeStyles", "structureStyles", "defaultPipeStyle",
                       "defaultStructureStyle", "networks"}))
            return false;
        const json* lists = nullptr;
        if (!r.array(v, "partsLists", "", &lists)) return false;
        for (std::size_t i = 0; lists && i < lists->size(); ++i)
            if (!LoadPartsList((*lists)[i], Index("partsLists", i), doc, r)) return false;
        for (StyleKind kind : {StyleKind::Pipe, StyleKind::Structure}) {
            bool pipe = kind == StyleKind::Pipe;
            const char* key = pipe ? "pipeStyles" : "structureStyles";
            const json* names = nullptr;
            if (!r.array(v, key, "", &names)) return false;
            for (std::size_t i = 0; names && i < names->size(); ++i) {
                const json& e = (*names)[i];
                std::string path = Index(key, i);
                if (!e.is_string()) return r.fail(path, "expected a style name");
                std::u16string name = FromUtf8(e.get_ref<const std::string&>());
                if (name.empty()) return r.fail(path, "must not be empty");
                // The name goes straight to addStyle, whose null result is taken to mean that the
                // kind already has a style of that name.
                if (!doc->addStyle(kind, name))
                    return r.fail(path, "the style \"" + Utf8(name) + "\" is listed twice");
            }
            // The default is read after the list of its kind, so that it can be found among the
            // styles just added, whatever the order of the keys in the file.
            const char* defaultKey = pipe ? "defaultPipeStyle" : "defaultStructureStyle";
            std::u16string name;
            bool present = false;
            if (!r.text(v, defaultKey, "", false, &name, &present)) return false;
            Style* style = present ? doc->findStyle(kind, name) : nullptr;
            if (present && (!style || !doc->setDefaultStyle(kind, style)))
                return r.fail(defaultKey, "no " + std::string(pipe ? "pipe" : "structure") +
                                              " style is named \"" + Utf8(name) + "\"");
        }
        const json* networks = nullptr;
        if (!r.array(v, "networks", "", &networks)) return false;
        for (std::size_t i = 0; networks && i < networks->size(); ++i)
            if (!LoadNetwork((*networks)[i], Index("networks", i), doc, r)) return false;
        return true;
    }

    // Appends the civil section as the drawing file's text has it at the top
    // level (nested two spaces deep): the parts lists and styles through the
    // JSON writer, the networks, which are nearly all of a large drawing,
    // written straight from the objects in the same layout, keys in the
    // same order and numbers in the same digits. False, with nothing
    // written, when a number is not finite (the JSON path names it).
    // Where a long text goes in pieces: called with what was written so far,
    // which it takes (the writer goes on with an empty text).
    using TextDrain = std::function<void(std::string& written)>;

    // The catalog is dumped with a null in place of the networks, and that text is cut in two
    // around the null. The keys are sorted, so "networks" falls between the default styles and
    // "partsLists"; the second half therefore holds real content, not just the closing brace.
    static bool WriteText(const CivilDocument& doc, std::string& out, const TextDrain& drain = {}) {
        if (!SavedNumbersFinite(doc)) return false;
        json catalog = SaveCatalog(doc);
        catalog["networks"] = nullptr;
        // With the replace handler, invalid UTF-8 becomes the replacement character instead of
        // raising an exception.
        const std::string text = catalog.dump(2, ' ', false, json::error_handler_t::replace);
        // The line break and exactly two spaces make this match only the top-level key: deeper
        // keys have more spaces, and a line break inside a text is escaped by the dump, so no name
        // can imitate it.
        const std::string placeholder = "\n  \"networks\": null";
        const std::size_t at = text.find(placeholder);
        if (at == std::string::npos) return false;
        // The 4 is the length of "null". The placeholder has 19 characters, so the value starts 15
        // after the match: one line break, two spaces, ten for the quoted key, a colon and a
        // space.
        const std::size_t valueAt = at + placeholder.size() - 4;
        AppendIndented(out, std::string_view(text).substr(0, valueAt));
        // An empty function becomes a null pointer, so the writer has one plain test for whether
        // to hand text on.
        TextWriter w{out, drain ? &drain : nullptr};
        // Level 2 because the section is itself nested: its keys stand four spaces deep in the
        // file. The writer indents for that depth itself, which is why its text does not go
        // through AppendIndented as the two halves of the catalog do.
        w.Networks(doc, 2);
        AppendIndented(out, std::string_view(text).substr(valueAt + 4));
        // Hands over what is left after the last full piece. Without this call a drain would miss
        // the end of the text, and for a small document all of it.
        if (drain) drain(out);
        return true;
    }

    // Text nested one level deeper: two spaces after every line break.
    static void AppendIndented(std::string& out, std::string_view text) {
        // Looking at line breaks alone is enough, because the dump escapes those inside texts;
        // each break found here belongs to the layout.
        for (char c : text) {
            out += c;
            if (c == '\n') out += "  ";
        }
    }

    // The text handed to a drain at a time, about.
    static constexpr std::size_t kDrainPiece = 64 * 1024;

    // Writes values as json::dump(2) lays them out.
    struct TextWriter {
        // This is the caller's string, the same one the drain empties, so no method may keep a
        // position in it across an array element.
        std::string& out;
        const TextDrain* drain = nullptr;  // handed the text every so often, when set

        // Starts a new line at two spaces a level: level 3 gives six spaces.
        void Line(int level) {
            out += '\n';
            out.append(static_cast<std::size_t>(2 * level), ' ');
        }
        // The first key of an object must be passed with first set, or a comma follows the opening
        // brace. The key is copied without escaping, so it must be plain text free of quotes and
        // backslashes.
        void Key(int level, const char* key, bool first = false) {
            if (!first) out += ',';
            Line(level);
            out += '"';
            out += key;
            out += "\": ";
        }
        // Uses the function with which the JSON library itself prints doubles, so the digits are
        // the same as in a dump, for example "1.0" rather than "1". It needs a finite number,
        // which the check at the head of WriteText ensures, and it adds no terminating zero, hence
        // the length taken from end.
        void Number(double d) {
            char buffer[64];
            const char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, d);
            out.append(buffer, static_cast<std::size_t>(end - buffer));
        }
        void Text(const std::u16string& s) {
            // Printable ASCII without quote or backslash needs no escaping and is copied as it is.
            // A name like MH-1 takes this short way; one with an accent, a quote or a control
            // character goes through the JSON writer below.
            const bool plain = std::all_of(s.begin(), s.end(), [](char16_t c) {
                return c >= 0x20 && c <= 0x7E && c != u'"' && c != u'\\';
            });
            if (!plain) {
                // The same handler as for the catalog, and no forced ASCII, so other characters
                // stay UTF-8 just as in a full dump.
                out += json(Utf8(s)).dump(-1, ' ', false, json::error_handler_t::replace);
                return;
            }
            out += '"';
            for (char16_t c : s) out += static_cast<char>(c);
            out += '"';
        }
        // Each coordinate gets a line of its own, since an indented dump breaks arrays that way
        // too.
        void Point(const TvGePoint3d& p, int level) {
            out += '[';
            for (int i = 0; i < 3; ++i) {
                if (i > 0) out += ',';
                Line(level + 1);
                Number(i == 0 ? p.x : i == 1 ? p.y : p.z);
            }
            Line(level);
            out += ']';
        }
        // The keys in the order of the JSON writer's objects (sorted).
        void WriteStructure(const civil::Structure& s, int level) {
            out += '{';
            Key(level + 1, "bottom", true);
            Number(s.bottomLevel());
            Key(level + 1, "location");
            Point(s.position(), level + 1);
            Key(level + 1, "name");
            Text(s.name());
            Key(level + 1, "partId");
            Text(s.partId());
            Key(level + 1, "partsList");
            Text(s.size()->partsListName());
            Key(level + 1, "rotation");
            Number(s.rotation());
            Key(level + 1, "size");
            Text(s.size()->name());
            if (s.style()) {
                Key(level + 1, "style");
                Text(s.style()->name());
            }
            Line(level);
            out += '}';
        }
        void WritePipe(const civil::Pipe& p, const Network& n, int level) {
            // The same condition as in Save: a structure of another network counts as no
            // connection.
            auto connected = [&](int e) -> const civil::Structure* {
                const civil::Structure* s = p.connection(e);
                return s && s->network() == &n ? s : nullptr;
            };
            out += '{';
            Key(level + 1, "end", true);
            Point(p.end(), level + 1);
            // The connected structures are not written side by side: "endStructure" sorts right
            // after "end", while "startStructure" follows "start" near the bottom.
            if (const civil::Structure* s = connected(1)) {
                Key(level + 1, "endStructure");
                Text(s->name());
            }
            Key(level + 1, "name");
            Text(p.name());
            Key(level + 1, "partId");
            Text(p.partId());
            Key(level + 1, "partsList");
            Text(p.size()->partsListName());
            if (p.resetOption()) {
                Key(level + 1, "resetOption");
                out += std::to_string(*p.resetOption());
            }
            Key(level + 1, "size");
            Text(p.size()->name());
            Key(level + 1, "start");
            Point(p.start(), level + 1);
            if (const civil::Structure* s = connected(0)) {
                Key(level + 1, "startStructure");
                Text(s->name());
            }
            if (p.style()) {
                Key(level + 1, "style");
                Text(p.style()->name());
            }
            Line(level);
            out += '}';
        }
        // Lays out an array whose elements are written by the function passed in, which gets the
        // element and the level it stands at. The networks and, inside them, the pipes and
        // structures all go through here.
        template <class Item, class Write>
        void Array(const std::vector<AutoRef<Item>>& items, int level, const Write& write) {
            // The dump writes an empty array as "[]" on one line, so the usual line breaks must
            // not appear.
            if (items.empty()) {
                out += "[]";
                return;
            }
            out += '[';
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (i > 0) out += ',';
                Line(level + 1);
                write(*items[i].get(), level + 1);
                // Tested only after a whole element, so a piece can exceed the limit by about one
                // element. The drain has to empty the string; if it did not, it would be called
                // after each further element with the earlier text still in it.
                if (drain && out.size() >= kDrainPiece) (*drain)(out);
            }
            Line(level);
            out += ']';
        }
        // Takes the stored vectors by reference instead of going through the accessors that Save
        // uses. The pipes come before the structures because the keys are sorted; LoadNetwork does
        // not depend on that order.
        void Networks(const CivilDocument& doc, int level) {
            Array(doc.networks_, level, [this](const Network& n, int l) {
                out += '{';
                Key(l + 1, "name", true);
                Text(n.name());
                Key(l + 1, "pipes");
                Array(n.pipes_, l + 1, [&](const civil::Pipe& p, int m) { WritePipe(p, n, m); });
                Key(l + 1, "structures");
                Array(n.structures_, l + 1,
                      [&](const civil::Structure& s, int m) { WriteStructure(s, m); });
                Line(l);
                out += '}';
            });
        }
    };

private:
    static bool LoadPartsList(const json& v, const std::string& path, CivilDocument* doc,
                              Reader& r) {
        if (!r.object(v, path, {"name", "families"})) return false;
        std::u16string name;
        if (!r.name(v, "name", path, &name)) return false;
        // The list joins the document before its families are read, so a later error leaves it
        // there in part.
        PartsList* list = doc->addPartsList(name);
        if (!list)
            return r.fail(Item(path, "name"), "another parts list is named \"" + Utf8(name) + "\"");
        const json* families = nullptr;
        if (!r.array(v, "families", path, &families)) return false;
        for (std::size_t i = 0; families && i < families->size(); ++i) {
            const json& f = (*families)[i];
            std::string fpath = Index(Item(path, "families"), i);
            if (!r.object(f, fpath, {"partId", "domain", "shape", "description", "sizes"}))
                return false;
            std::u16string partId, domainText, shape, description;
            if (!r.name(f, "partId", fpath, &partId) ||
                !r.text(f, "domain", fpath, true, &domainText) ||
                !r.text(f, "shape", fpath, true, &shape) ||
                !r.text(f, "description", fpath, false, &description))
                return false;
            // Left unset here because each branch below either assigns it or returns.
            PartDomain domain;
            if (domainText == u"pipe") domain = PartDomain::Pipe;
            else if (domainText == u"structure") domain = PartDomain::Structure;
            else return r.fail(Item(fpath, "domain"), "expected \"pipe\" or \"structure\"");
            // An empty text means that the shape suits the domain. This is asked before the family
            // is added, so the error can name the shape.
            if (std::string why = FamilyProblem(domain, shape); !why.empty())
                return r.fail(Item(fpath, "shape"), why);
            PartFamily* family = list->addFamily(partId, domain, shape, description);
            if (!family)
                return r.fail(Item(fpath, "partId"),
                              "the part id \"" + Utf8(partId) + "\" is already in this parts list");
            // The sizes are read last, because LoadSize checks their data against the domain,
            // shape and part id of the finished family.
            const json* sizes = nullptr;
            if (!r.array(f, "sizes", fpath, &sizes)) return false;
            for (std::size_t j = 0; sizes && j < sizes->size(); ++j)
                if (!LoadSize((*sizes)[j], Index(Item(fpath, "sizes"), j), family, r)) return false;
        }
        return true;
    }

    static bool LoadSize(const json& v, const std::string& path, PartFamily* family, Reader& r) {
        if (!r.object(v, path, {"name", "data"})) return false;
        std::u16string name;
        if (!r.name(v, "name", path, &name)) return false;
        if (family->findSize(name))
            return r.fail(Item(path, "name"),
                          "another size of the family is named \"" + Utf8(name) + "\"");
        // A direct lookup is enough here: the compact form is registered for the items of the
        // networks only, and a size is a plain object. A null value also fails, at the object
        // check that follows.
        auto it = v.find("data");
        if (it == v.end()) return r.fail(Item(path, "data"), "missing");
        if (!it->is_object())
            return r.fail(Item(path, "data"), "expected an object of part data fields");
        PartData data;
        for (auto f = it->begin(); f != it->end(); ++f) {
            std::u16string field = FromUtf8(f.key());
            // All numbers are held as doubles, integers too; texts stay texts. Booleans, nulls,
            // arrays and objects are refused with the name of the field.
            if (f->is_number()) data[field] = f->get<double>();
            else if (f->is_string()) data[field] = FromUtf8(f->get_ref<const std::string&>());
            else
                return r.fail(Item(Item(path, "data"), f.key().c_str()),
                              "expected a number or a text");
        }
        // Checks the fields as a whole against the family, after all of them are read, since a
        // single field cannot show that another is missing.
        if (std::string why =
                SizeDataProblem(family->domain(), family->shape(), family->partId(), data);
            !why.empty())
            return r.fail(Item(path, "data"), why);
        if (!family->addSize(name, data)) return r.fail(path, "the size is refused");
        return true;
    }

    // Turns the three names into a size of the document, which is why the parts lists must be
    // loaded first. The result is set only on success.
    static bool LoadPart(const json& v, const std::string& path, CivilDocument* doc, Reader& r,
                         PartDomain domain, PartSize** size) {
        std::u16string list, partId, sizeName;
        if (!r.name(v, "partsList", path, &list) || !r.name(v, "partId", path, &partId) ||
            !r.name(v, "size", path, &sizeName))
            return false;
        PartSize* s = doc->findSize(list, partId, sizeName);
        if (!s)
            return r.fail(path, "no size \"" + Utf8(sizeName) + "\" of the part \"" + Utf8(partId) +
                                    "\" in the parts list \"" + Utf8(list) + "\"");
        // A part id may belong to either domain, so without this test a pipe could be given the
        // size of a structure, or the reverse.
        if (s->domain() != domain)
            return r.fail(Item(path, "partId"),
                          std::string("the part is not of the ") + DomainText(domain) + " domain");
        *size = s;
        return true;
    }

    // Two outcomes are told apart: no "style" key gives success with a null style, while a name
    // the document does not have is an error.
    static bool LoadStyle(const json& v, const std::string& path, CivilDocument* doc, Reader& r,
                          StyleKind kind, Style** style) {
        std::u16string name;
        bool present = false;
        if (!r.text(v, "style", path, false, &name, &present)) return false;
        *style = nullptr;
        if (!present) return true;
        *style = doc->findStyle(kind, name);
        if (!*style)
            return r.fail(Item(path, "style"),
                          std::string("no ") + (kind == StyleKind::Pipe ? "pipe" : "structure") +
                              " style is named \"" + Utf8(name) + "\"");
        return true;
    }

    // Reads structures before pipes, whatever their order in the file, because a pipe names the
    // structures at its ends and these must exist by then.
    static bool LoadNetwork(const json& v, const std::string& path, CivilDocument* doc, Reader& r) {
        if (!r.object(v, path, {"name", "structures", "pipes"})) return false;
        std::u16string name;
        if (!r.name(v, "name", path, &name)) return false;
        // Asked before adding, so a repeated name is reported and no second network is made.
        if (doc->findNetwork(name))
            return r.fail(Item(path, "name"), "another network is named \"" + Utf8(name) + "\"");
        Network* network = doc->addNetwork(name);
        const json* structures = nullptr;
        if (!r.array(v, "structures", path, &structures)) return false;
        for (std::size_t i = 0; structures && i < structures->size(); ++i) {
            const json& s = (*structures)[i];
            std::string spath = Index(Item(path, "structures"), i);
            if (!r.object(s, spath,
                          {"name", "partsList", "partId", "size", "location", "rotation", "bottom",
                           "style"}))
                return false;
            std::u16string sname;
            PartSize* size = nullptr;
            TvGePoint3d location;
            // Rotation simply defaults to 0, but the bottom needs its flag: the 0 here is only a
            // starting value and must not be taken for a level.
            double rotation = 0, bottom = 0;
            bool hasBottom = false;
            Style* style = nullptr;
            // The chain stops at the first part that fails, whose message is then the one
            // reported. No structure is made until all its values have been read.
            if (!r.name(s, "name", spath, &sname) ||
                !LoadPart(s, spath, doc, r, PartDomain::Structure, &size) ||
                !r.point(s, "location", spath, &location) ||
                !r.number(s, "rotation", spath, false, &rotation) ||
                !r.number(s, "bottom", spath, false, &bottom, &hasBottom) ||
                !LoadStyle(s, spath, doc, r, StyleKind::Structure, &style))
                return false;
            // Names must be unique within the network, as the pipes refer to structures by name
            // alone.
            if (network->findStructure(sname))
                return r.fail(Item(spath, "name"),
                              "another structure of the network is named \"" + Utf8(sname) + "\"");
            // The location's z is the top level. With z at 10, a bottom of 12 is refused, while a
            // bottom of 10 is accepted as a structure without height.
            if (hasBottom && bottom > location.z)
                return r.fail(Item(spath, "bottom"), "lies above the top level (location z)");
            Structure* created = network->addStructure(size, location, rotation, sname);
            if (!created) return r.fail(spath, "the structure is refused");
            // A bottom from the file replaces the level that addStructure gave; without one that
            // level stays.
            if (hasBottom) created->bottom_ = bottom;
            created->style_ = AutoRef<Style>::Share(style);
        }
        const json* pipes = nullptr;
        if (!r.array(v, "pipes", path, &pipes)) return false;
        for (std::size_t i = 0; pipes && i < pipes->size(); ++i) {
            const json& p = (*pipes)[i];
            std::string ppath = Index(Item(path, "pipes"), i);
            if (!r.object(p, ppath,
                          {"name", "partsList", "partId", "size", "start", "end", "style",
                           "startStructure", "endStructure", "resetOption"}))
                return false;
            std::u16string pname;
            PartSize* size = nullptr;
            TvGePoint3d start, end;
            Style* style = nullptr;
            if (!r.name(p, "name", ppath, &pname) ||
                !LoadPart(p, ppath, doc, r, PartDomain::Pipe, &size) ||
                !r.point(p, "start", ppath, &start) || !r.point(p, "end", ppath, &end) ||
                !LoadStyle(p, ppath, doc, r, StyleKind::Pipe, &style))
                return false;
            if (network->findPipe(pname))
                return r.fail(Item(ppath, "name"),
                              "another pipe of the network is named \"" + Utf8(pname) + "\"");
            // An exact comparison of x and y, leaving out z: a pipe from (0, 0, 5) to (0, 0, 1) is
            // refused, while the smallest difference in x or y is enough to pass.
            if (start.x == end.x && start.y == end.y)
                return r.fail(ppath, "start and end have the same plan position");
            Pipe* created = network->addPipe(size, start, end, pname);
            if (!created) return r.fail(ppath, "the pipe is refused");
            created->style_ = AutoRef<Style>::Share(style);
            const char* endKeys[2] = {"startStructure", "endStructure"};
            // Each end is read on its own, so a pipe may be connected at both ends, at one or at
            // neither.
            for (int e = 0; e < 2; ++e) {
                std::u16string sname;
                bool present = false;
                if (!r.text(p, endKeys[e], ppath, false, &sname, &present)) return false;
                if (!present) continue;
                Structure* s = network->findStructure(sname);
                if (!s)
                    return r.fail(Item(ppath, endKeys[e]),
                                  "no structure of the network is named \"" + Utf8(sname) + "\"");
                // Only the reference is set here; start and end stay as the file gave them and
                // need not equal the structure's position.
                created->ends_[e] = AutoRef<Structure>::Share(s);
            }
            if (const json* it = Find(p, "resetOption"); it && !it->is_null()) {
                // Unsigned values are compared as unsigned first, so that a huge one cannot wrap
                // to a negative and pass. 2147483647 fits, 2147483648 does not, -1 is checked in
                // the second branch, and 1.0 is refused because it is not stored as an integer.
                bool fits = it->is_number_unsigned()
                                ? it->get<std::uint64_t>() <= INT32_MAX
                                : it->is_number_integer() && it->get<std::int64_t>() >= INT32_MIN &&
                                      it->get<std::int64_t>() <= INT32_MAX;
                if (!fits) return r.fail(Item(ppath, "resetOption"), "expected a 32-bit integer");
                // The check above guarantees the range, so the narrowing keeps the value.
                created->resetOption_ = static_cast<std::int32_t>(it->get<std::int64_t>());
            }
        }
        return true;
    }
};

json SaveCivilCatalog(const CivilDocument& doc) { return CivilFileAccess::SaveCatalog(doc); }

// Despite the name this reads all keys of the section, networks included. It loads straight into
// the given document, which may be partly filled on failure, and the check for finite values made
// by LoadCivil is not part of it.
bool LoadCivilCatalog(const json& value, CivilDocument* doc, std::string* error) {
    return CivilFileAccess::Load(value, doc, error);
}

namespace {

void ResetCivil() { ResetActiveDocument(); }

// Works on a new document and makes it the active one only at the end, so on any failure the
// active document stays as it was.
bool LoadCivil(const json& value, std::string* error) {
    AutoRef<CivilDocument> doc = MakeObject<CivilDocument>();
    if (!CivilFileAccess::Load(value, doc.get(), error)) return false;
    // A value made from the file (a default level) that overflowed could not
    // be saved: the drawing would open now and never again. Only a document
    // holding such a value is written out, to name the element.
    if (!CivilFileAccess::SavedNumbersFinite(*doc.get()))
        if (std::string element = NonFiniteElement(CivilFileAccess::Save(*doc.get()));
            !element.empty()) {
            *error = element +
                     ": the value made from the file is not a finite number and could not be saved";
            return false;
        }
    SetActiveDocument(std::move(doc));
    return true;
}

void SaveCivil(json& value) { value = CivilFileAccess::Save(ActiveDocument()); }

// Without a drain the whole text gathers in out. The result has to match what SaveCivil's value
// would give as text, since both stand for the same section.
bool WriteCivil(std::string& out) { return CivilFileAccess::WriteText(ActiveDocument(), out); }

void ResetHost() { SetHostSettings(HostSettings{}); }

// Collects the states in a local copy, so an error leaves the current settings alone. A key that
// is absent keeps the default of HostSettings, not the state set before.
bool LoadHost(const json& value, std::string* error) {
    Reader r(error);
    if (!r.object(value, "",
                  {"hostApplication", "pipeApplication", "landApplication", "activeDocument"}))
        return false;
    HostSettings settings;
    // Pairs each key with the field it fills, so one loop reads them all. The pointers lead into
    // the local settings, which must stay in place until the loop is done.
    struct Entry {
        const char* key;
        HostObjectState* state;
    } entries[] = {{"hostApplication", &settings.hostApplication},
                   {"pipeApplication", &settings.pipeApplication},
                   {"landApplication", &settings.landApplication},
                   {"activeDocument", &settings.activeDocument}};
    for (const Entry& e : entries) {
        std::u16string text;
        bool present = false;
        if (!r.text(value, e.key, "", false, &text, &present)) return false;
        if (!present) continue;
        if (text == u"available") *e.state = HostObjectState::Available;
        else if (text == u"missing") *e.state = HostObjectState::Missing;
        else if (text == u"no-interface") *e.state = HostObjectState::NoInterface;
        else return r.fail(e.key, "expected \"available\", \"missing\" or \"no-interface\"");
    }
    SetHostSettings(settings);
    return true;
}

// Writes all four states, defaults included, in the words that LoadHost accepts.
void SaveHost(json& value) {
    const HostSettings& s = CurrentHostSettings();
    value = json{{"hostApplication", StateText(s.hostApplication)},
                 {"pipeApplication", StateText(s.pipeApplication)},
                 {"landApplication", StateText(s.landApplication)},
                 {"activeDocument", StateText(s.activeDocument)}};
}

// The constant exists for its initializer, which registers the section when the program's static
// objects are set up. The calls are joined by "and", so each runs only if the one before
// succeeded. The two key lists repeat those that LoadNetwork allows for structures and pipes and
// have to change along with them.
[[maybe_unused]] const bool kCivilSection =
    RegisterDrawingSection({"civil", &ResetCivil, &LoadCivil, &SaveCivil}) &&
    RegisterSectionWriter("civil", &WriteCivil) &&
    RegisterCompactObjects(
        {"civil", "networks", "*", "structures", "*"},
        {"name", "partsList", "partId", "size", "location", "rotation", "bottom", "style"}) &&
    RegisterCompactObjects({"civil", "networks", "*", "pipes", "*"},
                           {"name", "partsList", "partId", "size", "start", "end", "style",
                            "startStructure", "endStructure", "resetOption"});
// The host section registers no text writer and no compact objects; its four short texts go
// through JSON.
[[maybe_unused]] const bool kHostSection =
    RegisterDrawingSection({"host", &ResetHost, &LoadHost, &SaveHost});

}  // namespace

// Gives a short mark of the active document's content: equal text gives an equal mark, so any
// change in what is saved, including the order of the elements, is expected to show in it. The
// objects are read anew on each call and nothing is cached.
std::string CivilContentRevision() {
    // FNV-1a (64 bits) of the section's text as a save writes it, hashed
    // in pieces as it is written rather than held whole.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    std::string text;
    // Called for each full piece and once more for the rest. Where the pieces are cut does not
    // matter, because the hash carries on byte by byte; clearing the text keeps a byte from being
    // counted twice.
    CivilFileAccess::WriteText(ActiveDocument(), text, [&hash](std::string& written) {
        // The bytes must be unsigned: as a signed char, one of 0x80 or more would be extended with
        // ones and change the upper bits of the hash too.
        for (unsigned char c : written) {
            hash ^= c;
            hash *= 0x100000001b3ull;
        }
        written.clear();
    });
    static const char kDigits[] = "0123456789abcdef";
    std::string hex(16, '0');
    // Fills the digits from the right, the lowest four bits first, and so keeps leading zeros: a
    // hash of 0x1f would give fourteen zeros followed by "1f". The length is 16 for every value.
    for (int i = 15; i >= 0; --i, hash >>= 4)
        hex[static_cast<std::size_t>(i)] = kDigits[hash & 0xF];
    return hex;
}

}  // namespace standin::civil
