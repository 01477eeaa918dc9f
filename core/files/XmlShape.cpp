#include "core/files/XmlShape.h"

#include "core/base/Log.h"
#include "core/base/TStringFormatter.h"

namespace HV50
{

namespace
{

bool Refuse(const char* sourceName, const char* reason, long limit)
{
    Log(TStringFormatter::Format("XmlFile: %s: refused, %s %d", sourceName ? sourceName : "", reason, limit));
    return false;
}

// TinyXML starts an element at "<" followed by a letter, "_" or any byte past ASCII.
bool StartsElementName(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x7F;
}

bool IsNameByte(unsigned char c)
{
    return StartsElementName(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

// The position just past the first "end" at or after from; the text's end when there is none.
std::size_t PastEnd(std::string_view text, std::size_t from, std::string_view end)
{
    const std::size_t found = text.find(end, from);
    return found == std::string_view::npos ? text.size() : found + end.size();
}

// The position of the start tag's closing ">" (the text's end when there is none); quoted
// attribute values may hold ">". Counts the attributes on the way: each needs an "=" outside
// quotes (an unquoted value holding "=" counts twice).
std::size_t StartTagEnd(std::string_view text, std::size_t from, int& attributes)
{
    char quote = 0;
    for (std::size_t i = from; i < text.size(); ++i)
    {
        const char c = text[i];
        if (quote)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '=')
            ++attributes;
        else if (c == '>')
            return i;
    }
    return text.size();
}

} // namespace

bool CheckXmlShape(std::string_view text, const char* sourceName)
{
    int depth = 0;
    std::size_t nodes = 0;
    std::size_t attributeBytes = 0;
    std::size_t at = text.find('<');
    while (at != std::string_view::npos)
    {
        if (++nodes > kXmlMaxNodes)
            return Refuse(sourceName, "it holds more markup nodes than", long(kXmlMaxNodes));
        const std::string_view tag = text.substr(at);
        std::size_t next;
        if (tag.starts_with("<!--"))
            next = PastEnd(text, at + 4, "-->");
        else if (tag.starts_with("<![CDATA["))
            next = PastEnd(text, at + 9, "]]>");
        else if (tag.starts_with("</"))
        {
            depth = depth > 0 ? depth - 1 : 0;
            next = PastEnd(text, at + 2, ">");
        }
        else if (tag.size() > 1 && StartsElementName(static_cast<unsigned char>(tag[1])))
        {
            std::size_t nameEnd = at + 1;
            while (nameEnd < text.size() && IsNameByte(static_cast<unsigned char>(text[nameEnd])))
                ++nameEnd;
            int attributes = 0;
            const std::size_t end = StartTagEnd(text, nameEnd, attributes);
            if (attributes > kXmlMaxAttributesPerElement)
                return Refuse(sourceName, "an element has more attributes than", kXmlMaxAttributesPerElement);
            attributeBytes += end - nameEnd;
            if (attributeBytes > kXmlMaxAttributeBytes)
                return Refuse(sourceName, "its attributes hold more bytes than", long(kXmlMaxAttributeBytes));
            const bool empty = end < text.size() && text[end - 1] == '/';
            if (!empty && ++depth > kXmlMaxDepth)
                return Refuse(sourceName, "its elements nest deeper than", kXmlMaxDepth);
            next = end + 1;
        }
        else
            next = PastEnd(text, at + 1, ">"); // declarations, "<!DOCTYPE" and other unknown tags
        at = next < text.size() ? text.find('<', next) : std::string_view::npos;
    }
    return true;
}

} // namespace HV50
