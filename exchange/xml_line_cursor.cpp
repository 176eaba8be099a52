#include "exchange/xml_line_cursor.h"

#include <algorithm>
#include <vector>

#include "exchange/ascii_case.h"

namespace {

constexpr std::size_t kNone = std::u16string_view::npos;

bool StartsWithIgnoringCase(std::u16string_view text, std::size_t at, std::u16string_view marker)
{
    if (text.size() - at < marker.size())
        return false;
    for (std::size_t i = 0; i < marker.size(); ++i)
        if (AsciiLower(text[at + i]) != AsciiLower(marker[i]))
            return false;
    return true;
}

// Characters that end a tag name for the parser.
bool EndsName(char16_t c)
{
    return c == u' ' || c == u'/' || c == u'>' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Position just after the terminator of the construct opened at at, or
// kNone when the text ends first.
std::size_t After(std::u16string_view text, std::size_t at, std::u16string_view terminator)
{
    const std::size_t end = text.find(terminator, at);
    return end == kNone ? kNone : end + terminator.size();
}

// Position of the next start tag with exactly this name at or after from.
std::size_t FindStartTag(std::u16string_view text, std::size_t from, std::u16string_view name)
{
    std::size_t at = text.find(u'<', from);
    while (at != kNone) {
        std::size_t next = at + 1;
        const char16_t first = next < text.size() ? text[next] : u'\0';
        if (first == u'!' && StartsWithIgnoringCase(text, at, u"<!--"))
            next = After(text, at, u"-->");
        else if (first == u'!' && StartsWithIgnoringCase(text, at, u"<![CDATA["))
            next = After(text, at, u"]]>");
        else if (first == u'?')
            next = After(text, at, u"?>");
        else if (text.compare(at + 1, name.size(), name) == 0 &&
                 (at + 1 + name.size() == text.size() || EndsName(text[at + 1 + name.size()])))
            return at;
        if (next == kNone)
            return kNone;
        at = text.find(u'<', next);
    }
    return kNone;
}

}  // namespace

XmlLineCursor::XmlLineCursor(std::u16string_view text)
    : text_(text), carriageReturns_(std::count(text.begin(), text.end(), u'\r') != 0)
{
}

int XmlLineCursor::Locate(const XmlNode& element)
{
    if (lost_ || element.Kind() != XmlNodeKind::Element || element.Name().empty())
        return 0;
    // A name read straight from the text points into it: its place is known.
    const char16_t* name = element.Name().data();
    if (name > text_.data() && name < text_.data() + text_.size()) {
        const std::size_t at = static_cast<std::size_t>(name - text_.data()) - 1;
        if (at < cursor_) {  // passed already: asked for out of order
            lost_ = true;
            return 0;
        }
        cursor_ = at + 1;
        return LineAt(at);
    }
    const std::size_t at = FindStartTag(text_, cursor_, element.Name());
    if (at == kNone) {
        lost_ = true;
        return 0;
    }
    cursor_ = at + 1;
    return LineAt(at);
}

void XmlLineCursor::PassDescendants(const XmlNode& element)
{
    // Document order without recursion: the tree may be nested deeply.
    std::vector<const XmlNode*> pending;
    auto pushChildren = [&pending](const XmlNode& node) {
        for (int i = node.GetChildCount() - 1; i >= 0; --i)
            pending.push_back(node.GetChildAt(i));
    };
    pushChildren(element);
    while (!pending.empty() && !lost_) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        Locate(*node);
        pushChildren(*node);
    }
}

void XmlLineCursor::Pass(const XmlNode& element)
{
    Locate(element);
    PassDescendants(element);
}

// Counts lines as the parser's results do: a line feed, a carriage return
// with a line feed, and a lone carriage return each end a line.
int XmlLineCursor::LineAt(std::size_t position)
{
    const char16_t* begin = text_.data() + counted_;
    const char16_t* end = text_.data() + position;
    int lines = 0;
    for (const char16_t* c = begin; c < end; ++c)
        lines += *c == u'\n';
    if (carriageReturns_) {
        const char16_t* last = text_.data() + text_.size() - 1;
        for (const char16_t* c = begin; c < end; ++c)
            lines += *c == u'\r' && (c == last || c[1] != u'\n');
    }
    line_ += lines;
    counted_ = position;
    return line_;
}
