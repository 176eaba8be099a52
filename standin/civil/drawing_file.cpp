// The drawing file: one JSON document whose top-level keys are the
// sections of the stand-in's subsystems, plus "format" and "version".
// Sections the stand-in does not know are kept and written back unchanged.
#include "standin/drawing_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <vector>

#include "standin/civil/drawing_lock.h"
#include "standin/core/command_history.h"
#include "standin/file_replace.h"

namespace standin {

namespace {

using json = nlohmann::json;

constexpr const char* kFormatKey = "format";
constexpr const char* kVersionKey = "version";
constexpr const char* kFormatName = "telvane-drawing";
constexpr int kFormatVersion = 1;
// Larger files are refused rather than read into memory.
constexpr std::int64_t kMaxFileSize = std::int64_t{256} << 20;
// Deeper nesting is refused (writing it back would recurse that deep).
constexpr int kMaxDepth = 200;

struct SectionWriter {
    std::string key;
    bool (*write)(std::string& out);
};

struct DrawingState {
    std::vector<DrawingSection> sections;
    std::vector<SectionWriter> writers;
    std::vector<std::string> capturedApart;  // keys left out of CaptureDrawing
    json unknownSections = json::object();   // kept from the last opened file
};

DrawingState& State() {
    static auto* state = new DrawingState;
    return *state;
}

std::string SystemError(int code) { return std::strerror(code); }

// Reads a whole regular file; false with the reason.
bool ReadFile(const std::string& path, std::string* text, std::string* why) {
    // Opened without waiting: a FIFO would wait for a writer. Only a
    // regular file is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = SystemError(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        *why = SystemError(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = "not a regular file";
        ::close(fd);
        return false;
    }
    if (st.st_size > kMaxFileSize) {
        *why = "file too large (" + std::to_string(st.st_size) + " bytes; at most " +
               std::to_string(kMaxFileSize) + ")";
        ::close(fd);
        return false;
    }
    text->clear();
    // Room for the whole file at once: growing by chunks copies it again and again.
    text->reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = SystemError(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text->append(buffer, static_cast<std::size_t>(n));
        if (static_cast<std::int64_t>(text->size()) > kMaxFileSize) {
            *why = "file too large";
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

// Line and column (1-based) of a byte offset.
std::string Position(const std::string& text, std::size_t offset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The JSON library's messages start with "[json.exception.kind.id] ", which
// means nothing to the person reading the error.
std::string WithoutLibraryPrefix(const std::string& message) {
    if (message.rfind("[json.exception.", 0) == 0)
        if (std::size_t end = message.find("] "); end != std::string::npos)
            return message.substr(end + 2);
    return message;
}

// The places whose objects are read compactly, with their keys; the
// marker's subtype is the index of the place.
struct CompactPlace {
    std::vector<std::string> path;
    std::vector<std::string> keys;
};

std::vector<CompactPlace>& CompactPlaces() {
    static auto* places = new std::vector<CompactPlace>;
    return *places;
}

// Builds the value of a JSON text as the JSON reader does, except that
// the objects at the compact places are made compact objects.
class DrawingReader {
public:
    explicit DrawingReader(json& root) : root_(root) {
        for (const CompactPlace& place : CompactPlaces())
            deepestPlace_ = std::max(deepestPlace_, place.path.size());
    }

    bool null() { return Place(json(nullptr)); }
    bool boolean(bool v) { return Place(json(v)); }
    bool number_integer(json::number_integer_t v) { return Place(json(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return Place(json(v)); }
    bool number_float(json::number_float_t v, const json::string_t&) { return Place(json(v)); }
    bool string(json::string_t& v) { return Place(json(std::move(v))); }
    bool binary(json::binary_t& v) { return Place(json::binary(std::move(v))); }

    bool start_object(std::size_t) {
        if (const int place = CompactPlaceHere(); place >= 0) {
            json compact = json::array();
            compact.get_ref<json::array_t&>().reserve(
                1 + 2 * CompactPlaces()[static_cast<std::size_t>(place)].keys.size());
            compact.push_back(json::binary({}, static_cast<std::uint8_t>(place)));
            Open(Put(std::move(compact)), Kind::Compact, place);
        } else {
            Open(Put(json::object()), Kind::Object, -1);
        }
        return true;
    }
    bool key(json::string_t& k) {
        Frame& f = frames_.back();
        if (f.kind == Kind::Compact) {
            const std::vector<std::string>& keys =
                CompactPlaces()[static_cast<std::size_t>(f.place)].keys;
            auto it = std::find(keys.begin(), keys.end(), k);
            if (it != keys.end())
                f.value->push_back(static_cast<json::number_unsigned_t>(it - keys.begin()));
            else f.value->push_back(k);
            return true;
        }
        // Only the places' depths need the keys of the path.
        if (frames_.size() <= deepestPlace_) f.component = k;
        slot_ = &(*f.value)[k];
        return true;
    }
    bool end_object() {
        frames_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        const bool inCompact = !frames_.empty() && frames_.back().kind == Kind::Compact;
        json* array = Put(json::array());
        // The arrays of compact objects are short (points).
        if (inCompact) array->get_ref<json::array_t&>().reserve(3);
        Open(array, Kind::Array, -1);
        frames_.back().component = "*";
        return true;
    }
    bool end_array() {
        frames_.pop_back();
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        throw e;
    }

private:
    enum class Kind { Object, Array, Compact };
    struct Frame {
        json* value;
        Kind kind;
        int place;
        std::string component;  // the current key, or "*" in an array
    };

    void Open(json* value, Kind kind, int place) { frames_.push_back({value, kind, place, {}}); }

    // Where the next value goes: the top, the open array or compact object,
    // or the open object's slot of the last key.
    json* Put(json v) {
        if (frames_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Frame& f = frames_.back();
        if (f.kind != Kind::Object) {
            f.value->push_back(std::move(v));
            return &f.value->back();
        }
        *slot_ = std::move(v);
        return slot_;
    }
    bool Place(json v) {
        Put(std::move(v));
        return true;
    }

    // The compact place of an object starting here, or -1.
    int CompactPlaceHere() const {
        if (frames_.size() > deepestPlace_) return -1;
        const std::vector<CompactPlace>& places = CompactPlaces();
        for (std::size_t i = 0; i < places.size(); ++i) {
            const std::vector<std::string>& path = places[i].path;
            if (path.size() != frames_.size()) continue;
            bool match = true;
            for (std::size_t d = 0; match && d < path.size(); ++d)
                match = path[d] == frames_[d].component &&
                        (path[d] != "*" || frames_[d].kind == Kind::Array);
            if (match) return static_cast<int>(i);
        }
        return -1;
    }

    json& root_;
    std::vector<Frame> frames_;
    json* slot_ = nullptr;
    std::size_t deepestPlace_ = 0;
};

struct TooDeep {
    std::size_t depth;
};

// The most arrays and objects open at once, counting brackets outside
// strings as the JSON reader tokenises them. Over the part of a text that
// the reader takes before an error stops it, this is the reader's own
// nesting; past that point the count may only grow.
int DeepestNesting(const std::string& text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// Parses the file's text; false with the position and the reason. The
// reader that checks the depth of every value is several times slower on
// large drawings, so it reads only a text that nests deeper than allowed
// somewhere (it tells whether a syntax error comes first); any other text
// cannot be too deep and is read without the check.
bool Parse(const std::string& text, json* root, std::string* why) {
    try {
        if (DeepestNesting(text) <= kMaxDepth) {
            DrawingReader reader(*root);
            json::sax_parse(text, &reader);
            return true;
        }
        json::parser_callback_t limit = [](int depth, json::parse_event_t, json&) {
            if (depth > kMaxDepth) throw TooDeep{static_cast<std::size_t>(depth)};
            return true;
        };
        *root = json::parse(text, limit, true, false);
        return true;
    } catch (const json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 1, column 2: reason"
        std::string message = e.what();
        std::size_t at = message.find(" at line ");
        if (at != std::string::npos) {
            *why = message.substr(at + 4);
        } else {
            std::size_t colon = message.find(": ");
            std::string reason = colon == std::string::npos ? message : message.substr(colon + 2);
            *why = Position(text, e.byte > 0 ? e.byte - 1 : 0) + ": " + reason;
        }
        return false;
    } catch (const TooDeep&) {
        *why = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    } catch (const std::exception& e) {
        *why = WithoutLibraryPrefix(e.what());
        return false;
    }
}

const DrawingSection* FindSection(const std::string& key) {
    for (const DrawingSection& s : State().sections)
        if (key == s.key) return &s;
    return nullptr;
}

bool CapturedApart(const char* key) {
    const std::vector<std::string>& apart = State().capturedApart;
    return std::find(apart.begin(), apart.end(), key) != apart.end();
}

bool HasWriter(const char* key) {
    for (const SectionWriter& w : State().writers)
        if (w.key == key) return true;
    return false;
}

// Every section's value (null for those that write themselves when
// forWriters is set); for a capture, without the sections that the
// command history keeps apart.
json SaveAll(bool forCapture = false, bool forWriters = false) {
    json root = json::object();
    for (auto it = State().unknownSections.begin(); it != State().unknownSections.end(); ++it)
        root[it.key()] = it.value();
    for (const DrawingSection& s : State().sections) {
        if (forCapture && CapturedApart(s.key)) continue;
        if (forWriters && HasWriter(s.key)) {
            root[s.key] = nullptr;
            continue;
        }
        json value;
        s.save(value);
        root[s.key] = std::move(value);
    }
    root[kFormatKey] = kFormatName;
    root[kVersionKey] = kFormatVersion;
    return root;
}

// One step of the path to an element: an array index or an object key.
struct PathStep {
    bool index = false;
    std::string text;
};

// Whether an element of value holds a number JSON cannot write; the steps
// to the first such element, innermost first, are appended to path. The
// walk makes no text for the elements it passes.
bool FindNonFinite(const json& value, std::vector<PathStep>& path) {
    if (value.is_number_float()) return !std::isfinite(value.get<double>());
    if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            if (FindNonFinite(value[i], path)) {
                path.push_back({true, std::to_string(i)});
                return true;
            }
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            if (FindNonFinite(it.value(), path)) {
                path.push_back({false, it.key()});
                return true;
            }
    }
    return false;
}

// The path written as "key[index].key", outermost first.
std::string PathText(const std::vector<PathStep>& path) {
    std::string text;
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
        if (step->index) text += "[" + step->text + "]";
        else text += (text.empty() ? "" : ".") + step->text;
    }
    return text;
}

// Resets every section and loads each from root; false with the error of
// the first section that refused its value.
bool LoadAll(const json& root, std::string* error) {
    for (const DrawingSection& s : State().sections) {
        s.reset();
        auto it = root.find(s.key);
        if (it == root.end()) continue;
        std::string why;
        bool loaded = false;
        try {
            loaded = s.load(*it, &why);
        } catch (const std::exception& e) {
            // A section reader that throws on a value it did not expect
            // refuses the file like one that reports it.
            why = WithoutLibraryPrefix(e.what());
        }
        if (!loaded) {
            *error = "section \"" + std::string(s.key) + "\": " + (why.empty() ? "refused" : why);
            return false;
        }
    }
    return true;
}

std::string Dump(const json& root) {
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// The file's text of root, in which the sections that write themselves
// are null: each such null is replaced by the section's own text (a
// section that declines is written from its value).
// False with the reason when why is given and a section that declined
// holds a number the file cannot keep.
bool DumpWithWriters(const json& root, std::string* result, std::string* why) {
    std::vector<const SectionWriter*> direct;
    for (const SectionWriter& w : State().writers)
        if (auto it = root.find(w.key); it != root.end() && it->is_null()) direct.push_back(&w);
    const std::string text = Dump(root);
    std::string out;
    std::size_t from = 0;
    // Top-level keys are the only ones two spaces deep, and a key's text
    // holds no line break, so each placeholder is found once.
    std::vector<std::pair<std::size_t, const SectionWriter*>> places;
    for (const SectionWriter* w : direct) {
        const std::string placeholder = "\n  " + json(w->key).dump() + ": null";
        if (std::size_t at = text.find(placeholder); at != std::string::npos)
            places.emplace_back(at + placeholder.size() - 4, w);
    }
    std::sort(places.begin(), places.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    out.reserve(text.size());
    for (const auto& [at, w] : places) {
        out.append(text, from, at - from);
        if (!w->write(out)) {
            json value;
            FindSection(w->key)->save(value);
            if (std::string e = why ? NonFiniteElement(value) : std::string(); !e.empty()) {
                *why = "section \"" + w->key + "\": " + e + ": not a finite number";
                return false;
            }
            json wrapper = json::object();
            wrapper[w->key] = std::move(value);
            // The value nested as at the top level: the wrapper's text
            // without its braces and key.
            const std::string nested = wrapper.dump(2, ' ', false, json::error_handler_t::replace);
            const std::size_t start = nested.find(": ") + 2;
            out.append(nested, start, nested.size() - start - 2);
        }
        from = at + 4;
    }
    out.append(text, from, std::string::npos);
    *result = std::move(out);
    return true;
}

bool WriteAll(int fd, const std::string& text, std::string* why) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = SystemError(errno);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The temporary files of saves of base that a killed save left: only names
// that a telvane save makes (see file_replace.h), regular files.
void RemoveStaleTemporaries(const std::string& dir, const std::string& base) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const std::size_t nameMax = NameMaxOf(dir);
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!IsTemporaryOf(name, base, nameMax)) continue;
        const std::string full = (dir == "/" ? "" : dir) + "/" + name;
        struct stat st {};
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(full.c_str());
    }
    ::closedir(d);
}

}  // namespace

std::string NonFiniteElement(const json& value) {
    std::vector<PathStep> path;
    if (!FindNonFinite(value, path)) return std::string();
    return PathText(path);
}

bool RegisterDrawingSection(const DrawingSection& section) {
    if (!section.key || !*section.key || !section.reset || !section.load || !section.save)
        return false;
    std::string key = section.key;
    if (key == kFormatKey || key == kVersionKey || FindSection(key)) return false;
    State().sections.push_back(section);
    return true;
}

bool OpenDrawing(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    std::string text, why;
    if (!ReadFile(path, &text, &why)) return fail("cannot read the drawing: " + why);
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return fail("the file is empty");
    if (std::size_t nul = text.find('\0'); nul != std::string::npos)
        return fail("binary data (a NUL byte) at " + Position(text, nul) + "; not a drawing file");
    json root;
    if (!Parse(text, &root, &why)) return fail(why);
    if (!root.is_object()) return fail("expected a JSON object at the top level");
    if (auto f = root.find(kFormatKey); f != root.end() && *f != kFormatName)
        return fail("format: expected \"" + std::string(kFormatName) + "\"");
    if (auto v = root.find(kVersionKey); v != root.end()) {
        if (!v->is_number_integer() || v->get<std::int64_t>() < 1)
            return fail("version: expected a positive integer");
        if (v->get<std::int64_t>() > kFormatVersion)
            return fail("version " + std::to_string(v->get<std::int64_t>()) +
                        " is newer than this host reads (" + std::to_string(kFormatVersion) + ")");
    }

    // Keep the current drawing to put it back if a section refuses the file.
    json previous = SaveAll();
    json previousUnknown = State().unknownSections;
    if (!LoadAll(root, &why)) {
        std::string ignored;
        LoadAll(previous, &ignored);
        State().unknownSections = std::move(previousUnknown);
        return fail(why);
    }
    json unknown = json::object();
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != kFormatKey && it.key() != kVersionKey && !FindSection(it.key()))
            unknown[it.key()] = it.value();
    State().unknownSections = std::move(unknown);
    ClearCommandHistory();
    return true;
}

namespace {
// Why the save under way must not be written (empty: it may).
std::string& SaveRefusal() {
    static auto* reason = new std::string;
    return *reason;
}

// The drawing's text for a save; false with the reason when a section
// refused to save or a value cannot be written.
bool TextToSave(std::string* text, std::string* why) {
    SaveRefusal().clear();
    const json root = SaveAll(false, true);
    if (!SaveRefusal().empty()) {
        *why = SaveRefusal();
        SaveRefusal().clear();
        return false;
    }
    // JSON has no infinite numbers: such a value would be written as null,
    // and the drawing would not open again.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (std::string e = NonFiniteElement(it.value()); !e.empty()) {
            *why = "section \"" + it.key() + "\": " + e + ": not a finite number";
            return false;
        }
    return DumpWithWriters(root, text, why);
}
}  // namespace

void RefuseDrawingSave(const std::string& reason) {
    if (SaveRefusal().empty())
        SaveRefusal() = reason.empty() ? "a section could not be saved" : reason;
}

std::string DrawingText() {
    std::string text;
    DumpWithWriters(SaveAll(false, true), &text, nullptr);
    return text;
}

bool RegisterCompactObjects(std::vector<std::string> path, std::vector<std::string> keys) {
    if (path.empty() || CompactPlaces().size() >= 255) return false;
    CompactPlaces().push_back({std::move(path), std::move(keys)});
    return true;
}

bool IsCompactObject(const json& v) {
    return v.is_array() && !v.empty() && v[0].is_binary() && v[0].get_binary().has_subtype() &&
           v[0].get_binary().subtype() < CompactPlaces().size();
}

const json* CompactFind(const json& v, std::string_view key) {
    if (!IsCompactObject(v)) return nullptr;
    // The number the key has at this place: keys are compared as numbers.
    const std::vector<std::string>& keys = CompactPlaces()[v[0].get_binary().subtype()].keys;
    const auto code = static_cast<json::number_unsigned_t>(
        std::find(keys.begin(), keys.end(), key) - keys.begin());
    const json* found = nullptr;
    const json::array_t& a = v.get_ref<const json::array_t&>();
    for (std::size_t i = 1; i + 1 < a.size(); i += 2) {
        const json& k = a[i];
        const bool same = k.is_string()
                              ? k.get_ref<const std::string&>() == key
                              : code < keys.size() && k.get<json::number_unsigned_t>() == code;
        if (same) found = &a[i + 1];
    }
    return found;
}

std::vector<std::string> CompactOtherKeys(const json& v) {
    std::vector<std::string> keys;
    if (!IsCompactObject(v)) return keys;
    for (std::size_t i = 1; i + 1 < v.size(); i += 2)
        if (v[i].is_string()) keys.push_back(v[i].get<std::string>());
    return keys;
}

bool RegisterSectionWriter(const char* key, bool (*write)(std::string& out)) {
    if (!key || !write || !FindSection(key) || HasWriter(key)) return false;
    State().writers.push_back({key, write});
    return true;
}

void CaptureSectionApart(const char* key) {
    if (key && !CapturedApart(key)) State().capturedApart.emplace_back(key);
}

bool CaptureDrawing(std::string* text, std::string* why) {
    SaveRefusal().clear();
    const json root = SaveAll(true);
    if (!SaveRefusal().empty()) {
        *why = SaveRefusal();
        SaveRefusal().clear();
        return false;
    }
    *text = root.dump(-1, ' ', false, json::error_handler_t::replace);
    return true;
}

bool RestoreDrawing(const std::string& text, std::string* why) {
    json root;
    if (!Parse(text, &root, why)) return false;
    if (!root.is_object()) {
        *why = "the kept state is not a drawing";
        return false;
    }
    // Kept to put back if a section refuses the state.
    const json previous = SaveAll();
    if (LoadAll(root, why)) return true;
    std::string ignored;
    LoadAll(previous, &ignored);
    return false;
}

bool SaveDrawing(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": cannot save the drawing: " + why;
        return false;
    };
    if (path.empty()) return fail("no file name");
    std::string text, refused;
    if (!TextToSave(&text, &refused)) return fail(refused);
    // A symbolic link is kept: its target is replaced.
    const std::string target = LinkTarget(path);
    const std::string dir = DirectoryOf(target), base = NameOf(target);
    if (base.empty()) return fail("no file name");
    // Under the drawing's lock no other save of it runs: temporary files of
    // it are left by a save that was killed, and go.
    if (HoldsDrawingLock(path)) RemoveStaleTemporaries(dir, base);
    Replacement r;
    std::string why;
    if (!BeginReplacement(target, &r, &why)) return fail(why);
    bool ok = WriteAll(r.fd, text, &why) && CommitReplacement(r, &why);
    ::close(r.fd);
    if (!ok) {
        DiscardReplacement(r);
        return fail(why);
    }
    return true;
}

void NewDrawing() {
    for (const DrawingSection& s : State().sections) s.reset();
    State().unknownSections = json::object();
    ClearCommandHistory();
}

}  // namespace standin
