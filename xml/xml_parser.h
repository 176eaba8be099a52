#pragma once
// The parser behind XmlNode::Load, XmlNode::Parse and XmlNode::ParseAscii:
// one forward pass over the text that builds the tree in the root's memory.
// It reads UTF-16 text, or bytes of 7-bit characters (Ch = char); the tree
// views the text in both cases, and for bytes widens a node's name and
// attributes, or its value, when they are first asked for.
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "xml/xml_document.h"
#include "xml/xml_scan.h"
#include "xml/xml_tree.h"

namespace xmlparse {

template <class Ch>
struct Span {
    const Ch* first;
    const Ch* last;  // just after the match
};

// The character that a unit of the text stands for: a UTF-16 code unit
// itself, a byte through the code page's table (a 7-bit byte, without one,
// itself).
template <class Ch>
struct CharOf {
    char16_t operator()(char16_t c) const { return c; }
};

template <>
struct CharOf<char> {
    const char16_t* table = nullptr;
    char16_t operator()(char c) const {
        const auto b = static_cast<unsigned char>(c);
        return table ? table[b] : char16_t(b);
    }
};

// A comment or CDATA section: its markers, and the node it becomes.
struct Marker {
    std::u16string_view open;
    std::u16string_view close;
    XmlNodeKind kind;
    std::u16string_view name;
    bool ignoreCase;
};

}  // namespace xmlparse

// One run of Parse over one text into one root. It keeps the first thing
// that went wrong; the settings' own error record is filled from it once
// the run is over, and only when it holds no earlier error.
template <class Ch>
class XmlParser {
    using Attribute = XmlNode::Attribute;
    using Span = xmlparse::Span<Ch>;
    static constexpr bool kCopies = !std::is_same_v<Ch, char16_t>;

public:
    // table: for bytes, the characters of the 256 bytes, or null for 7-bit
    // bytes (see XmlNode::ParseBytes).
    XmlParser(XmlNode& root, const XmlParseInfo& info, const Ch* text, const Ch* end,
              const char16_t* table = nullptr);

    // The body of Load: the position after the root element, or null.
    const Ch* Run();

    XmlParseStatus status = XmlParseStatus::Ok;
    int code = XmlErrorNone;
    const Ch* position = nullptr;
    std::u16string message;

private:
    // One element whose content is being read.
    struct Frame {
        XmlNode* node;
        std::size_t firstChild;  // its children so far are children_[firstChild...]
        bool attached;           // reachable from the root (the root, or named)
        bool valueBlank;
    };
    // What reading at a tag position gave: an element whose content
    // follows (its frame pushed), or the position of the result.
    struct Opening {
        bool entered;        // a start tag was read; its content follows
        const Ch* position;  // where the content starts, or the result
    };

    void Fail(XmlParseStatus failure, int errorCode, const Ch* at, std::u16string text);
    void RecordError(int errorCode, const Ch* at, std::u16string text);

