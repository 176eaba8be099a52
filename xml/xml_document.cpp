/*
 * Turns wide or single-byte text into a tree under a root node, reports how the parse ended, and
 * answers queries on the tree. Each parse entry finds the length of the text, empties the root,
 * creates its Tree if needed and runs the parser, whose outcome becomes a status with offset, line
 * and column. The Tree holds the arena, the byte table and the root's own lists, and nodes reach
 * it by climbing to the root. Queries on a tree parsed from bytes compare names as bytes and write
 * wide copies into the arena only when a name, attribute or value is handed out.
 */
#include "xml/xml_document.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "shell/format.h"
#include "xml/xml_parser.h"
#include "xml/xml_scan.h"
#include "xml/xml_tree.h"

// Each length must equal the characters of its reference, as DecodeEntities compares and skips
// exactly that many: &quot; counts 6 with its ampersand and semicolon.
const XmlEntityTable XmlEntities{{{
    {u'&', u"&amp;", 5},
    {u'"', u"&quot;", 6},
    {u'\'', u"&apos;", 6},
    {u'<', u"&lt;", 4},
    {u'>', u"&gt;", 4},
}}};

// Being const, it selects the overloads that take const settings, which pass no record.
const XmlParseInfo DefaultParseInfo;

// Makes one pass and never looks again at what it has written, so "&amp;lt;" becomes "&lt;" and
// not "<". An ampersand that starts no known reference is copied as it stands. The output is never
// longer than the input, so the one reservation is enough.
std::u16string XmlEntityTable::DecodeEntities(std::u16string_view text) const {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const XmlEntity* hit = nullptr;
        for (const XmlEntity& row : rows) {
            std::u16string_view reference(row.reference,
                                          static_cast<std::size_t>(row.referenceLength));
            if (text.substr(i, reference.size()) == reference) {
                hit = &row;
                break;
            }
        }
        if (hit) {
            out.push_back(hit->character);
            // A row with an empty reference would match everywhere and advance by nothing, so the
            // loop relies on every length being above zero.
            i += static_cast<std::size_t>(hit->referenceLength);
        } else {
            out.push_back(text[i]);
            ++i;
        }
    }
    return out;
}

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

template <class Ch>
bool EndsLine(const Ch* p) {
    // For a carriage return the next character is read too, so the text must have a readable one
    // after its end; the terminating NUL serves for that. In a CR LF pair only the line feed
    // counts as the end.
    return *p == u'\n' || (*p == u'\r' && p[1] != u'\n');
}

// Line and column of the position, both counted from 1. A line feed, a
// carriage return with a line feed, and a lone carriage return each end a
// line; a carriage return adds no column, nor does the second half of a
// surrogate pair.
template <class Ch>
void Locate(const Ch* text, const Ch* position, int& line, int& column,
            const xmlscan::AsciiText* scanned) {
    // A text whose line ends are known from its first scan: the line ends
    // before the place are those not after it, when it lies late.
    const Ch* const end = scanned ? text + scanned->length : nullptr;
    // Counts over the shorter side of the position. With 10 line ends in the whole text and 3 of
    // them from the position on, the line is 1 + 10 - 3 = 8.
    if (scanned && position - text > end - position)
        line = 1 + static_cast<int>(scanned->lineEnds - xmlscan::CountLineEnds(position, end));
    else line = 1 + static_cast<int>(xmlscan::CountLineEnds(text, position));
    // Steps back to the character after the previous line end, or to the start of the text. In
    // "ab\ncd" the position of d, offset 4, gives a line start of 3 and so column 2.
    const Ch* lineStart = position;
    while (lineStart > text && !EndsLine(lineStart - 1)) --lineStart;
    column = 1;
    // A byte cast to char16_t lands below 0x100 or, where char is signed, at 0xFF80 and above, so
    // byte text never matches the surrogate ranges. The test p > text keeps p[-1] inside the text.
    for (const Ch* p = lineStart; p < position; ++p)
        if (*p != u'\r' && !(IsLowSurrogate(static_cast<char16_t>(*p)) && p > text &&
                             IsHighSurrogate(static_cast<char16_t>(p[-1]))))
            ++column;
}

// What is kept of a run once the parser is done: end is what Load returns, while position is the
// place used for a status other than Ok.
template <class Ch>
struct RunOutcome {
    const Ch* end;
    XmlParseStatus status;
    int code;
    const Ch* position;
    std::u16string message;
};

