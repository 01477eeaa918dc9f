#pragma once

#include <cstddef>
#include <string_view>

// A scan of XML text, before TinyXML parses it, for documents that would cost far more than any
// file the engine reads: TinyXML parses nested elements by recursion, so deep nesting exhausts the
// stack; every node and attribute becomes a separate allocation, so a small packed file can
// unpack into gigabytes of document; and many attributes on one element take quadratic time.

namespace HV50
{

constexpr int kXmlMaxDepth = 256;
// Markup nodes: elements, comments, declarations, CDATA sections and other "<...>" tags.
constexpr std::size_t kXmlMaxNodes = std::size_t(1) << 18;
// Bytes inside start tags after the element's name, where TinyXML finds the attributes.
constexpr std::size_t kXmlMaxAttributeBytes = std::size_t(1) << 20;
// TinyXML looks for a duplicate among an element's attributes before adding each one, so their
// count costs its square.
constexpr int kXmlMaxAttributesPerElement = 256;

// True when the text stays within the limits; otherwise logs one line naming the source and the
// limit passed, and returns false. The scan follows TinyXML's reading of the markup (quoted
// attribute values, comments, CDATA) and counts conservatively where they differ.
bool CheckXmlShape(std::string_view text, const char* sourceName);

} // namespace HV50
