#pragma once
// A small, lenient XML parser: one wide text in, a tree of elements, comments
// and CDATA sections out. It does not validate, accepts elements left open at
// the end of the text, and keeps everything it built when it fails. Each
// parse gives its outcome by value (status, place, description); parse
// settings passed as a record of their own (not const) also keep the first
// error since they were created. The tree is
// read-only once parsed; nothing here writes XML.
//
// The tree lives in memory owned by the root node and is freed in one step.
// Names and values are views into the parsed text, except values whose
// escapes or entity references had to be decoded (the tree holds those) and
// the root's own name and value (copies, kept by the root across parses).
// Keep the text alive and unchanged while the tree is read. A tree parsed
// from bytes (ParseAscii) keeps views of the bytes as well, and widens a
// node's name and attributes, or its value, into the tree's memory when
// they are first asked for; keep the bytes alive and unchanged too. As
// reading such a tree writes to it, read a tree from one thread at a time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// Longest text that Load reads, in characters (offsets, lines and columns
// of the tree and the result stay within 32 bits); a longer one is refused.
constexpr std::size_t XmlMaxTextLength = (std::size_t(1) << 31) - 2;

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

// Settings for Load and, when a parse is given it to change, the record of
// the first error it met.
struct XmlParseInfo {
    bool trimValues = false;
    bool decodeEntities = true;
    const XmlEntityTable* entities = &XmlEntities;
    char16_t escapeChar = u'\\';  // 0: none
    bool forceParse = false;      // tolerate end tags of other elements
    bool errorOccurred = false;
    const char16_t* errorPosition = nullptr;  // into the text of the failed Load; null for bytes
    int errorCode = XmlErrorNone;
    std::u16string errorText;
};

// The parse settings every reader of the module uses. A parse with them
// records nothing: each parse gives its own outcome.
extern const XmlParseInfo DefaultParseInfo;

// How a parse ended.
enum class XmlParseStatus : int {
    Ok = 0,      // the first element was read to its end
    NoDocument,  // no element: an empty or too long text, no '<', only declarations and comments,
                 // or an end tag first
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

// The characters of the 256 bytes of a single-byte code page, for
// XmlNode::ParseBytes.
struct XmlByteTable {
    std::array<char16_t, 256> chars;
};

// One attribute as the queries give it; a missing attribute has no parent
// and tests false.
struct XmlAttribute {
    std::u16string_view name;
    std::u16string_view value;
    const XmlNode* parent = nullptr;

    explicit operator bool() const { return parent != nullptr; }
};

class XmlNode {
public:
    // An empty root: no name, value, children or attributes, kind Element.
    XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;
    ~XmlNode();

    // Parses the first element of the NUL-terminated text into this node.
    // Returns the position just after that element, or null on failure; on
    // failure the nodes built so far stay in the tree.
    const char16_t* Load(const char16_t* text, const XmlParseInfo& settings = DefaultParseInfo);
    // Load, recording the error in info when it holds none yet.
    const char16_t* Load(const char16_t* text, XmlParseInfo& info);
    // Parses as Load does and tells how the parse ended and where. An
    // element left open at the end of the text is accepted by Load (end is
    // not null) and reported here as Unclosed.
    XmlParseResult Parse(const char16_t* text, const XmlParseInfo& settings = DefaultParseInfo);
    XmlParseResult Parse(const char16_t* text, XmlParseInfo& info);
    // Parse of the text up to its first NUL; a text without one must be
    // followed by a NUL (as a std::u16string is). Reads nothing after that
    // NUL, and finds the end without reading the text one by one.
    XmlParseResult Parse(std::u16string_view text, const XmlParseInfo& settings = DefaultParseInfo);
    XmlParseResult Parse(std::u16string_view text, XmlParseInfo& info);
    // Parses the NUL-terminated bytes of 7-bit characters as Parse parses
    // the same text widened to UTF-16, and gives the same tree and result
    // with two differences: the result's end is null (offset tells the
    // place), and so is the error position that the settings record. The
    // tree views the bytes (see above), which must outlive it. Gives
    // nothing, and leaves the tree as it was, when a byte above 127 comes
    // before the NUL.
    std::optional<XmlParseResult> ParseAscii(const char* text,
                                             const XmlParseInfo& settings = DefaultParseInfo);
    std::optional<XmlParseResult> ParseAscii(const char* text, XmlParseInfo& info);
    // ParseAscii of the bytes up to their first NUL; bytes without one must
    // be followed by a NUL (as a HostFileContent is). Reads no byte after
    // that NUL.
    std::optional<XmlParseResult> ParseAscii(std::string_view bytes,
                                             const XmlParseInfo& settings = DefaultParseInfo);
    std::optional<XmlParseResult> ParseAscii(std::string_view bytes, XmlParseInfo& info);
    // Parses the bytes of a single-byte code page, up to their first NUL (as
    // ParseAscii of string_view reads them), as Parse parses the text that
    // the table makes of them, and gives the same tree and result as that
    // parse, save the end and the error position (null). The tree views the
    // bytes and the table, which must outlive it. Gives nothing, and leaves
    // the tree as it was, when the table or the settings do not allow it:
    // each byte below 128 must stand for itself, and the others for
    // characters above 127, each for a character of its own; the escape
    // character must be below 128.
    std::optional<XmlParseResult> ParseBytes(std::string_view bytes, const XmlByteTable& table,
                                             const XmlParseInfo& settings = DefaultParseInfo);
    std::optional<XmlParseResult> ParseBytes(std::string_view bytes, const XmlByteTable& table,
                                             XmlParseInfo& info);

