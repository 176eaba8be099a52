#include "exchange/xml_document.h"

#include <cwctype>
#include <utility>

#include "exchange/ascii_case.h"

const XmlEntityTable XmlEntities{{{
    {u'&', u"&amp;", 5},
    {u'"', u"&quot;", 6},
    {u'\'', u"&apos;", 6},
    {u'<', u"&lt;", 4},
    {u'>', u"&gt;", 4},
}}};

XmlParseInfo DefaultParseInfo;

std::u16string XmlEntityTable::DecodeEntities(std::u16string_view text) const
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const XmlEntity* hit = nullptr;
        for (const XmlEntity& row : rows) {
            std::u16string_view reference(row.reference, static_cast<std::size_t>(row.referenceLength));
            if (text.substr(i, reference.size()) == reference) {
                hit = &row;
                break;
            }
        }
        if (hit) {
            out.push_back(hit->character);
            i += static_cast<std::size_t>(hit->referenceLength);
        } else {
            out.push_back(text[i]);
            ++i;
        }
    }
    return out;
}

namespace {

// Whitespace skipped between tokens: exactly these six characters.
bool IsSkipSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// Whitespace for trimming and blank tests: the platform's wide class.
bool IsWideSpace(char16_t c)
{
    return std::iswspace(static_cast<wint_t>(c)) != 0;
}

const char16_t* SkipSpace(const char16_t* p)
{
    while (IsSkipSpace(*p))
        ++p;
    return p;
}

bool IsBlank(const std::u16string& text)
{
    for (char16_t c : text)
        if (!IsWideSpace(c))
            return false;
    return true;
}

bool StartsWith(const char16_t* p, std::u16string_view marker)
{
    for (char16_t m : marker) {
        if (*p != m)
            return false;
        ++p;
    }
    return true;
}

bool StartsWithIgnoringCase(const char16_t* p, std::u16string_view marker)
{
    for (char16_t m : marker) {
        if (*p == 0 || AsciiLower(*p) != AsciiLower(m))
            return false;
        ++p;
    }
    return true;
}

// Copies [first, last) into target: trimmed if asked, escape characters
// dropped (the character after one is copied as it is). An empty range
// leaves the target unchanged.
void SetString(const char16_t* first, const char16_t* last, std::u16string& target, bool trim,
               char16_t escapeChar)
{
    if (trim) {
        while (first < last && IsWideSpace(*first))
            ++first;
        while (last - 1 > first && IsWideSpace(last[-1]))
            --last;
    }
    if (first >= last)
        return;
    if (escapeChar == 0) {
        target.assign(first, last);
        return;
    }
    std::u16string out;
    out.reserve(static_cast<std::size_t>(last - first));
    for (const char16_t* p = first; p < last && *p; ++p) {
        if (*p == escapeChar) {
            ++p;
            if (p >= last || *p == 0)
                break;
        }
        out.push_back(*p);
    }
    target = std::move(out);
}

void DecodeInto(std::u16string& target, const XmlParseInfo& info)
{
    // Every reference starts with '&': text without one decodes to itself.
    if (info.decodeEntities && info.entities && target.find(u'&') != std::u16string::npos)
        target = info.entities->DecodeEntities(target);
}

void RecordError(XmlParseInfo& info, int code, const char16_t* position, std::u16string text)
{
    if (info.errorOccurred)
        return;
    info.errorOccurred = true;
    info.errorCode = code;
    info.errorPosition = position;
    info.errorText = std::move(text);
}

// A text run from p to the next '<' (a backslash keeps the next character
// in the run) or the end of the text. Returns the end of the run.
const char16_t* ReadTextRun(XmlNode& node, const char16_t* p, const XmlParseInfo& info)
{
    const char16_t* end = p;
    while (*end && *end != u'<') {
        if (*end == u'\\' && end[1])
            end += 2;
        else
            ++end;
    }
    SetString(p, end, node.value, info.trimValues, info.escapeChar);
    DecodeInto(node.value, info);
    return end;
}

struct Span {
    const char16_t* first;
    const char16_t* last;  // just after the match
};

// First occurrence of the terminator at or after p. With an escape
// character, escape characters between the terminator's characters are
// passed over. Without a match, both ends are the end of the text.
Span FindTerminator(const char16_t* p, std::u16string_view terminator, char16_t escapeChar)
{
    for (; *p; ++p) {
        if (*p != terminator[0])
            continue;
        const char16_t* q = p + 1;
        bool matched = true;
        for (std::size_t i = 1; i < terminator.size(); ++i) {
            if (escapeChar)
                while (*q == escapeChar)
                    ++q;
            if (*q != terminator[i]) {
                matched = false;
                break;
            }
            ++q;
        }
        if (matched)
            return {p, q};
    }
    return {p, p};
}

struct OtherNodes {
    bool producedForParent;
    const char16_t* position;
};

// Consumes processing instructions, comments and CDATA sections at a tag
// position. A comment or CDATA section becomes a child of the node's parent
// and ends the scan; at the root they are skipped.
OtherNodes LoadOtherNodes(XmlNode& node, const char16_t* p, const XmlParseInfo& info)
{
    struct Marker {
        std::u16string_view open;
        std::u16string_view close;
        XmlNodeKind kind;
        std::u16string_view name;
        bool ignoreCase;
    };
    static constexpr Marker markers[] = {
        {u"<!--", u"-->", XmlNodeKind::Comment, u"#COMMENT", false},
        {u"<![CDATA[", u"]]>", XmlNodeKind::CData, u"#CDATA", true},
    };
    bool consumed = true;
    while (consumed) {
        consumed = false;
        p = SkipSpace(p);
        if (StartsWith(p, u"<?")) {
            p = FindTerminator(p, u"?>", info.escapeChar).last;
            consumed = true;
        }
        for (const Marker& m : markers) {
            p = SkipSpace(p);
            bool opens = m.ignoreCase ? StartsWithIgnoringCase(p, m.open) : StartsWith(p, m.open);
            if (!opens)
                continue;
            Span end = FindTerminator(p, m.close, info.escapeChar);
            if (node.parent) {
                auto other = std::make_unique<XmlNode>();
                other->name = m.name;
                other->kind = m.kind;
                other->parent = node.parent;
                const char16_t* first = p + m.open.size();
                if (end.first > first)
                    other->value.assign(first, end.first);
                node.parent->children.push_back(std::move(other));
                return {true, end.last};
            }
            p = end.last;
            consumed = true;
        }
    }
    return {false, p};
}

// Reads the attributes of a start tag from p. Returns the position of the
// '>' or '/' that ends them, or null.
const char16_t* LoadAttributes(XmlNode& node, const char16_t* p, XmlParseInfo& info)
{
    for (;;) {
        if (*p == 0)
            return nullptr;
        p = SkipSpace(p);
        if (*p == u'>' || *p == u'/')
            return p;
        const char16_t* nameEnd = p;
        while (*nameEnd && *nameEnd != u' ' && *nameEnd != u'=')
            ++nameEnd;
        if (*nameEnd == 0) {
            RecordError(info, XmlErrorAttribute, p, u"<" + node.name + u"> attribute has error ");
            return nullptr;
        }
        auto attribute = std::make_unique<XmlAttribute>();
        attribute->name.assign(p, nameEnd);
        attribute->parent = &node;
        XmlAttribute& added = *attribute;
        node.attributes.push_back(std::move(attribute));

        p = SkipSpace(nameEnd);
        if (*p != u'=')
            continue;
        p = SkipSpace(p + 1);
        const char16_t* first;
        const char16_t* last;
        bool quoted = *p == u'"' || *p == u'\'';
        if (quoted) {
            char16_t quote = *p;
            first = last = p + 1;
            while (*last && *last != quote) {
                if (*last == u'\\' && last[1])
                    last += 2;
                else
                    ++last;
            }
        } else {
            first = last = p;
            while (*last && *last != u' ' && *last != u'>')
                ++last;
        }
        SetString(first, last, added.value, info.trimValues, info.escapeChar);
        DecodeInto(added.value, info);
        p = last;
        if (quoted && *p)
            ++p;
    }
}

struct Opening {
    bool entered;             // a start tag was read; its content follows
    const char16_t* position; // where the content starts, or the result
};

// The part of Load before the child loop: finds the node's tag, its name
// and attributes. Either the node is finished (entered false, position the
// result of its Load) or its content starts at position.
Opening OpenElement(XmlNode& node, const char16_t* text, XmlParseInfo& info, int depth)
{
    node.Close();
    const char16_t* p = text;
    while (*p && *p != u'<')
        ++p;
    if (*p == 0)
        return {false, nullptr};
    if (p[1] == u'/')
        return {false, p};
    OtherNodes other = LoadOtherNodes(node, p, info);
    if (other.producedForParent)
        return {false, other.position};
    p = other.position;
    if (*p == 0)
        return {false, nullptr};
    if (depth > XmlMaxDepth) {
        RecordError(info, XmlErrorTooDeep, p, u"Elements are nested deeper than 10000 levels.");
        return {false, nullptr};
    }
    ++p;
    const char16_t* nameEnd = p;
    while (*nameEnd && *nameEnd != u' ' && *nameEnd != u'/' && *nameEnd != u'>' &&
           *nameEnd != u'\t' && *nameEnd != u'\r' && *nameEnd != u'\n')
        ++nameEnd;
    if (*nameEnd == 0)
        return {false, nullptr};
    if (nameEnd > p)
        node.name.assign(p, nameEnd);
    p = LoadAttributes(node, nameEnd, info);
    if (!p)
        return {false, nullptr};
    if (*p == u'/') {
        if (p[1] == u'>')
            return {false, p + 2};
        RecordError(info, XmlErrorSelfClosing, p + 1, u"Element must be closed.");
        return {false, nullptr};
    }
    ++p;
    if (IsBlank(node.value))
        p = ReadTextRun(node, p, info);
    return {true, p};
}

// One element whose content is being read, with the child being parsed.
struct Frame {
    XmlNode* node;
    std::unique_ptr<XmlNode> child;
};

// Takes the result r of the frame's child Load: keeps the child if it got a
// name, then handles an end tag or a text run at r. Returns true to go on
// with the frame's content at p, false when the frame's Load is finished
// with the result in r.
bool ChildDone(Frame& frame, const char16_t*& r, const char16_t*& p, XmlParseInfo& info)
{
    XmlNode& node = *frame.node;
    std::unique_ptr<XmlNode> child = std::move(frame.child);
    if (!child->name.empty())
        node.children.push_back(std::move(child));
    if (!r)
        return false;
    p = r;
    if (p[0] == u'<' && p[1] == u'/') {
        const char16_t* first = SkipSpace(p + 2);
        const char16_t* last = first;
        while (*last && *last != u' ' && *last != u'>')
            ++last;
        if (*last == 0) {
            RecordError(info, XmlErrorEndTagOpen, first, u"it must be closed with </" + node.name + u">");
            r = nullptr;
            return false;
        }
        std::u16string_view endName(first, static_cast<std::size_t>(last - first));
        const char16_t* after = last + 1;
        if (endName == node.name) {
            r = after;
            return false;
        }
        if (info.forceParse) {
            p = after;
            return true;
        }
        RecordError(info, XmlErrorMismatch, after,
                    u"'<" + node.name + u"> ... </" + std::u16string(endName) + u">' is not wel-formed.");
        r = nullptr;
        return false;
    }
    if (IsBlank(node.value) && *p != u'<')
        p = ReadTextRun(node, p, info);
    return true;
}

}  // namespace

