#include "xml/xml_parser.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <utility>

#include "xml/ascii_case.h"

using xmlparse::Marker;
using xmlscan::IsSkipSpace;
using xmlscan::IsWideSpace;
using xmlscan::Needles;
using xmlscan::SkipSpace;

namespace {

bool IsBlank(std::u16string_view text) {
    for (char16_t c : text)
        if (!IsWideSpace(c)) return false;
    return true;
}

template <class Ch>
bool IsBlankRange(const Ch* first, const Ch* last, const xmlparse::CharOf<Ch>& charOf) {
    for (; first < last; ++first)
        if (!IsWideSpace(charOf(*first))) return false;
    return true;
}

template <class Ch>
bool StartsWith(const Ch* p, std::u16string_view marker) {
    for (char16_t m : marker) {
        if (*p != m) return false;
        ++p;
    }
    return true;
}

template <class Ch>
bool StartsWithIgnoringCase(const Ch* p, std::u16string_view marker) {
    for (char16_t m : marker) {
        if (*p == 0 || AsciiLower(static_cast<char16_t>(*p)) != AsciiLower(m)) return false;
        ++p;
    }
    return true;
}

// Copies [first, last) into target: trimmed if asked, escape characters
// dropped (the character after one is copied as it is). An empty range
// leaves the target unchanged. The careful copy, for ranges that hold an
// escape character or an entity reference.
template <class Ch>
void SetString(const Ch* first, const Ch* last, std::u16string& target, bool trim,
               char16_t escapeChar, const xmlparse::CharOf<Ch>& charOf) {
    if (trim) {
        while (first < last && IsWideSpace(charOf(*first))) ++first;
        while (last - 1 > first && IsWideSpace(charOf(last[-1]))) --last;
    }
    if (first >= last) return;
    std::u16string out;
    out.reserve(static_cast<std::size_t>(last - first));
    if (escapeChar == 0) {
        for (const Ch* p = first; p < last; ++p) out.push_back(charOf(*p));
        target = std::move(out);
        return;
    }
    for (const Ch* p = first; p < last && *p; ++p) {
        if (charOf(*p) == escapeChar) {
            ++p;
            if (p >= last || *p == 0) break;
        }
        out.push_back(charOf(*p));
    }
    target = std::move(out);
}

void DecodeInto(std::u16string& target, const XmlParseInfo& info) {
    // Every reference starts with '&': text without one decodes to itself.
    if (info.decodeEntities && info.entities && target.find(u'&') != std::u16string::npos)
        target = info.entities->DecodeEntities(target);
}

// The range trimmed of wide whitespace as SetString trims it.
template <class Ch>
void Trim(const Ch*& first, const Ch*& last, const xmlparse::CharOf<Ch>& charOf) {
    while (first < last && IsWideSpace(charOf(*first))) ++first;
    while (last - 1 > first && IsWideSpace(charOf(last[-1]))) --last;
}

constexpr Marker kMarkers[] = {
    {u"<!--", u"-->", XmlNodeKind::Comment, u"#COMMENT", false},
    {u"<![CDATA[", u"]]>", XmlNodeKind::CData, u"#CDATA", true},
};

// The parts one after another: the error messages that name elements.
std::u16string Joined(std::initializer_list<std::u16string_view> parts) {
    std::u16string out;
    for (std::u16string_view part : parts) out += part;
    return out;
}

template <class Ch>
xmlparse::CharOf<Ch> MakeCharOf(const char16_t* table) {
    xmlparse::CharOf<Ch> charOf;
    if constexpr (std::is_same_v<Ch, char>) charOf.table = table;
    else (void)table;
    return charOf;
}

// A character that never occurs in the text before its end: stands in for
// a needle that the settings switch off.
constexpr char16_t kNoNeedle = u'<';

}  // namespace

