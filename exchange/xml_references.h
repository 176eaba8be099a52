#pragma once
// The references of standard XML text: the five predefined entities and
// numeric character references (&#233; &#xE9;). The module's parser leaves
// them to the reader when its entity decoding is off, so that a reader of a
// standard format decodes all of them in one pass and "&amp;#65;" stays
// "&#65;".
#include <string>
#include <string_view>

// The text with every reference replaced by its character. A reference that
// names no character (an unknown entity, a number beyond U+10FFFF, a
// surrogate or 0, no semicolon) is kept as it stands.
std::u16string DecodeXmlReferences(std::u16string_view text);
