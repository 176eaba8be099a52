#include "xml/xml_file_text.h"

#include <optional>

#include "host/files.h"

XmlParseResult XmlFileText::Parse(std::string_view bytes, XmlNode& root,
                                  const XmlParseInfo& settings)
{
    return ParseWith(bytes, root, settings);
}

XmlParseResult XmlFileText::Parse(std::string_view bytes, XmlNode& root, XmlParseInfo& info)
{
    return ParseWith(bytes, root, info);
}

template <class Info>
XmlParseResult XmlFileText::ParseWith(std::string_view bytes, XmlNode& root, Info& info)
{
    bytes_ = bytes;
    wide_.clear();
    std::optional<XmlParseResult> ascii = root.ParseAscii(bytes, info);
    widened_ = !ascii;
    if (ascii)
        return std::move(*ascii);
    wide_ = TvAnsiToWide(bytes);
    return root.Parse(std::u16string_view(wide_), info);
}

XmlLineCursor XmlFileText::Cursor() const
{
    return widened_ ? XmlLineCursor(std::u16string_view(wide_)) : XmlLineCursor(bytes_);
}