template <class Ch>
XmlParser<Ch>::XmlParser(XmlNode& root, const XmlParseInfo& info, const Ch* text, const Ch* end,
                         const char16_t* table)
    : root_(root),
      tree_(*root.tree_),
      info_(info),
      text_(text),
      end_(end),
      charOf_(MakeCharOf<Ch>(table)),
      decode_(info.decodeEntities && info.entities),
      runStop_(
          {u'<', u'\\', decode_ ? u'&' : kNoNeedle, info.escapeChar ? info.escapeChar : kNoNeedle},
          simd_),
      doubleQuoted_({u'"', u'\\', decode_ ? u'&' : u'"', info.escapeChar ? info.escapeChar : u'"'},
                    simd_),
      singleQuoted_(
          {u'\'', u'\\', decode_ ? u'&' : u'\'', info.escapeChar ? info.escapeChar : u'\''}, simd_),
      unquoted_({u' ', u'>', decode_ ? u'&' : u' ', info.escapeChar ? info.escapeChar : u' '},
                simd_),
      quotedAttribute_(info.escapeChar),
      blankRunsPlain_(!IsSkipSpace(info.escapeChar)),
      attributeRun_(info.escapeChar, avx2_) {
    attributes_.Room(32);
}

// Keeps the first failure of the run; later ones are consequences of it.
template <class Ch>
void XmlParser<Ch>::Fail(XmlParseStatus failure, int errorCode, const Ch* at, std::u16string text) {
    if (status != XmlParseStatus::Ok) return;
    status = failure;
    code = errorCode;
    position = at;
    message = std::move(text);
}

template <class Ch>
void XmlParser<Ch>::RecordError(int errorCode, const Ch* at, std::u16string text) {
    XmlParseStatus failure =
        errorCode == XmlErrorTooDeep ? XmlParseStatus::TooDeep : XmlParseStatus::BadSyntax;
    Fail(failure, errorCode, at, std::move(text));
}

template <class Ch>
XmlNode* XmlParser<Ch>::NewNode(std::size_t extraBytes) {
    void* memory = tree_.arena.Allocate(sizeof(XmlNode) + extraBytes, alignof(XmlNode));
    XmlNode* node = new (memory) XmlNode(XmlNode::ArenaNode{});
    if constexpr (kCopies) {
        if (charOf_.table) node->flags_ = XmlNode::kTabled;
    }
    return node;
}

template <class Ch>
const char16_t* XmlParser<Ch>::Kept(const Ch* first, const Ch* last) {
    if constexpr (kCopies) {
        const auto count = static_cast<std::size_t>(last - first);
        auto* copy = static_cast<char16_t*>(
            tree_.arena.Allocate(count * sizeof(char16_t), alignof(char16_t)));
        if (charOf_.table) {
            for (std::size_t i = 0; i < count; ++i) copy[i] = charOf_(first[i]);
        } else {
            xmlscan::WidenAscii(first, count, copy, form_);
        }
        return copy;
    } else {
        return first;
    }
}

template <class Ch>
std::u16string XmlParser<Ch>::Text(const Ch* first, const Ch* last) const {
    std::u16string text;
    text.reserve(static_cast<std::size_t>(last - first));
    for (; first < last; ++first) text.push_back(charOf_(*first));
    return text;
}

template <class Ch>
void XmlParser<Ch>::SetView(XmlNode& node, const Ch* first, const Ch* last) {
    (void)last;
    if constexpr (kCopies) {
        node.narrowValue_ = first;
        node.flags_ |= XmlNode::kNarrowValue;
    } else {
        node.value_ = first;
    }
}

template <class Ch>
bool XmlParser<Ch>::SameName(const XmlNode& node, const Ch* first, const Ch* last) const {
    const auto length = static_cast<std::size_t>(last - first);
    if (length != node.nameLength_) return false;
    if constexpr (kCopies) {
        if (node.flags_ & XmlNode::kNarrowName) return std::equal(first, last, node.narrowName_);
    }
    return std::equal(first, last, node.name_,
                      [this](Ch c, char16_t n) { return charOf_(c) == n; });
}

template <class Ch>
std::u16string XmlParser<Ch>::NameInMessages(const Frame* parent, const Ch* name,
                                             const Ch* nameEnd) const {
    if (nameEnd > name || parent) return Text(name, nameEnd);
    return std::u16string(root_.Name());
}

