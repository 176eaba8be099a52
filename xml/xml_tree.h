#pragma once
// What the parser and the queries share of a tree: the form in which a node
// keeps its attributes, and what the root owns.
#include <cstdint>
#include <string>

#include "xml/xml_arena.h"
#include "xml/xml_document.h"

// An attribute as a tree keeps it: offsets in characters from the node's
// attribute base (the start of its tag name in the text), or, with
// kDecoded set, from the end of the node's attribute list, where values
// that had to be decoded follow the list.
struct XmlNode::Attribute {
    std::uint32_t nameOffset;
    std::uint32_t nameLength;
    std::uint32_t valueOffset;
    std::uint32_t valueLength;

    static constexpr std::uint32_t kDecoded = std::uint32_t(1) << 31;
};

// What the root owns: the memory of its tree, its own name and value, and
// the lists that a node in a tree keeps in place.
struct XmlNode::Tree {
    XmlArena arena;
    std::u16string name;
    std::u16string value;
    const char16_t* attributeBase = nullptr;
    const XmlByteTable* byteTable = nullptr;  // of the bytes parsed, when not 7-bit
    const Attribute* attributes = nullptr;
    XmlNode* const* children = nullptr;
};