// Parses the text into the root and records a coded error in the record,
// when one is given and holds none yet (with no position for a text of
// bytes).
template <class Ch>
RunOutcome<Ch> ParseInto(XmlParser<Ch>& parser, XmlParseInfo* record) {
    // The record can be the very object the parser reads its settings from, so it is written only
    // after the run is over.
    const Ch* end = parser.Run();
    // Only these two statuses are recorded; a text that is cut off or holds no element leaves the
    // record untouched.
    bool recorded =
        parser.status == XmlParseStatus::BadSyntax || parser.status == XmlParseStatus::TooDeep;
    // An error already in the record stays, so a record shared by several parses keeps the first
    // one until the caller resets it.
    if (recorded && record && !record->errorOccurred) {
        record->errorOccurred = true;
        record->errorCode = parser.code;
        if constexpr (std::is_same_v<Ch, char16_t>) record->errorPosition = parser.position;
        else record->errorPosition = nullptr;
        record->errorText = parser.message;
    }
    // The message is moved out last, after the record has taken its copy.
    return {end, parser.status, parser.code, parser.position, std::move(parser.message)};
}

// The result of a run over the text of the length: for Ok the place where
// the parse stopped, otherwise where it failed. The end is the text's own
// position, for UTF-16 text the pointer that Load returns.
template <class Ch>
XmlParseResult Outcome(const Ch* text, std::size_t length, RunOutcome<Ch>&& outcome,
                       const xmlscan::AsciiText* scanned = nullptr) {
    XmlParseResult result;
    result.status = outcome.status;
    result.errorCode = outcome.code;
    // The field is a pointer to wide characters, so for bytes it stays null and the offset alone
    // tells the place.
    if constexpr (std::is_same_v<Ch, char16_t>) result.end = outcome.end;
    result.message = std::move(outcome.message);
    const Ch* place = outcome.status != XmlParseStatus::Ok ? outcome.position : outcome.end;
    // A run that gives no place is reported at the end of the text, with an offset equal to the
    // length.
    if (!place) place = text + length;
    result.offset = place - text;
    Locate(text, place, result.line, result.column, scanned);
    return result;
}

XmlParseResult Refused(std::u16string message) {
    XmlParseResult none;
    none.status = XmlParseStatus::NoDocument;
    none.message = std::move(message);
    return none;
}

XmlParseResult TooLong() {
    return Refused(FormatText(u"The text is longer than %lld characters.",
                              {static_cast<long long>(XmlMaxTextLength)}));
}

// Whether the table and the settings let bytes be parsed as they are: the
// bytes below 128 stand for themselves, the others each for a character
// of its own above 127 (so that no byte above 127 is taken for a character
// the parser looks for), and the escape character is below 128.
bool SuitsBytes(const XmlByteTable& table, const XmlParseInfo& settings) {
    if (settings.escapeChar > 0x7F) return false;
    for (std::size_t b = 0; b < 128; ++b)
        if (table.chars[b] != b) return false;
    // After sorting, the smallest entry speaks for all in the range test, and equal characters
    // stand side by side. A table giving two bytes the same character is therefore refused.
    std::array<char16_t, 128> high;
    std::copy(table.chars.begin() + 128, table.chars.end(), high.begin());
    std::sort(high.begin(), high.end());
    return high[0] > 0x7F && std::adjacent_find(high.begin(), high.end()) == high.end();
}

// The characters of count bytes into out: through the table, or for 7-bit
// bytes (no table) as they are.
void WidenBytes(const char* in, std::size_t count, char16_t* out, const XmlByteTable* table) {
    if (!table) {
        xmlscan::WidenAscii(in, count, out);
        return;
    }
    // The cast to unsigned char matters where char is signed: byte 0xE9 would otherwise be the
    // index -23 instead of 233.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = table->chars[static_cast<unsigned char>(in[i])];
}

// The text equals the characters of as many bytes.
bool SameAsBytes(std::u16string_view text, const char* bytes, const XmlByteTable* table) {
    // No length is checked here; the callers first make sure that the text is as long as the name
    // the bytes hold.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (text[i] != (table ? table->chars[b] : char16_t(b))) return false;
    }
    return true;
}

}  // namespace

std::u16string XmlParseResult::Description() const {
    return status == XmlParseStatus::Ok ? std::u16string(u"No error.") : message;
}

std::u16string XmlParseResult::Located() const {
    return Description() +
           FormatText(u" [%d:%d, offset=%lld]", {line, column, static_cast<long long>(offset)});
}

// With 8-byte pointers this is 4 pointers (32), five 32-bit fields (20) and two single bytes, 54
// in all, padded to 56. A new field can break the limit.
static_assert(sizeof(XmlNode) <= 56, "a node in a tree is kept small");