// The first occurrence of the terminator at or after p. With an escape
// character, escape characters between the terminator's characters are
// passed over. Without a match, both ends are the end of the text.
template <class Ch>
typename XmlParser<Ch>::Span XmlParser<Ch>::FindTerminator(const Ch* p,
                                                           std::u16string_view terminator) const {
    const Needles<1, Ch> lead{{terminator[0]}, simd_};
    const char16_t escapeChar = info_.escapeChar;
    for (p = lead.Find(p, end_); p < end_; p = lead.Find(p + 1, end_)) {
        const Ch* q = p + 1;
        bool matched = true;
        for (std::size_t i = 1; i < terminator.size(); ++i) {
            if (escapeChar)
                while (*q == escapeChar) ++q;
            if (*q != terminator[i]) {
                matched = false;
                break;
            }
            ++q;
        }
        if (matched) return {p, q};
    }
    return {end_, end_};
}

// Appends the comment or CDATA section between p and its terminator to the
// children of the parent.
template <class Ch>
void XmlParser<Ch>::AddOtherNode(Frame& parent, const Marker& marker, const Ch* p,
                                 const Span& end) {
    XmlNode* other = NewNode(0);
    other->name_ = marker.name.data();
    other->nameLength_ = static_cast<std::uint32_t>(marker.name.size());
    other->kind_ = static_cast<std::uint8_t>(marker.kind);
    other->parent_ = parent.node;
    other->startOffset_ = static_cast<std::uint32_t>(p - text_);
    const Ch* first = p + marker.open.size();
    if (end.first > first) {
        SetView(*other, first, end.first);
        other->valueLength_ = static_cast<std::uint32_t>(end.first - first);
    }
    children_.push_back(other);
}

// Consumes processing instructions, comments and CDATA sections at a tag
// position. A comment or CDATA section becomes a child of the parent and
// ends the scan (true); at the root they are skipped.
template <class Ch>
bool XmlParser<Ch>::LoadOtherNodes(Frame* parent, const Ch*& p) {
    // Only "<?" and "<!" open what is consumed here.
    if (p[0] == u'<' && p[1] != u'?' && p[1] != u'!') return false;
    bool consumed = true;
    while (consumed) {
        consumed = false;
        p = SkipSpace(p);
        if (StartsWith(p, u"<?")) {
            p = FindTerminator(p, u"?>").last;
            consumed = true;
        }
        for (const Marker& m : kMarkers) {
            p = SkipSpace(p);
            bool opens = m.ignoreCase ? StartsWithIgnoringCase(p, m.open) : StartsWith(p, m.open);
            if (!opens) continue;
            Span end = FindTerminator(p, m.close);
            if (parent) {
                AddOtherNode(*parent, m, p, end);
                p = end.last;
                return true;
            }
            p = end.last;
            consumed = true;
        }
    }
    return false;
}

// Reads an attribute value at p, just after the '=' and the blanks after
// it: quoted up to the same quote (a backslash keeps the next character in
// the value), otherwise up to the next blank or '>'. Returns the position
// after the value and its closing quote.
template <class Ch>
inline const Ch* XmlParser<Ch>::LoadAttributeValue(Attribute& attribute, const Ch* p,
                                                   const Ch* base) {
    // The usual value: quoted, untrimmed, with nothing to decode before its
    // closing quote.
    const char16_t quote = *p;
    if ((quote == u'"' || quote == u'\'') && !info_.trimValues) {
        const Ch* last = (quote == u'"' ? doubleQuoted_ : singleQuoted_).Find(p + 1, end_);
        if (last < end_ && *last == quote) {
            attribute.valueOffset = static_cast<std::uint32_t>(p + 1 - base);
            attribute.valueLength = static_cast<std::uint32_t>(last - (p + 1));
            return last + 1;
        }
    }
    return LoadAnyAttributeValue(attribute, p, base);
}