    // Deletes all children and attributes (name and value stay).
    void Close();

    // The tag name, "#COMMENT" or "#CDATA"; empty until the text supplies one.
    std::u16string_view Name() const {
        if (flags_ & kNarrowName) WidenName();
        return {name_, nameLength_};
    }
    // The element's text, or the comment or CDATA text.
    std::u16string_view Value() const {
        if (flags_ & kNarrowValue) WidenValue();
        return {value_, valueLength_};
    }
    // The element whose children hold this node; null for the root.
    const XmlNode* Parent() const { return parent_; }
    XmlNodeKind Kind() const { return static_cast<XmlNodeKind>(kind_); }
    // Where the node starts in the text it was parsed from, in characters
    // from the start of the text: the '<' of its start tag, comment or
    // CDATA section. 0 for a root that no parse has named.
    std::size_t StartOffset() const { return startOffset_; }

    // First child with this name (comments and CDATA sections included), or null.
    const XmlNode* GetChild(std::u16string_view childName) const;
    // Child at the index, or null when the index is outside the list.
    const XmlNode* GetChildAt(int index) const;
    // Number of children, comments and CDATA sections included.
    int GetChildCount() const { return static_cast<int>(childCount_); }
    // The children in document order, valid while the tree is.
    std::span<const XmlNode* const> GetChildren() const;

    // First attribute with this name; a false one when there is none.
    XmlAttribute GetAttribute(std::u16string_view attributeName) const;
    // Attribute at the index in document order; a false one outside the list.
    XmlAttribute GetAttributeAt(int index) const;
    int GetAttributeCount() const { return static_cast<int>(attributeCount_); }
    // Value of the first attribute with this name, or nothing when there is none.
    std::optional<std::u16string_view> GetAttributeValue(std::u16string_view attributeName) const;

private:
    template <class Ch>
    friend class XmlParser;

    // The parses, recording a coded error in record when it is given and
    // holds none yet.
    const char16_t* LoadText(const char16_t* text, const XmlParseInfo& settings,
                             XmlParseInfo* record);
    XmlParseResult ParseText(std::u16string_view text, const XmlParseInfo& settings,
                             XmlParseInfo* record);
    std::optional<XmlParseResult> ParseByteText(std::string_view bytes, const XmlByteTable* table,
                                                const XmlParseInfo& settings, XmlParseInfo* record);
    struct Tree;
    struct Attribute;
    struct ArenaNode {};

    // A node inside a tree, made by the parser in the root's memory.
    explicit XmlNode(ArenaNode) : children_(nullptr), flags_(0) {}

    bool IsRoot() const { return (flags_ & kRootFlag) != 0; }
    // A node parsed from bytes views them (narrowName_, narrowValue_) until
    // its name or attributes, or its value, are asked for; these widen the
    // bytes into the tree's memory once. A tree is read by one thread at a
    // time.
    void WidenName() const;
    void WidenValue() const;
    // The name equals the text, compared without widening the name.
    bool NameIs(std::u16string_view text) const;
    // What the root of the tree that holds this node owns.
    Tree& TreeOf() const;
    XmlNode* const* ChildList() const;
    const Attribute* AttributeList() const;
    const char16_t* AttributeBase() const;
    XmlAttribute MakeAttribute(const Attribute& attribute) const;
    void FindAttributes(const std::u16string_view* names, XmlAttribute* found,
                        std::size_t count) const;

    static constexpr std::uint8_t kRootFlag = 1;
    static constexpr std::uint8_t kNarrowName = 2;   // narrowName_ holds the name and attributes
    static constexpr std::uint8_t kNarrowValue = 4;  // narrowValue_ holds the value
    static constexpr std::uint8_t kTabled = 8;       // the bytes are read through the tree's table

    // Names and values point into the text, into the root's memory, or for
    // the root into its own copies. A node in a tree keeps its attributes
    // right after itself; the root keeps them, and its children, in Tree.
    union {
        const char16_t* name_ = u"";
        const char* narrowName_;
    };
    union {
        const char16_t* value_ = u"";
        const char* narrowValue_;
    };
    XmlNode* parent_ = nullptr;
    union {
        XmlNode* const* children_;  // a node in a tree
        Tree* tree_;                // the root
    };
    std::uint32_t nameLength_ = 0;
    std::uint32_t valueLength_ = 0;
    std::uint32_t childCount_ = 0;
    std::uint32_t attributeCount_ = 0;
    std::uint32_t startOffset_ = 0;
    std::uint8_t kind_ = 0;
    std::uint8_t flags_ = kRootFlag;
};
