#include "xml/xml_line_cursor.h"

#include <algorithm>
#include <vector>

#include "xml/ascii_case.h"
#include "xml/xml_scan.h"

namespace {

constexpr std::size_t kNone = std::u16string_view::npos;

template <class Ch>
bool StartsWithIgnoringCase(std::basic_string_view<Ch> text, std::size_t at,
                            std::u16string_view marker)
{
    if (text.size() - at < marker.size())
        return false;
    for (std::size_t i = 0; i < marker.size(); ++i)
        if (AsciiLower(static_cast<char16_t>(text[at + i])) != AsciiLower(marker[i]))
            return false;
    return true;
}

// The text at at holds the name (of ASCII characters for a text of bytes).
template <class Ch>
bool NameAt(std::basic_string_view<Ch> text, std::size_t at, std::u16string_view name)
{
    if (at > text.size() || text.size() - at < name.size())
        return false;
    return std::equal(name.begin(), name.end(), text.begin() + static_cast<std::ptrdiff_t>(at));
}

// Characters that end a tag name for the parser.
template <class Ch>
bool EndsName(Ch c)
{
    return c == u' ' || c == u'/' || c == u'>' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Position just after the terminator of the construct opened at at, or
// kNone when the text ends first.
template <class Ch>
std::size_t After(std::basic_string_view<Ch> text, std::size_t at,
                  std::basic_string_view<Ch> terminator)
{
    const std::size_t end = text.find(terminator, at);
    return end == kNone ? kNone : end + terminator.size();
}

// The markers' terminators in the text's own characters.
template <class Ch>
struct Terminators {
    static constexpr Ch comment[] = {'-', '-', '>'};
    static constexpr Ch cdata[] = {']', ']', '>'};
    static constexpr Ch instruction[] = {'?', '>'};
};

template <class Ch, std::size_t N>
std::basic_string_view<Ch> ViewOf(const Ch (&chars)[N])
{
    return {chars, N};
}

// Position of the next start tag with exactly this name at or after from.
template <class Ch>
std::size_t FindStartTag(std::basic_string_view<Ch> text, std::size_t from,
                         std::u16string_view name)
{
    using T = Terminators<Ch>;
    std::size_t at = text.find(Ch('<'), from);
    while (at != kNone) {
        std::size_t next = at + 1;
        const Ch first = next < text.size() ? text[next] : Ch(0);
        if (first == '!' && StartsWithIgnoringCase(text, at, u"<!--"))
            next = After(text, at, ViewOf(T::comment));
        else if (first == '!' && StartsWithIgnoringCase(text, at, u"<![CDATA["))
            next = After(text, at, ViewOf(T::cdata));
        else if (first == '?')
            next = After(text, at, ViewOf(T::instruction));
        else if (NameAt(text, at + 1, name) &&
                 (at + 1 + name.size() == text.size() || EndsName(text[at + 1 + name.size()])))
            return at;
        if (next == kNone)
            return kNone;
        at = text.find(Ch('<'), next);
    }
    return kNone;
}

}  // namespace

XmlLineCursor::XmlLineCursor(std::u16string_view text) : text_(text) {}

XmlLineCursor::XmlLineCursor(std::string_view bytes) : bytes_(bytes), fromBytes_(true) {}

int XmlLineCursor::Locate(const XmlNode& element)
{
    if (lost_ || element.Kind() != XmlNodeKind::Element || element.Name().empty())
        return 0;
    // A name read straight from the text points into it: its place is known.
    const char16_t* name = element.Name().data();
    if (!fromBytes_ && name > text_.data() && name < text_.data() + text_.size()) {
        const std::size_t at = static_cast<std::size_t>(name - text_.data()) - 1;
        if (at < cursor_) {  // passed already: asked for out of order
            lost_ = true;
            return 0;
        }
        cursor_ = at + 1;
        return LineAt(at);
    }
    const std::size_t at = fromBytes_ ? FindStartTag(bytes_, cursor_, element.Name())
                                      : FindStartTag(text_, cursor_, element.Name());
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

// Counts lines as the parser's results do. The position is that of a '<'
// inside the text, which CountLineEnds reads as the character after the
// range.
int XmlLineCursor::LineAt(std::size_t position)
{
    const std::size_t lines =
        fromBytes_ ? xmlscan::CountLineEnds(bytes_.data() + counted_, bytes_.data() + position)
                   : xmlscan::CountLineEnds(text_.data() + counted_, text_.data() + position);
    line_ += static_cast<int>(lines);
    counted_ = position;
    return line_;
}