// The flags start as those of a root, and the Tree is only created by the first parse that gets
// that far.
XmlNode::XmlNode() : tree_(nullptr) {}

XmlNode::~XmlNode() {
    // In a node inside a tree the same union slot holds the child list, which lies in the root's
    // memory, so only a root may delete it.
    if (IsRoot()) delete tree_;
}

// Does nothing on a node inside a tree. On a root, every node pointer and view into the arena
// obtained earlier becomes invalid.
void XmlNode::Close() {
    if (!IsRoot()) return;
    // The whole tree goes at once; the root's own name and value stay.
    if (tree_) {
        // The Tree object itself stays for the next parse; its pointers are cleared because what
        // they pointed to went with the arena.
        tree_->arena.Release();
        tree_->attributeBase = nullptr;
        tree_->byteTable = nullptr;
        tree_->attributes = nullptr;
        tree_->children = nullptr;
    }
    // Zero counts make the child and attribute queries return before they touch the cleared lists.
    childCount_ = 0;
    attributeCount_ = 0;
}

XmlParseResult XmlNode::ParseText(std::u16string_view whole, const XmlParseInfo& settings,
                                  XmlParseInfo* record) {
    const char16_t* const text = whole.data();
    if (!text) return Refused(u"No text.");
    const xmlscan::Needles<1> nul({u'\0'});
    const auto length = static_cast<std::size_t>(nul.Find(text, text + whole.size()) - text);
    // A null text returns before this and keeps the old tree, whereas a text that is too long is
    // refused after it and leaves the root empty.
    Close();
    if (length > XmlMaxTextLength) return TooLong();
    if (!tree_) tree_ = new Tree;
    XmlParser<char16_t> parser(*this, settings, text, text + length);
    return Outcome(text, length, ParseInto(parser, record));
}

// An empty optional means that these bytes cannot be read this way and the caller may try another;
// a refusal or a failed parse is a result with a status.
std::optional<XmlParseResult> XmlNode::ParseByteText(std::string_view bytes,
                                                     const XmlByteTable* table,
                                                     const XmlParseInfo& settings,
                                                     XmlParseInfo* record) {
    const char* const text = bytes.data();
    if (!text) return Refused(u"No text.");
    if (table && !SuitsBytes(*table, settings)) return std::nullopt;
    // The last argument lets bytes above 127 through when there is a table to read them; without
    // one such a byte ends the attempt.
    const std::optional<xmlscan::AsciiText> scanned =
        xmlscan::ScanAsciiText(text, bytes.size(), xmlscan::ChosenScanForm(), table != nullptr);
    if (!scanned) return std::nullopt;
    // Comes after both checks that give nothing, so that in those cases the previous tree is still
    // whole.
    Close();
    const std::size_t length = scanned->length;
    if (length > XmlMaxTextLength) return TooLong();
    if (!tree_) tree_ = new Tree;
    // Has to follow Close, which clears it. Widening reads the table long after the parse, so it
    // must live as long as the tree.
    tree_->byteTable = table;
    XmlParser<char> parser(*this, settings, text, text + length,
                           table ? table->chars.data() : nullptr);
    // The scan has already counted the line ends, which spares Locate a full count for a late
    // position.
    return Outcome(text, length, ParseInto(parser, record), &*scanned);
}

std::optional<XmlParseResult> XmlNode::ParseBytes(std::string_view bytes, const XmlByteTable& table,
                                                  const XmlParseInfo& settings) {
    return ParseByteText(bytes, &table, settings, nullptr);
}

// The one object serves as settings and as record, as in the other overloads that take a
// changeable info.
std::optional<XmlParseResult> XmlNode::ParseBytes(std::string_view bytes, const XmlByteTable& table,
                                                  XmlParseInfo& info) {
    return ParseByteText(bytes, &table, info, &info);
}

const char16_t* XmlNode::LoadText(const char16_t* text, const XmlParseInfo& settings,
                                  XmlParseInfo* record) {
    if (!text) return nullptr;
    const std::size_t length = xmlscan::TextLength(text);
    Close();
    if (length > XmlMaxTextLength) return nullptr;
    if (!tree_) tree_ = new Tree;
    XmlParser<char16_t> parser(*this, settings, text, text + length);
    // Takes just the end pointer and skips the search for line and column that Parse pays for.
    return ParseInto(parser, record).end;
}

XmlParseResult XmlNode::Parse(const char16_t* text, const XmlParseInfo& settings) {
    if (!text) return Refused(u"No text.");
    return ParseText(std::u16string_view(text, xmlscan::TextLength(text)), settings, nullptr);
}