    Opening OpenElement(Frame* parent, const Ch* text, int depth);
    Opening NothingFound(const Frame* parent, const Ch* p);
    Opening StartTagCutOff();
    Opening ReadStartTag(Frame* parent, const Ch* p);
    void MakeElement(Frame* parent, const Ch* name, const Ch* nameEnd, Frame& frame);
    void StoreAttributes(XmlNode& node, Attribute* list);
    const Ch* LoadAttributes(const Ch* p, const Ch* base, const Frame* parent);
    const Ch* LoadAttributeValue(Attribute& attribute, const Ch* p, const Ch* base);
    const Ch* LoadAnyAttributeValue(Attribute& attribute, const Ch* p, const Ch* base);
    bool LoadOtherNodes(Frame* parent, const Ch*& p);
    Span FindTerminator(const Ch* p, std::u16string_view terminator) const;
    void AddOtherNode(Frame& parent, const xmlparse::Marker& marker, const Ch* p, const Span& end);
    const Ch* ReadTextRun(Frame& frame, const Ch* p);
    void SetValue(Frame& frame, const Ch* first, const Ch* last, bool blank);
    void SetDecodedValue(Frame& frame, std::u16string&& value);
    bool ChildDone(Frame& frame, const Ch*& r, const Ch*& p);
    bool CloseElement(Frame& frame, const Ch*& r, const Ch*& p);
    void FinishFrame(const Frame& frame);
    XmlNode* NewNode(std::size_t extraBytes);
    // [first, last) as the root keeps it: the text itself, or for bytes a
    // widened copy in the tree's memory.
    const char16_t* Kept(const Ch* first, const Ch* last);
    // The characters of [first, last) as a string.
    std::u16string Text(const Ch* first, const Ch* last) const;
    // A value of the text [first, last): a view of it, which for bytes is
    // widened when asked for.
    void SetView(XmlNode& node, const Ch* first, const Ch* last);
    // The node's name is the text [first, last).
    bool SameName(const XmlNode& node, const Ch* first, const Ch* last) const;
    // The name that messages give for the start tag being read.
    std::u16string NameInMessages(const Frame* parent, const Ch* name, const Ch* nameEnd) const;

    XmlNode& root_;
    XmlNode::Tree& tree_;
    const XmlParseInfo& info_;
    const Ch* const text_;
    const Ch* const end_;
    const xmlparse::CharOf<Ch> charOf_;
    const bool decode_;
    // The scans' form: registers (simd_), of AVX2 (avx2_) where chosen.
    const xmlscan::ScanForm form_ = xmlscan::ChosenScanForm();
    const bool simd_ = form_ != xmlscan::ScanForm::Portable;
    const bool avx2_ = form_ == xmlscan::ScanForm::Avx2;

    std::vector<Frame> stack_;
    std::vector<XmlNode*> children_;  // the children of the open elements, innermost last
    // The attributes of the start tag being read: a buffer that only grows,
    // so that a run of attributes is stored without a test per attribute.
    class AttributeBuffer {
    public:
        void clear() { size_ = 0; }
        std::size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        const Attribute* data() const { return store_.data(); }
        Attribute& back() { return store_[size_ - 1]; }
        void push_back(const Attribute& attribute) {
            *Room(1) = attribute;
            ++size_;
        }
        // Room for count more after the last; Added tells how many were put there.
        Attribute* Room(std::size_t count) {
            if (store_.size() - size_ < count) store_.resize(size_ + count + 16);
            return store_.data() + size_;
        }
        void Added(std::size_t count) { size_ += count; }

    private:
        std::vector<Attribute> store_;
        std::size_t size_ = 0;
    };
    AttributeBuffer attributes_;  // of the start tag being read, from its name
    std::u16string decoded_;      // the decoded values of those attributes

    const xmlscan::Needles<1, Ch> tagOpen_{{u'<'}, simd_};
    const xmlscan::Needles<6, Ch> tagNameEnd_{{u' ', u'/', u'>', u'\t', u'\r', u'\n'}, simd_};
    const xmlscan::Needles<2, Ch> attributeNameEnd_{{u' ', u'='}, simd_};
    const xmlscan::Needles<2, Ch> endNameEnd_{{u' ', u'>'}, simd_};
    const xmlscan::Needles<4, Ch> runStop_;
    const xmlscan::Needles<4, Ch> doubleQuoted_;
    const xmlscan::Needles<4, Ch> singleQuoted_;
    const xmlscan::Needles<4, Ch> unquoted_;
    const xmlscan::QuotedAttributeScanner<Ch> quotedAttribute_;
    const bool blankRunsPlain_;  // the escape character is not a blank
    const xmlscan::BlankRunScanner<Ch> blankRun_{};
    const xmlscan::AttributeRunScanner attributeRun_;  // for bytes
};

extern template class XmlParser<char16_t>;
extern template class XmlParser<char>;
