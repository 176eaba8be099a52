#pragma once
// The XML parser as it was when every node and attribute was a heap object
// with its own strings: kept, under its own namespace, as the reference
// that the differential test compares the parser with. Not part of the
// module.
// A small, lenient XML parser: one wide text in, a tree of elements, comments
// and CDATA sections out. It does not validate, accepts elements left open at
// the end of the text, and keeps everything it built when it fails. Each
// parse gives its outcome by value (status, place, description); the parse
// settings record only the first error since they were created. The tree is
// read-only once parsed; nothing here writes XML.
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xml_reference {

// Values 1 (processing instruction) and 4 (document) are reserved; Load
// never produces them.
enum class XmlNodeKind : int {
    Element = 0,
    Comment = 2,  // named "#COMMENT"
    CData = 3,    // named "#CDATA"
};

enum XmlErrorCode : int {
    XmlErrorNone = 0,
    XmlErrorSelfClosing = 1,  // '/' in a start tag not followed by '>'
    XmlErrorEndTagOpen = 2,   // end tag that runs to the end of the text
    XmlErrorMismatch = 3,     // end tag of another element
    XmlErrorAttribute = 4,    // attribute name running to the end of the text
    XmlErrorTooDeep = 5,      // elements nested deeper than XmlMaxDepth
};

// Deepest element nesting that Load accepts; the root is level 1.
constexpr int XmlMaxDepth = 10000;

// One predefined entity: the character and its reference, semicolon included.
struct XmlEntity {
    char16_t character;
    char16_t reference[11];  // zero-filled
    int referenceLength;
};

// The five predefined entity references, tried in a fixed order.
class XmlEntityTable {
public:
    // Text with every reference of the table replaced by its character.
    std::u16string DecodeEntities(std::u16string_view text) const;

    std::array<XmlEntity, 5> rows;
};

// The module-wide entity table.
extern const XmlEntityTable XmlEntities;

// Settings for Load and the record of the first error it met.
struct XmlParseInfo {
    bool trimValues = false;
    bool decodeEntities = true;
    const XmlEntityTable* entities = &XmlEntities;
    char16_t escapeChar = u'\\';  // 0: none
    bool forceParse = false;      // tolerate end tags of other elements
    bool errorOccurred = false;
    const char16_t* errorPosition = nullptr;  // into the text of the failed Load
    int errorCode = XmlErrorNone;
    std::u16string errorText;
};

// The parse settings every reader of the module uses. Its error fields are
// never reset: they describe the first error since the module started.
extern XmlParseInfo DefaultParseInfo;

// How a parse ended.
enum class XmlParseStatus : int {
    Ok = 0,      // the first element was read to its end
    NoDocument,  // no element: an empty text, no '<', only declarations and comments, or an end tag
                 // first
    BadSyntax,   // one of the errors 1 to 4 (errorCode)
    TooDeep,     // elements nested deeper than XmlMaxDepth (error 5)
    Unclosed,    // the text ends inside a start tag or an open element: a cut-off text
};

// The outcome of one parse, by value. The place is where the error was
// detected, or for Ok where the parse stopped: offset counts characters of
// the wide text from its start; line and column count from 1, a line feed,
// a carriage return with a line feed and a lone carriage return each end a
// line, and a surrogate pair is one column.
struct XmlParseResult {
    XmlParseStatus status = XmlParseStatus::Ok;
    int errorCode = XmlErrorNone;   // the parser's code for BadSyntax and TooDeep
    const char16_t* end = nullptr;  // what Load returns for the same text
    std::ptrdiff_t offset = 0;
    int line = 1;
    int column = 1;
    std::u16string message;  // what went wrong; empty for Ok

    explicit operator bool() const { return status == XmlParseStatus::Ok; }
    // Readable text of the outcome: "No error." or the message.
    std::u16string Description() const;
    // The description with its place: "Element must be closed. [3:3, offset=19]".
    std::u16string Located() const;
};

class XmlNode;

struct XmlAttribute {
    std::u16string name;
    std::u16string value;
    XmlNode* parent = nullptr;
};

class XmlNode {
public:
    XmlNode() = default;
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;
    // Frees the subtree without recursion, however deep it is.
    ~XmlNode();

    // Parses the first element of the NUL-terminated text into this node.
    // Returns the position just after that element, or null on failure; on
    // failure the nodes built so far stay in the tree.
    const char16_t* Load(const char16_t* text, XmlParseInfo& info = DefaultParseInfo);
    // Parses as Load does and tells how the parse ended and where. An
    // element left open at the end of the text is accepted by Load (end is
    // not null) and reported here as Unclosed.
    XmlParseResult Parse(const char16_t* text, XmlParseInfo& info = DefaultParseInfo);

    // Deletes all children and attributes (name and value stay).
    void Close();

    // First child with this name (comments and CDATA sections included), or null.
    const XmlNode* GetChild(std::u16string_view childName) const;
    // Child at the index, or null when the index is outside the list.
    const XmlNode* GetChildAt(int index) const;
    // Number of children, comments and CDATA sections included.
    int GetChildCount() const;
    // The children in document order.
    std::vector<const XmlNode*> GetChildren() const;
    // First attribute with this name, or null.
    const XmlAttribute* GetAttribute(std::u16string_view attributeName) const;
    // Value of the first attribute with this name, or null when there is none.
    const char16_t* GetAttributeValue(std::u16string_view attributeName) const;

    std::u16string name;
    std::u16string value;
    XmlNode* parent = nullptr;
    std::vector<std::unique_ptr<XmlNode>> children;
    std::vector<std::unique_ptr<XmlAttribute>> attributes;
    XmlNodeKind kind = XmlNodeKind::Element;
};

}  // namespace xml_reference