template <class Ch>
const Ch* XmlParser<Ch>::LoadAnyAttributeValue(Attribute& attribute, const Ch* p, const Ch* base) {
    const bool quoted = *p == u'"' || *p == u'\'';
    const Ch* first = quoted ? p + 1 : p;
    const Ch* last = first;
    bool plain = true;  // no escape character, backslash or '&' inside
    if (quoted) {
        const Needles<4, Ch>& stops = *p == u'"' ? doubleQuoted_ : singleQuoted_;
        for (;;) {
            last = stops.Find(last, end_);
            if (last == end_ || *last == *p) break;
            plain = false;
            last += *last == u'\\' && last + 1 < end_ ? 2 : 1;
        }
    } else {
        for (;;) {
            last = unquoted_.Find(last, end_);
            if (last == end_ || *last == u' ' || *last == u'>') break;
            plain = false;
            ++last;
        }
    }
    if (plain) {
        const Ch* from = first;
        const Ch* to = last;
        if (info_.trimValues) Trim(from, to, charOf_);
        if (from < to) {
            attribute.valueOffset = static_cast<std::uint32_t>(from - base);
            attribute.valueLength = static_cast<std::uint32_t>(to - from);
        }
    } else {
        std::u16string value;
        SetString(first, last, value, info_.trimValues, info_.escapeChar, charOf_);
        DecodeInto(value, info_);
        attribute.valueOffset = static_cast<std::uint32_t>(decoded_.size()) | Attribute::kDecoded;
        attribute.valueLength = static_cast<std::uint32_t>(value.size());
        decoded_ += value;
    }
    if (quoted && last < end_) ++last;
    return last;
}

// Reads the attributes of a start tag from p into attributes_. Returns the
// position of the '>' or '/' that ends them, or null.
template <class Ch>
const Ch* XmlParser<Ch>::LoadAttributes(const Ch* p, const Ch* base, const Frame* parent) {
    const Ch* const nameEnd = p;
    for (;;) {
        if (p == end_) return nullptr;
        p = SkipSpace(p);
        if (*p == u'>' || *p == u'/') return p;
        if constexpr (kCopies) {
            if (simd_ && end_ - p >= xmlscan::AttributeRunScanner::kWindow && !info_.trimValues) {
                const auto at = static_cast<std::uint32_t>(p - base);
                Attribute* room = attributes_.Room(xmlscan::AttributeRunScanner::kMostAttributes);
                std::size_t added = 0;
                const unsigned done =
                    attributeRun_.Read(p, end_ - p,
                                       [room, at, &added](unsigned name, unsigned nameLength,
                                                          unsigned value, unsigned valueLength) {
                                           Attribute& attribute = room[added++];
                                           attribute.nameOffset = at + name;
                                           attribute.nameLength = nameLength;
                                           attribute.valueOffset = at + value;
                                           attribute.valueLength = valueLength;
                                       });
                attributes_.Added(added);
                if (done) {
                    p += done;
                    continue;
                }
            }
        }
        xmlscan::QuotedAttribute quoted;
        if (simd_ && end_ - p >= xmlscan::QuotedAttributeScanner<Ch>::kWindow &&
            !info_.trimValues && quotedAttribute_.Scan(p, quoted)) {
            const auto nameOffset = static_cast<std::uint32_t>(p - base);
            attributes_.push_back({nameOffset, quoted.nameLength,
                                   nameOffset + quoted.nameLength + 2, quoted.valueLength});
            p += quoted.nameLength + 2 + quoted.valueLength + 1;
            continue;
        }
        const Ch* attributeNameEnd = attributeNameEnd_.Find(p, end_);
        if (attributeNameEnd == end_) {
            RecordError(
                XmlErrorAttribute, p,
                Joined({u"<", NameInMessages(parent, base, nameEnd), u"> attribute has error "}));
            return nullptr;
        }
        const auto nameOffset = static_cast<std::uint32_t>(p - base);
        attributes_.push_back(
            {nameOffset, static_cast<std::uint32_t>(attributeNameEnd - p), nameOffset, 0});
        p = SkipSpace(attributeNameEnd);
        if (*p == u'=') p = LoadAttributeValue(attributes_.back(), SkipSpace(p + 1), base);
    }
}

// Writes the attributes read, with their decoded values after them, to
// list, which the caller allocated.
template <class Ch>
void XmlParser<Ch>::StoreAttributes(XmlNode& node, Attribute* list) {
    // A few attributes as a rule: copied in place rather than by a call.
    const Attribute* from = attributes_.data();
    for (std::size_t i = 0, n = attributes_.size(); i < n; ++i) list[i] = from[i];
    if (!decoded_.empty())
        std::memcpy(list + attributes_.size(), decoded_.data(), decoded_.size() * sizeof(char16_t));
    node.attributeCount_ = static_cast<std::uint32_t>(attributes_.size());
}