XmlNode::~XmlNode()
{
    Close();
}

void XmlNode::Close()
{
    attributes.clear();
    // Children are freed from a work list so that a deep tree never
    // recurses: every node is emptied before it is destroyed.
    std::vector<std::unique_ptr<XmlNode>> pending = std::move(children);
    children.clear();
    while (!pending.empty()) {
        std::unique_ptr<XmlNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children)
            pending.push_back(std::move(child));
        node->children.clear();
    }
}

const char16_t* XmlNode::Load(const char16_t* text, XmlParseInfo& info)
{
    if (!text)
        return nullptr;
    Opening root = OpenElement(*this, text, info, 1);
    if (!root.entered)
        return root.position;

    // The element content is read with an explicit stack, one frame per
    // open element, so that nesting depth never grows the call stack.
    std::vector<Frame> stack;
    stack.push_back({this, nullptr});
    const char16_t* p = root.position;
    const char16_t* r = nullptr;
    for (;;) {
        bool finished;
        Frame& frame = stack.back();
        if (*p == 0) {
            r = p;  // an element still open at the end of the text is accepted
            finished = true;
        } else {
            frame.child = std::make_unique<XmlNode>();
            frame.child->parent = frame.node;
            frame.child->kind = frame.node->kind;
            Opening opened = OpenElement(*frame.child, p, info, static_cast<int>(stack.size()) + 1);
            if (opened.entered) {
                XmlNode* child = frame.child.get();
                stack.push_back({child, nullptr});
                p = opened.position;
                continue;
            }
            r = opened.position;
            finished = !ChildDone(frame, r, p, info);
        }
        // A finished frame hands its result to the frame below, which may
        // finish in turn.
        while (finished) {
            stack.pop_back();
            if (stack.empty())
                return r;
            finished = !ChildDone(stack.back(), r, p, info);
        }
    }
}

const XmlNode* XmlNode::GetChild(std::u16string_view childName) const
{
    for (const auto& child : children)
        if (child->name == childName)
            return child.get();
    return nullptr;
}

const XmlNode* XmlNode::GetChildAt(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= children.size())
        return nullptr;
    return children[static_cast<std::size_t>(index)].get();
}

int XmlNode::GetChildCount() const
{
    return static_cast<int>(children.size());
}

std::vector<const XmlNode*> XmlNode::GetChildren() const
{
    std::vector<const XmlNode*> list;
    list.reserve(children.size());
    for (const auto& child : children)
        list.push_back(child.get());
    return list;
}

const XmlAttribute* XmlNode::GetAttribute(std::u16string_view attributeName) const
{
    for (const auto& attribute : attributes)
        if (attribute->name == attributeName)
            return attribute.get();
    return nullptr;
}

const char16_t* XmlNode::GetAttributeValue(std::u16string_view attributeName) const
{
    const XmlAttribute* attribute = GetAttribute(attributeName);
    return attribute ? attribute->value.c_str() : nullptr;
}
