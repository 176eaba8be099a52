// The registry's keys and values, and the reader of REGEDIT files.
#include "standin/core/registry_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "host/files.h"
#include "host/registry.h"
#include "standin/console.h"
#include "standin/core/codepage.h"
#include "standin/core/registry_tree.h"
#include "standin/core/text_util.h"

namespace standin {

// Turns REGEDIT text into keys and values held in one process-wide tree. A load has two phases:
// DecodeFile and Parser turn the bytes into a list of operations without touching the tree, then
// Apply replays the list and compact tidies up, both under the tree's mutex. A parse error
// therefore leaves the tree as it was. Files named in the environment take the same path at most
// once, guarded by a flag that ClearRegistry also sets. The mutex is recursive because the
// environment loader holds it while each file's load takes it again. The tree is never deleted, so
// references to it hold until the process ends.
RegistryTree& Tree() {
    static RegistryTree* tree = new RegistryTree;
    return *tree;
}

// Walks down one component at a time; an empty list gives the hive itself. The components must
// already be folded, since they are compared as they are with the map's keys. No lock is taken
// here, and the node dies when its key is deleted, so hold the tree's mutex while using the
// result.
RegistryKeyNode* RegistryTree::find(int hive, const std::vector<std::u16string>& folded) {
    if (hive < 0 || hive >= kHiveCount) return nullptr;
    RegistryKeyNode* node = &hives[hive];
    for (const std::u16string& part : folded) {
        auto it = node->children.find(part);
        if (it == node->children.end()) return nullptr;
        node = it->second.get();
    }
    return node;
}

// The pointer leads into the values vector, so adding a value or compacting may invalidate it.
// Values marked deleted are not found, because Apply takes them out of the index when it marks
// them.
RegistryValue* RegistryKeyNode::findValue(std::u16string_view valueName) {
    auto it = index.find(Folded(valueName));
    return it == index.end() ? nullptr : &values[it->second];
}

// Closes the gaps in place and keeps the order. With A, B (deleted) and C, A stays at 0, C moves
// from 2 to 1, the vector shrinks to 2, and the rebuilt index maps C to 1. The old index would
// still say 2.
void RegistryKeyNode::compact() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!values[i].deleted) {
            // The test avoids moving a value onto itself, which could leave its name and data
            // empty.
            if (kept != i) values[kept] = std::move(values[i]);
            ++kept;
        }
    values.resize(kept);
    index.clear();
    for (std::size_t i = 0; i < values.size(); ++i) index[Folded(values[i].name)] = i;
    // The recursion goes as deep as the keys are nested, which the parser's limit on key depth
    // keeps bounded.
    for (auto& child : children) child.second->compact();
}