// Makes the node of a start tag whose name and attributes have been read,
// and its frame: for the root its name and attributes, for a child a new
// node that joins its parent's children when it has a name.
template <class Ch>
inline void XmlParser<Ch>::MakeElement(Frame* parent, const Ch* name, const Ch* nameEnd,
                                       Frame& frame) {
    const std::size_t listBytes =
        attributes_.size() * sizeof(Attribute) + decoded_.size() * sizeof(char16_t);
    if (!parent) {
        // The text that the root's name and attributes' offsets reach into:
        // for bytes it is widened into the tree at once.
        const Ch* spanEnd = nameEnd;
        if constexpr (kCopies) {
            if (!attributes_.empty()) {
                const Attribute& last = attributes_.back();
                std::uint32_t reach = last.nameOffset + last.nameLength;
                if (!(last.valueOffset & Attribute::kDecoded))
                    reach = std::max(reach, last.valueOffset + last.valueLength);
                spanEnd = std::max(spanEnd, name + reach);
            }
        }
        if (nameEnd > name) {
            tree_.name = Text(name, nameEnd);
            root_.name_ = tree_.name.c_str();
            root_.nameLength_ = static_cast<std::uint32_t>(tree_.name.size());
        }
        root_.startOffset_ = static_cast<std::uint32_t>(name - 1 - text_);
        tree_.attributeBase = Kept(name, spanEnd);
        if (!attributes_.empty()) {
            auto* list =
                static_cast<Attribute*>(tree_.arena.Allocate(listBytes, alignof(Attribute)));
            StoreAttributes(root_, list);
            tree_.attributes = list;
        }
        frame = {&root_, children_.size(), true, IsBlank(root_.Value())};
        return;
    }
    XmlNode* node = NewNode(listBytes);
    if constexpr (kCopies) {
        // The name and attributes view the bytes until they are asked for.
        node->narrowName_ = name;
        node->flags_ |= XmlNode::kNarrowName;
    } else {
        node->name_ = name;
    }
    node->nameLength_ = static_cast<std::uint32_t>(nameEnd - name);
    node->startOffset_ = static_cast<std::uint32_t>(name - 1 - text_);
    node->parent_ = parent->node;
    node->kind_ = parent->node->kind_;
    if (!attributes_.empty()) StoreAttributes(*node, reinterpret_cast<Attribute*>(node + 1));
    const bool attached = nameEnd > name;
    if (attached) children_.push_back(node);
    frame.node = node;
    frame.firstChild = children_.size();
    frame.attached = attached;
    frame.valueBlank = true;
}

// No element follows: at the root there is no document; further in, the
// text ends inside the parent.
template <class Ch>
typename XmlParser<Ch>::Opening XmlParser<Ch>::NothingFound(const Frame* parent, const Ch* p) {
    if (parent)
        Fail(XmlParseStatus::Unclosed, XmlErrorNone, p,
             Joined({u"The text ends inside element <", parent->node->Name(), u">."}));
    else Fail(XmlParseStatus::NoDocument, XmlErrorNone, p, u"No element found.");
    return {false, nullptr};
}

template <class Ch>
typename XmlParser<Ch>::Opening XmlParser<Ch>::StartTagCutOff() {
    Fail(XmlParseStatus::Unclosed, XmlErrorNone, end_, u"The text ends inside a start tag.");
    return {false, nullptr};
}

// The start tag from just after its '<': the name, the attributes, and for
// an element with content the text run that opens it.
template <class Ch>
inline typename XmlParser<Ch>::Opening XmlParser<Ch>::ReadStartTag(Frame* parent, const Ch* p) {
    const Ch* nameEnd = nullptr;
    if constexpr (kCopies) {
        // Most names end within 16 bytes at one of the usual characters.
        if (simd_ && end_ - p >= 16) {
            const Ch* candidate = p + xmlscan::TagNameEndCandidate(p);
            if (candidate < p + 16 && tagNameEnd_.Has(static_cast<char16_t>(*candidate)))
                nameEnd = candidate;
        }
    }
    if (!nameEnd) nameEnd = tagNameEnd_.Find(p, end_);
    if (nameEnd == end_) return StartTagCutOff();
    attributes_.clear();
    decoded_.clear();
    const Ch* q = LoadAttributes(nameEnd, p, parent);
    Frame frame;
    MakeElement(parent, p, nameEnd, frame);
    if (!q) return StartTagCutOff();  // unless an attribute error came first
    if (*q == u'/') {
        if (q[1] == u'>') return {false, q + 2};
        RecordError(XmlErrorSelfClosing, q + 1, u"Element must be closed.");
        return {false, nullptr};
    }
    ++q;
    if (frame.valueBlank) q = ReadTextRun(frame, q);
    // The parent's frame may move now; it is not used again here.
    stack_.push_back(frame);
    return {true, q};
}