XmlParseResult XmlNode::Parse(const char16_t* text, XmlParseInfo& info) {
    if (!text) return Refused(u"No text.");
    return ParseText(std::u16string_view(text, xmlscan::TextLength(text)), info, &info);
}

XmlParseResult XmlNode::Parse(std::u16string_view text, const XmlParseInfo& settings) {
    return ParseText(text, settings, nullptr);
}

XmlParseResult XmlNode::Parse(std::u16string_view text, XmlParseInfo& info) {
    return ParseText(text, info, &info);
}

std::optional<XmlParseResult> XmlNode::ParseAscii(const char* text, const XmlParseInfo& settings) {
    // Tested before the string_view is built, since its constructor reads the characters up to the
    // NUL and must not be given null.
    if (!text) return Refused(u"No text.");
    return ParseByteText(std::string_view(text), nullptr, settings, nullptr);
}

std::optional<XmlParseResult> XmlNode::ParseAscii(const char* text, XmlParseInfo& info) {
    if (!text) return Refused(u"No text.");
    return ParseByteText(std::string_view(text), nullptr, info, &info);
}

std::optional<XmlParseResult> XmlNode::ParseAscii(std::string_view bytes,
                                                  const XmlParseInfo& settings) {
    return ParseByteText(bytes, nullptr, settings, nullptr);
}

std::optional<XmlParseResult> XmlNode::ParseAscii(std::string_view bytes, XmlParseInfo& info) {
    return ParseByteText(bytes, nullptr, info, &info);
}

const char16_t* XmlNode::Load(const char16_t* text, const XmlParseInfo& settings) {
    return LoadText(text, settings, nullptr);
}

const char16_t* XmlNode::Load(const char16_t* text, XmlParseInfo& info) {
    return LoadText(text, info, &info);
}

// Climbs one parent at a time, so the cost grows with the depth of the node. The root must already
// have a Tree, as it does for any node made by a parse.
XmlNode::Tree& XmlNode::TreeOf() const {
    const XmlNode* node = this;
    while (!node->IsRoot()) node = node->parent_;
    return *node->tree_;
}

void XmlNode::WidenName() const {
    // The name and the attributes' names and plain values lie in one span of
    // the text from the name on; the last attribute reaches furthest.
    auto& self = const_cast<XmlNode&>(*this);
    // For a tag a b="cd" the value starts at offset 5 with length 2, so the span is 7. A decoded
    // value is left out because its offset does not count from the name.
    std::size_t span = nameLength_;
    if (attributeCount_ > 0) {
        const Attribute& last = AttributeList()[attributeCount_ - 1];
        span = std::max<std::size_t>(span, last.nameOffset + last.nameLength);
        if (!(last.valueOffset & Attribute::kDecoded))
            span = std::max<std::size_t>(span, last.valueOffset + last.valueLength);
    }
    Tree& tree = TreeOf();
    // Lies in the arena, so views of the wide name last until the root is closed or parsed again.
    auto* wide =
        static_cast<char16_t*>(tree.arena.Allocate(span * sizeof(char16_t), alignof(char16_t)));
    WidenBytes(narrowName_, span, wide, tree.byteTable);
    // Shares its storage with narrowName_, so it may be set only after the bytes have been read.
    // Clearing the flag next makes the widening happen once.
    self.name_ = wide;
    self.flags_ = static_cast<std::uint8_t>(flags_ & ~kNarrowName);
}

// Separate from WidenName, so asking for a value leaves the name and attributes as bytes, and the
// reverse.
void XmlNode::WidenValue() const {
    auto& self = const_cast<XmlNode&>(*this);
    Tree& tree = TreeOf();
    auto* wide = static_cast<char16_t*>(
        tree.arena.Allocate(valueLength_ * sizeof(char16_t), alignof(char16_t)));
    WidenBytes(narrowValue_, valueLength_, wide, tree.byteTable);
    self.value_ = wide;
    self.flags_ = static_cast<std::uint8_t>(flags_ & ~kNarrowValue);
}

bool XmlNode::NameIs(std::u16string_view text) const {
    if (text.size() != nameLength_) return false;
    if (!(flags_ & kNarrowName)) return text == std::u16string_view(name_, nameLength_);
    // The flag on the node spares nodes of 7-bit text the climb to the root for a table they do
    // not need.
    return SameAsBytes(text, narrowName_, (flags_ & kTabled) ? TreeOf().byteTable : nullptr);
}

XmlNode* const* XmlNode::ChildList() const {
    if (IsRoot()) return tree_ ? tree_->children : nullptr;
    return children_;
}