namespace {

// 64 * 1048576 = 67108864 bytes. Checked only when reading from a file, not for text passed in
// directly.
constexpr std::size_t kMaxFileBytes = 64u << 20;
// Counts the components below the hive. It also bounds the recursion of compact and of the nested
// node destructors.
constexpr std::size_t kMaxKeyDepth = 512;
// This limit and the next count UTF-16 units, so a character outside the basic plane counts as
// two.
constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxValueNameLength = 16383;

// One parsed step, kept apart from the tree until the whole text has proved well formed. The hive
// is an index into RegistryTree::hives, and path leaves the hive's name out; type and data matter
// only for SetValue.
struct Operation {
    enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind = CreateKey;
    int hive = 0;
    std::vector<std::u16string> path;  // as written
    std::u16string name;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

// Carries out one operation; the caller holds the tree's mutex and calls compact after the last
// one. Operations must run in file order, since a later line may overwrite or delete what an
// earlier one made.
void Apply(RegistryTree& tree, const Operation& op) {
    RegistryKeyNode* node = &tree.hives[op.hive];
    if (op.kind == Operation::DeleteKey) {
        // Stops at the parent of the key to delete. Nothing is created on the way, so deleting a
        // key that does not exist has no effect. The parser refuses to delete a hive, so the path
        // is never empty here.
        for (std::size_t i = 0; i + 1 < op.path.size(); ++i) {
            auto it = node->children.find(Folded(op.path[i]));
            if (it == node->children.end()) return;
            node = it->second.get();
        }
        // Erasing the node frees its whole subtree. A later section naming the same key starts
        // again from an empty one.
        node->children.erase(Folded(op.path.back()));
        return;
    }
    // Creates whatever is missing along the path, for value operations too. An existing key keeps
    // its values and the spelling it was first created with; only the map key is folded.
    for (const std::u16string& part : op.path) {
        std::u16string key = Folded(part);
        auto it = node->children.find(key);
        if (it == node->children.end()) {
            auto child = std::make_unique<RegistryKeyNode>();
            child->name = part;
            it = node->children.emplace(key, std::move(child)).first;
        }
        node = it->second.get();
    }
    // Deleted values stay as marks until the file is applied, so that a file
    // deleting many values of a large key takes linear time.
    if (op.kind == Operation::SetValue) {
        // An overwritten value keeps its place in the order and its original spelling.
        if (RegistryValue* v = node->findValue(op.name)) {
            v->type = op.type;
            v->data = op.data;
        } else {
            // The slot number is taken before the push, so it is the position the new value will
            // get. A value deleted and then set again in one file comes here and moves to the end.
            node->index[Folded(op.name)] = node->values.size();
            node->values.push_back(RegistryValue{op.name, op.type, op.data, false});
        }
    } else if (op.kind == Operation::DeleteValue) {
        auto it = node->index.find(Folded(op.name));
        if (it != node->index.end()) {
            // The slot itself has to stay for now: removing it would shift later values and make
            // their index entries wrong.
            node->values[it->second].deleted = true;
            node->index.erase(it);
        }
    }
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view TrimLeft(std::u16string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    return s;
}
std::u16string_view TrimRight(std::u16string_view s) {
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}
std::u16string_view Trim(std::u16string_view s) { return TrimRight(TrimLeft(s)); }

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Decodes the file's bytes: UTF-16 with a byte-order mark (or UTF-16LE
// recognised by its zero high bytes), UTF-8, or the ANSI code page.
bool DecodeFile(std::string_view bytes, std::u16string* text, std::string* reason) {
    // Joins byte pairs into UTF-16 units, with little choosing which byte is the low one. The
    // bytes 52 00 give 0x0052, 'R', in little-endian order. Surrogates are passed through
    // unchecked.
    auto utf16 = [&](std::string_view b, bool little) {
        if (b.size() % 2) {
            *reason = "odd number of bytes in a UTF-16 file";
            return false;
        }
        text->clear();
        text->reserve(b.size() / 2);
        for (std::size_t i = 0; i < b.size(); i += 2) {
            unsigned lo = static_cast<unsigned char>(b[i + (little ? 0 : 1)]);
            unsigned hi = static_cast<unsigned char>(b[i + (little ? 1 : 0)]);
            text->push_back(static_cast<char16_t>(lo | (hi << 8)));
        }
        return true;
    };
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        return utf16(bytes.substr(2), true);
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
        static_cast<unsigned char>(bytes[1]) == 0xFF)
        return utf16(bytes.substr(2), false);
    // Without a mark, a first character below U+0100 shows as a nonzero byte followed by a zero
    // one. Here nothing is skipped, as there is no mark to remove.
    if (bytes.size() >= 2 && bytes[0] != 0 && bytes[1] == 0) return utf16(bytes, true);
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        *text = FromUtf8(bytes.substr(3));
        return true;
    }
    // A U+FFFD in the result means that some bytes were not valid UTF-8, unless the input itself
    // contains that character, encoded as EF BF BD. Only in the first case is the ANSI code page
    // used.
    std::u16string utf8 = FromUtf8(bytes);
    bool valid = utf8.find(char16_t(0xFFFD)) == std::u16string::npos ||
                 bytes.find("\xEF\xBF\xBD") != std::string_view::npos;
    *text = valid ? utf8 : DecodeCodePage(bytes, TvAnsiCodePage());
    return true;
}

class Parser {
public:
    Parser(std::u16string_view text, std::string source) : source_(std::move(source)) {
        std::size_t start = 0;
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == u'\n' || text[i] == u'\r') {
                lines_.push_back(text.substr(start, i - start));
                if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() &&
                    text[i + 1] == u'\n')
                    ++i;
                start = i + 1;
            }
        }
    }

    bool parse(std::vector<Operation>* ops, std::string* error) {
        ops_ = ops;
        bool sawHeader = false;
        for (next_ = 0; next_ < lines_.size();) {
            lineNo_ = next_ + 1;
            std::u16string_view line = Trim(lines_[next_++]);
            if (line.find(u'\0') != std::u16string_view::npos)
                return fail("NUL character in the text (not a registry file)", error);
            if (!sawHeader) {
                if (line.empty()) continue;
                if (line != u"REGEDIT4" && line != u"Windows Registry Editor Version 5.00")
                    return fail(
                        "missing header: the first line must be REGEDIT4 or "
                        "\"Windows Registry Editor Version 5.00\"",
                        error);
                sawHeader = true;
                continue;
            }
            if (line.empty() || line.front() == u';') continue;
            bool ok = line.front() == u'[' ? section(line) : value(line);
            if (!ok) return fail(reason_, error);
        }
        if (!sawHeader) return fail("empty file: no REGEDIT4 or version 5.00 header", error);
        return true;
    }

