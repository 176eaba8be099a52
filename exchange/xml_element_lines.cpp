#include "exchange/xml_element_lines.h"

#include <cstddef>
#include <utility>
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
        if (StartsWithIgnoringCase(text, at, u"<!--"))
            next = After(text, at, u"-->");
        else if (StartsWithIgnoringCase(text, at, u"<![CDATA["))
            next = After(text, at, u"]]>");
        else if (StartsWithIgnoringCase(text, at, u"<?"))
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

// Counts lines as the parser's results do: a line feed, a carriage return
// with a line feed, and a lone carriage return each end a line.
class LineCounter {
public:
    explicit LineCounter(std::u16string_view text) : text_(text) {}

    // Line of position at, which must not lie before the previous one asked for.
    int LineAt(std::size_t at)
    {
        for (; position_ < at; ++position_) {
            const char16_t c = text_[position_];
            if (c == u'\n' ||
                (c == u'\r' && (position_ + 1 >= text_.size() || text_[position_ + 1] != u'\n')))
                ++line_;
        }
        return line_;
    }

private:
    std::u16string_view text_;
    std::size_t position_ = 0;
    int line_ = 1;
};

}  // namespace

XmlElementLines::XmlElementLines(std::u16string_view text, const XmlNode& root, int maxDepth)
{
    LineCounter counter(text);
    std::size_t cursor = 0;
    // Document order without recursion: the tree may be nested deeply.
    std::vector<std::pair<const XmlNode*, int>> pending{{&root, 1}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (node->kind != XmlNodeKind::Element || node->name.empty())
            continue;
        const std::size_t at = FindStartTag(text, cursor, node->name);
        if (at == kNone)
            return;  // the elements from here on have no known line
        if (depth <= maxDepth)
            lines_.emplace(node, counter.LineAt(at));
        cursor = at + 1;
        // Deeper elements are looked up too, so that none of them is taken
        // for a later element of the same name.
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            pending.emplace_back(child->get(), depth + 1);
    }
}

int XmlElementLines::LineOf(const XmlNode& element) const
{
    auto it = lines_.find(&element);
    return it == lines_.end() ? 0 : it->second;
}