const XmlNode::Attribute* XmlNode::AttributeList() const {
    if (IsRoot()) return tree_ ? tree_->attributes : nullptr;
    // The attributes follow the node directly in memory, so a node must never be moved or copied
    // without them.
    return reinterpret_cast<const Attribute*>(this + 1);
}

const char16_t* XmlNode::AttributeBase() const {
    // The tree is not tested for null: the queries come here only when there is at least one
    // attribute, and then it exists.
    if (IsRoot()) return tree_->attributeBase;
    if (flags_ & kNarrowName) WidenName();
    return name_;
}

XmlAttribute XmlNode::MakeAttribute(const Attribute& attribute) const {
    const char16_t* base = AttributeBase();
    XmlAttribute made;
    made.name = {base + attribute.nameOffset, attribute.nameLength};
    if (attribute.valueOffset & Attribute::kDecoded) {
        // Decoded values share one block of characters right behind the last attribute. With the
        // flag bit removed, the offset counts from the start of that block.
        const auto* decoded = reinterpret_cast<const char16_t*>(AttributeList() + attributeCount_);
        made.value = {decoded + (attribute.valueOffset & ~Attribute::kDecoded),
                      attribute.valueLength};
    } else {
        made.value = {base + attribute.valueOffset, attribute.valueLength};
    }
    // A set parent is what makes the attribute test true, even when its value is empty.
    made.parent = this;
    return made;
}

const XmlNode* XmlNode::GetChild(std::u16string_view childName) const {
    // NameIs compares in place, so a search does not widen the names of the children it passes.
    for (const XmlNode* child : GetChildren())
        if (child->NameIs(childName)) return child;
    return nullptr;
}

const XmlNode* XmlNode::GetChildAt(int index) const {
    // The negative test must come first, as the cast would turn -1 into a huge index.
    if (index < 0 || static_cast<std::uint32_t>(index) >= childCount_) return nullptr;
    return ChildList()[index];
}

std::span<const XmlNode* const> XmlNode::GetChildren() const {
    if (childCount_ == 0) return {};
    return {ChildList(), childCount_};
}

XmlAttribute XmlNode::GetAttribute(std::u16string_view attributeName) const {
    XmlAttribute found;
    FindAttributes(&attributeName, &found, 1);
    return found;
}

XmlAttribute XmlNode::GetAttributeAt(int index) const {
    if (index < 0 || static_cast<std::uint32_t>(index) >= attributeCount_) return {};
    return MakeAttribute(AttributeList()[index]);
}

std::optional<std::u16string_view> XmlNode::GetAttributeValue(
    std::u16string_view attributeName) const {
    XmlAttribute found = GetAttribute(attributeName);
    // Keeps a missing attribute apart from one whose value is empty, which gives an empty view.
    if (!found) return std::nullopt;
    return found.value;
}

// Looks up several names in one pass over the attributes. The slots in found must come in empty,
// since a filled one counts as already answered.
void XmlNode::FindAttributes(const std::u16string_view* names, XmlAttribute* found,
                             std::size_t count) const {
    if (attributeCount_ == 0) return;
    const Attribute* list = AttributeList();
    // The names are compared as the tree holds them: a node still viewing
    // bytes is widened only when an attribute is found.
    const bool narrow = (flags_ & kNarrowName) != 0;
    const char* const bytes = narrow ? narrowName_ : nullptr;  // stays valid once widened
    const XmlByteTable* table = narrow && (flags_ & kTabled) ? TreeOf().byteTable : nullptr;
    // AttributeBase would widen a narrow node, so it is left alone here and the bytes are compared
    // instead.
    const char16_t* base = narrow ? nullptr : AttributeBase();
    // Lets the pass stop as soon as every name has its attribute.
    std::size_t missing = count;
    for (std::uint32_t i = 0; i < attributeCount_ && missing > 0; ++i) {
        const Attribute& attribute = list[i];
        for (std::size_t k = 0; k < count; ++k) {
            // Skipping a filled slot makes the first of several attributes with the same name win.
            // The length test also bounds both comparisons below.
            if (found[k] || names[k].size() != attribute.nameLength) continue;
            if (narrow) {
                if (!SameAsBytes(names[k], bytes + attribute.nameOffset, table)) continue;
            } else if (attribute.nameLength &&
                       std::memcmp(base + attribute.nameOffset, names[k].data(),
                                   attribute.nameLength * sizeof(char16_t)) != 0) {
                continue;
            }
            // The first hit on a narrow node widens it and overwrites its byte pointer; later
            // rounds go on comparing through the local bytes and table.
            found[k] = MakeAttribute(attribute);
            --missing;
        }
    }
}