private:
    bool fail(const std::string& reason, std::string* error) {
        *error = source_ + ":" + std::to_string(lineNo_) + ": " + reason;
        return false;
    }
    // Stores the reason and returns false, so that a helper can end with "return bad(...)". parse
    // then adds the source and line through fail.
    bool bad(std::string reason) {
        reason_ = std::move(reason);
        return false;
    }

    bool section(std::u16string_view line) {
        if (line.back() != u']') return bad("a key line must end with ']'");
        // The line is at least two characters long here, as a lone '[' fails the test above.
        std::u16string_view body = line.substr(1, line.size() - 2);
        bool deletion = !body.empty() && body.front() == u'-';
        if (deletion) body.remove_prefix(1);
        std::vector<std::u16string> parts;
        std::size_t start = 0;
        // The step at body.size() stores the last part. HKLM\A\B gives HKLM, A and B; a trailing
        // backslash gives an empty last part, which is refused below.
        for (std::size_t i = 0; i <= body.size(); ++i) {
            if (i < body.size() && body[i] != u'\\') continue;
            parts.emplace_back(body.substr(start, i - start));
            start = i + 1;
        }
        // The split yields at least one part even for an empty body, so parts[0] exists.
        if (parts.size() == 1 && parts[0].empty()) return bad("empty key name");
        int hive = HiveIndex(parts[0]);
        if (hive < 0)
            return bad("unknown hive '" + ToUtf8(parts[0]) +
                       "' (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER or HKEY_CLASSES_ROOT)");
        parts.erase(parts.begin());
        for (const std::u16string& p : parts) {
            if (p.empty()) return bad("empty key name between backslashes");
            if (p.size() > kMaxKeyNameLength) return bad("key name longer than 255 characters");
        }
        if (parts.size() > kMaxKeyDepth) return bad("keys nested deeper than 512 levels");
        if (deletion && parts.empty()) return bad("a hive cannot be deleted");
        Operation op;
        op.kind = deletion ? Operation::DeleteKey : Operation::CreateKey;
        op.hive = hive;
        op.path = parts;
        ops_->push_back(op);
        // A deletion section closes the current key, so value lines after it are refused instead
        // of landing in the key before it or recreating the deleted one.
        haveKey_ = !deletion;
        afterDeletion_ = deletion;
        hive_ = hive;
        path_ = parts;
        return true;
    }

    static int HiveIndex(std::u16string_view name) {
        static const struct {
            const char16_t* full;
            const char16_t* brief;
            int index;
        } hives[] = {
            {u"HKEY_LOCAL_MACHINE", u"HKLM", kHiveLocalMachine},
            {u"HKEY_CURRENT_USER", u"HKCU", kHiveCurrentUser},
            {u"HKEY_CLASSES_ROOT", u"HKCR", kHiveClassesRoot},
        };
        for (const auto& h : hives)
            if (EqualsNoCase(name, h.full) || EqualsNoCase(name, h.brief)) return h.index;
        return -1;
    }

    // Reads a quoted string at s (which starts with '"'); sets s past it.
    bool quoted(std::u16string_view& s, std::u16string* out) {
        out->clear();
        // Starts at 1 to pass the opening quotation mark. In "a\"b" the backslash makes the next
        // mark part of the text, giving a"b, and the string ends at the third mark that follows no
        // backslash escape or at the first unescaped one, whichever closes it.
        for (std::size_t i = 1; i < s.size(); ++i) {
            char16_t c = s[i];
            if (c == u'"') {
                s.remove_prefix(i + 1);
                return true;
            }
            if (c == u'\\') {
                if (i + 1 >= s.size()) break;
                char16_t e = s[++i];
                if (e != u'\\' && e != u'"')
                    return bad(std::string("unknown escape \\") + ToUtf8(std::u16string(1, e)) +
                               " in a quoted string (write \\\\ for a backslash)");
                out->push_back(e);
                continue;
            }
            out->push_back(c);
        }
        return bad("missing closing quotation mark");
    }

    // Only white space or a comment may follow the data.
    bool endOfData(std::u16string_view rest) {
        rest = TrimLeft(rest);
        if (rest.empty() || rest.front() == u';') return true;
        return bad("unexpected text after the value: '" + ToUtf8(rest) + "'");
    }

    bool value(std::u16string_view line) {
        std::u16string name;
        std::u16string_view s = line;
        if (s.front() == u'@') {
            s.remove_prefix(1);
        } else if (s.front() == u'"') {
            if (!quoted(s, &name)) return false;
            if (name.size() > kMaxValueNameLength)
                return bad("value name longer than 16383 characters");
        } else {
            return bad("expected a [key] line, a \"name\"= or @= value line, or a ';' comment");
        }
        s = TrimLeft(s);
        if (s.empty() || s.front() != u'=') return bad("expected '=' after the value name");
        s = TrimLeft(s.substr(1));
        if (!haveKey_)
            return bad(afterDeletion_ ? "value line after a key deletion (no key is open)"
                                      : "value line before the first [key] line");
        Operation op;
        op.kind = Operation::SetValue;
        op.hive = hive_;
        op.path = path_;
        op.name = name;
        if (!s.empty() && s.front() == u'-') {
            op.kind = Operation::DeleteValue;
            if (!endOfData(s.substr(1))) return false;
        } else if (!s.empty() && s.front() == u'"') {
            std::u16string text;
            if (!quoted(s, &text)) return false;
            if (!endOfData(s)) return false;
            op.type = kRegSz;
            for (char16_t c : text) {
                op.data.push_back(static_cast<std::uint8_t>(c & 0xFF));
                op.data.push_back(static_cast<std::uint8_t>(c >> 8));
            }
            op.data.push_back(0);
            op.data.push_back(0);
        } else if (StartsNoCase(s, u"dword:")) {
            s.remove_prefix(6);
            std::uint32_t v = 0;
            std::size_t n = 0;
            while (n < s.size() && HexDigit(s[n]) >= 0) {
                v = (v << 4) | static_cast<std::uint32_t>(HexDigit(s[n]));
                ++n;
            }
            if (n == 0 || n > 8) return bad("dword: needs 1 to 8 hexadecimal digits");
            if (!endOfData(s.substr(n))) return false;
            op.type = kRegDword;
            for (int k = 0; k < 4; ++k) op.data.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
        } else if (StartsNoCase(s, u"hex")) {
            s.remove_prefix(3);
            op.type = kRegBinary;
            if (!s.empty() && s.front() == u'(') {
                std::size_t close = s.find(u')');
                if (close == std::u16string_view::npos || close == 1 || close > 9)
                    return bad("hex(N): needs a type number of 1 to 8 hexadecimal digits");
                std::uint32_t t = 0;
                for (std::size_t k = 1; k < close; ++k) {
                    int d = HexDigit(s[k]);
                    if (d < 0) return bad("hex(N): the type must be a hexadecimal number");
                    t = (t << 4) | static_cast<std::uint32_t>(d);
                }
                op.type = t;
                s.remove_prefix(close + 1);
            }
            if (s.empty() || s.front() != u':') return bad("expected ':' after hex or hex(N)");
            if (!hexBytes(s.substr(1), &op.data)) return false;
        } else {
            return bad("unknown value data: expected \"text\", dword:, hex:, hex(N): or -");
        }
        ops_->push_back(op);
        return true;
    }

    static bool StartsNoCase(std::u16string_view s, std::u16string_view prefix) {
        return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
    }

    // Comma-separated bytes; a backslash at the end of a line continues the
    // data on the next line.
    bool hexBytes(std::u16string_view s, std::vector<std::uint8_t>* data) {
        for (;;) {
            s = TrimLeft(s);
            if (s.empty() || s.front() == u';') return true;  // a trailing comma is tolerated
            if (s.front() == u'\\' && TrimLeft(s.substr(1)).empty()) {
                if (next_ >= lines_.size()) return bad("continuation backslash on the last line");
                s = lines_[next_++];
                lineNo_ = next_;  // errors name the line they are on
                continue;
            }
            int hi = HexDigit(s.front());
            if (hi < 0)
                return bad("hex data: expected a hexadecimal byte, found '" +
                           ToUtf8(s.substr(0, 1)) + "'");
            int lo = s.size() > 1 ? HexDigit(s[1]) : -1;
            if (lo >= 0 && s.size() > 2 && HexDigit(s[2]) >= 0)
                return bad("hex data: a byte has at most two digits");
            data->push_back(static_cast<std::uint8_t>(lo >= 0 ? hi * 16 + lo : hi));
            s.remove_prefix(lo >= 0 ? 2 : 1);
            s = TrimLeft(s);
            if (s.empty() || s.front() == u';') return true;
            if (s.front() == u'\\') continue;
            if (s.front() != u',') return bad("hex data: expected ',' between bytes");
            s.remove_prefix(1);
        }
    }

    std::string source_;
    std::vector<std::u16string_view> lines_;
    // Index of the next line to take, counted from 0, while lineNo_ counts from 1.
    std::size_t next_ = 0;
    std::size_t lineNo_ = 0;
    std::vector<Operation>* ops_ = nullptr;
    std::string reason_;
    // False before the first section and after a deletion; afterDeletion_ tells the two apart for
    // the error text. hive_ and path_ are used only while this is true.
    bool haveKey_ = false;
    bool afterDeletion_ = false;
    int hive_ = 0;
    std::vector<std::u16string> path_;
};

