#pragma once
// The parser behind XmlNode::Load and XmlNode::Parse: one forward pass over
// the text that builds the tree in the root's memory.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/xml_document.h"
#include "exchange/xml_scan.h"
#include "exchange/xml_tree.h"

namespace xmlparse {

struct Span {
    const char16_t* first;
    const char16_t* last;  // just after the match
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
class XmlParser {
    using Attribute = XmlNode::Attribute;

public:
    XmlParser(XmlNode& root, const XmlParseInfo& info, const char16_t* text, const char16_t* end);

    // The body of Load: the position after the root element, or null.
    const char16_t* Run();

    XmlParseStatus status = XmlParseStatus::Ok;
    int code = XmlErrorNone;
    const char16_t* position = nullptr;
    std::u16string message;

private:
    // One element whose content is being read.
    struct Frame {
        XmlNode* node;
        std::size_t firstChild;  // its children so far are children_[firstChild...]
        bool attached;           // reachable from the root (the root, or named)
        bool valueBlank;
    };
    struct Opening {
        bool entered;              // a start tag was read; its content follows
        const char16_t* position;  // where the content starts, or the result
        Frame frame;               // the element entered
    };

    void Fail(XmlParseStatus failure, int errorCode, const char16_t* at, std::u16string text);
    void RecordError(int errorCode, const char16_t* at, std::u16string text);

    Opening OpenElement(Frame* parent, const char16_t* text, int depth);
    Opening NothingFound(const Frame* parent, const char16_t* p);
    Opening StartTagCutOff();
    Opening ReadStartTag(Frame* parent, const char16_t* p);
    Frame MakeElement(Frame* parent, const char16_t* name, const char16_t* nameEnd);
    void StoreAttributes(XmlNode& node, Attribute* list);
    const char16_t* LoadAttributes(const char16_t* p, const char16_t* base,
                                   std::u16string_view nodeName);
    const char16_t* LoadAttributeValue(Attribute& attribute, const char16_t* p,
                                       const char16_t* base);
    const char16_t* LoadAnyAttributeValue(Attribute& attribute, const char16_t* p,
                                          const char16_t* base);
    bool LoadOtherNodes(Frame* parent, const char16_t*& p);
    xmlparse::Span FindTerminator(const char16_t* p, std::u16string_view terminator) const;
    void AddOtherNode(Frame& parent, const xmlparse::Marker& marker, const char16_t* p,
                      const xmlparse::Span& end);
    const char16_t* ReadTextRun(Frame& frame, const char16_t* p);
    void SetValue(Frame& frame, const char16_t* first, const char16_t* last, bool blank);
    void SetDecodedValue(Frame& frame, std::u16string&& value);
    bool ChildDone(Frame& frame, const char16_t*& r, const char16_t*& p);
    bool CloseElement(Frame& frame, const char16_t*& r, const char16_t*& p);
    void FinishFrame(const Frame& frame);
    XmlNode* NewNode(std::size_t extraBytes);

    XmlNode& root_;
    XmlNode::Tree& tree_;
    const XmlParseInfo& info_;
    const char16_t* const text_;
    const char16_t* const end_;
    const bool decode_;

    std::vector<Frame> stack_;
    std::vector<XmlNode*> children_;     // the children of the open elements, innermost last
    std::vector<Attribute> attributes_;  // of the start tag being read, from its name
    std::u16string decoded_;             // the decoded values of those attributes

    const xmlscan::Needles<1> tagOpen_{{u'<'}};
    const xmlscan::Needles<6> tagNameEnd_{{u' ', u'/', u'>', u'\t', u'\r', u'\n'}};
    const xmlscan::Needles<2> attributeNameEnd_{{u' ', u'='}};
    const xmlscan::Needles<2> endNameEnd_{{u' ', u'>'}};
    const xmlscan::Needles<4> runStop_;
    const xmlscan::Needles<4> doubleQuoted_;
    const xmlscan::Needles<4> singleQuoted_;
    const xmlscan::Needles<4> unquoted_;
    const xmlscan::QuotedAttributeScanner quotedAttribute_;
    const bool blankRunsPlain_;  // the escape character is not a blank
    const xmlscan::BlankRunScanner blankRun_{};
};