// The part of Load before the child loop: finds the node's tag, its name
// and attributes. Either the node is finished (entered false, position the
// result of its Load) or its content starts at position. The parent is
// null for the root.
template <class Ch>
inline typename XmlParser<Ch>::Opening XmlParser<Ch>::OpenElement(Frame* parent, const Ch* text,
                                                                  int depth) {
    const Ch* p = *text == u'<' ? text : tagOpen_.Find(text, end_);
    if (p == end_) return NothingFound(parent, p);
    if (p[1] == u'/') {
        if (!parent)
            Fail(XmlParseStatus::NoDocument, XmlErrorNone, p,
                 u"An end tag comes before any element.");
        return {false, p};
    }
    // Only "<?" and "<!" open what LoadOtherNodes consumes.
    if ((p[1] == u'?' || p[1] == u'!' || p[0] != u'<') && LoadOtherNodes(parent, p))
        return {false, p};
    if (p == end_) return NothingFound(parent, p);
    if (depth > XmlMaxDepth) {
        RecordError(XmlErrorTooDeep, p, u"Elements are nested deeper than 10000 levels.");
        return {false, nullptr};
    }
    return ReadStartTag(parent, p + 1);
}

template <class Ch>
void XmlParser<Ch>::SetDecodedValue(Frame& frame, std::u16string&& value) {
    XmlNode& node = *frame.node;
    if (&node == &root_) {
        tree_.value = std::move(value);
        node.value_ = tree_.value.c_str();
        node.valueLength_ = static_cast<std::uint32_t>(tree_.value.size());
    } else {
        auto* copy = static_cast<char16_t*>(
            tree_.arena.Allocate(value.size() * sizeof(char16_t), alignof(char16_t)));
        if (!value.empty()) std::memcpy(copy, value.data(), value.size() * sizeof(char16_t));
        node.value_ = copy;
        node.flags_ &= static_cast<std::uint8_t>(~XmlNode::kNarrowValue);
        node.valueLength_ = static_cast<std::uint32_t>(value.size());
    }
    frame.valueBlank = IsBlank(node.Value());
}

// The value of a text run [first, last) that holds no escape character,
// backslash or '&': a view of the text, or for the root a copy.
template <class Ch>
void XmlParser<Ch>::SetValue(Frame& frame, const Ch* first, const Ch* last, bool blank) {
    if (info_.trimValues) Trim(first, last, charOf_);
    if (first >= last) return;
    XmlNode& node = *frame.node;
    if (&node == &root_) {
        SetDecodedValue(frame, Text(first, last));
        return;
    }
    SetView(node, first, last);
    node.valueLength_ = static_cast<std::uint32_t>(last - first);
    frame.valueBlank = blank || IsBlankRange(first, last, charOf_);
}

// A text run from p to the next '<' (a backslash keeps the next character
// in the run) or the end of the text. Returns the end of the run.
template <class Ch>
inline const Ch* XmlParser<Ch>::ReadTextRun(Frame& frame, const Ch* p) {
    // Blanks up to the next tag: nothing to unescape or decode, and the
    // value stays blank.
    if (simd_ && blankRunsPlain_ && end_ - p >= xmlscan::BlankRunScanner<Ch>::kWindow) {
        if constexpr (kCopies) {
            // A line end and an indent, in a text of bytes: kept as a view of
            // constant text.
            const char16_t* indent = nullptr;
            const int length = xmlscan::IndentRun(p, indent);
            if (length > 0 && !info_.trimValues && frame.node != &root_) {
                frame.node->value_ = indent;
                frame.node->flags_ &= static_cast<std::uint8_t>(~XmlNode::kNarrowValue);
                frame.node->valueLength_ = static_cast<std::uint32_t>(length);
                frame.valueBlank = true;
                return p + length;
            }
        }
        const int length = blankRun_.Scan(p);
        if (length >= 0) {
            SetValue(frame, p, p + length, true);
            return p + length;
        }
    }
    const Ch* end = p;
    bool plain = true;
    for (;;) {
        end = runStop_.Find(end, end_);
        if (end == end_ || *end == u'<') break;
        plain = false;
        end += *end == u'\\' && end + 1 < end_ ? 2 : 1;
    }
    if (plain) {
        SetValue(frame, p, end, false);
        return end;
    }
    std::u16string value(frame.node->Value());
    SetString(p, end, value, info_.trimValues, info_.escapeChar, charOf_);
    DecodeInto(value, info_);
    SetDecodedValue(frame, std::move(value));
    return end;
}