// Read and written only with the tree's mutex held.
bool& EnvironmentDone() {
    static bool done = false;
    return done;
}

}  // namespace

// Leaves the environment flag alone, so the environment's files may still be applied on top of
// this text later.
bool LoadRegistryText(std::string_view text, const std::string& sourceName, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    std::u16string decoded;
    std::string reason;
    if (!DecodeFile(text, &decoded, &reason)) {
        *error = sourceName + ":1: " + reason;
        return false;
    }
    std::vector<Operation> ops;
    Parser parser(decoded, sourceName);
    if (!parser.parse(&ops, error)) return false;
    RegistryTree& tree = Tree();
    // Taken only after parsing, and held through compact, so other holders of the mutex never see
    // values that are marked but not yet removed.
    std::lock_guard<std::recursive_mutex> lock(tree.mutex);
    for (const Operation& op : ops) Apply(tree, op);
    for (RegistryKeyNode& hive : tree.hives) hive.compact();
    return true;
}

bool LoadRegistryFile(const std::string& path, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    // Opened without waiting (a FIFO would wait for a writer); only a
    // regular file is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (st.st_mode == 0) *error = path + ": cannot open: " + std::strerror(errno);
        else if (S_ISDIR(st.st_mode)) *error = path + ": cannot read: it is a directory";
        else *error = path + ": cannot read: not a regular file (a FIFO, socket or device)";
        ::close(fd);
        return false;
    }
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        *error = path + ": cannot open: " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    std::string bytes;
    char buffer[65536];
    std::size_t n;
    bool tooBig = false;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.append(buffer, n);
        if (bytes.size() > kMaxFileBytes) {
            tooBig = true;
            break;
        }
    }
    bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) {
        *error = path + ": cannot read (is it a directory?)";
        return false;
    }
    if (tooBig) {
        *error = path + ": larger than 64 MiB, not loaded";
        return false;
    }
    return LoadRegistryText(bytes, path, error);
}

bool LoadRegistryFromEnvironment(std::vector<std::string>* errors) {
    RegistryTree& tree = Tree();
    std::lock_guard<std::recursive_mutex> lock(tree.mutex);
    if (EnvironmentDone()) return true;
    EnvironmentDone() = true;
    const char* env = std::getenv("TELVANE_REGISTRY");
    if (!env) return true;
    bool ok = true;
    std::string list(env);
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t colon = list.find(':', start);
        std::string file =
            list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        start = colon == std::string::npos ? list.size() + 1 : colon + 1;
        if (file.empty()) continue;
        std::string error;
        if (!LoadRegistryFile(file, &error)) {
            ok = false;
            if (errors) errors->push_back(error);
        }
    }
    return ok;
}

void EnsureEnvironmentRegistry() {
    RegistryTree& tree = Tree();
    std::lock_guard<std::recursive_mutex> lock(tree.mutex);
    if (EnvironmentDone()) return;
    std::vector<std::string> errors;
    LoadRegistryFromEnvironment(&errors);
    for (const std::string& e : errors) {
        std::string line = "telvane: registry file refused: " + e + "\n";
        ConsoleError(line);
    }
}

void ClearRegistry() {
    RegistryTree& tree = Tree();
    std::lock_guard<std::recursive_mutex> lock(tree.mutex);
    // Without this, the next registry read could fill the emptied tree from the environment.
    EnvironmentDone() = true;
    for (RegistryKeyNode& h : tree.hives) {
        // The hive nodes themselves stay, but pointers to keys or values below them are invalid
        // afterwards. The index goes together with the values, since its entries are positions in
        // that vector.
        h.children.clear();
        h.values.clear();
        h.index.clear();
    }
}

}  // namespace standin