// The end tag at p, "</" included, of the frame's element. Returns true to
// go on with the element's content at p (a foreign end tag under
// forceParse), false when the element's Load is finished with the result
// in r.
template <class Ch>
bool XmlParser<Ch>::CloseElement(Frame& frame, const Ch*& r, const Ch*& p) {
    const Ch* first = SkipSpace(p + 2);
    const Ch* last = endNameEnd_.Find(first, end_);
    if (last == end_) {
        RecordError(XmlErrorEndTagOpen, first,
                    Joined({u"it must be closed with </", frame.node->Name(), u">"}));
        r = nullptr;
        return false;
    }
    const Ch* after = last + 1;
    if (SameName(*frame.node, first, last)) {
        r = after;
        return false;
    }
    if (info_.forceParse) {
        p = after;
        return true;
    }
    RecordError(XmlErrorMismatch, after,
                Joined({u"'<", frame.node->Name(), u"> ... </", Text(first, last),
                        u">' is not wel-formed."}));
    r = nullptr;
    return false;
}

// Takes the result r of a child's Load: handles an end tag or a text run
// at r. Returns true to go on with the frame's content at p, false when the
// frame's Load is finished with the result in r.
template <class Ch>
bool XmlParser<Ch>::ChildDone(Frame& frame, const Ch*& r, const Ch*& p) {
    if (!r) return false;
    p = r;
    if (p[0] == u'<' && p[1] == u'/') return CloseElement(frame, r, p);
    if (frame.valueBlank && *p != u'<') p = ReadTextRun(frame, p);
    return true;
}

// Gives a finished element the children collected for it.
template <class Ch>
void XmlParser<Ch>::FinishFrame(const Frame& frame) {
    const std::size_t count = children_.size() - frame.firstChild;
    if (frame.attached && count > 0) {
        auto* list = static_cast<XmlNode**>(
            tree_.arena.Allocate(count * sizeof(XmlNode*), alignof(XmlNode*)));
        XmlNode* const* from = children_.data() + frame.firstChild;
        for (std::size_t i = 0; i < count; ++i) list[i] = from[i];
        XmlNode& node = *frame.node;
        if (&node == &root_) tree_.children = list;
        else node.children_ = list;
        node.childCount_ = static_cast<std::uint32_t>(count);
    }
    children_.resize(frame.firstChild);
}

// The element content is read with an explicit stack, one frame per open
// element, so that nesting depth never grows the call stack.
template <class Ch>
const Ch* XmlParser<Ch>::Run() {
    Opening opening = OpenElement(nullptr, text_, 1);
    if (!opening.entered) return opening.position;
    const Ch* p = opening.position;
    const Ch* r = nullptr;
    for (;;) {
        bool finished;
        Frame& frame = stack_.back();
        if (p == end_) {
            // An element still open at the end of the text is accepted, and
            // the innermost one is reported.
            Fail(XmlParseStatus::Unclosed, XmlErrorNone, p,
                 Joined({u"The text ends inside element <", frame.node->Name(), u">."}));
            r = p;
            finished = true;
        } else {
            Opening opened = OpenElement(&frame, p, static_cast<int>(stack_.size()) + 1);
            if (opened.entered) {
                p = opened.position;
                continue;
            }
            r = opened.position;
            finished = !ChildDone(frame, r, p);
        }
        // A finished frame hands its result to the frame below, which may
        // finish in turn.
        while (finished) {
            FinishFrame(stack_.back());
            stack_.pop_back();
            if (stack_.empty()) return r;
            finished = !ChildDone(stack_.back(), r, p);
        }
    }
}

template class XmlParser<char16_t>;
template class XmlParser<char>;
