#include "core/files/XmlShape.h"

#include "core/base/Log.h"
#include "core/base/TStringFormatter.h"

#include <algorithm>
#include <cctype>

namespace HV50
{

namespace
{

// A limit passed: the words before the number, and the number.
struct TExcess
{
    const char* reason = nullptr;
    long limit = 0;
};

// TinyXML starts an element at "<" followed by a letter, "_" or any byte past ASCII.
bool StartsElementName(unsigned char c)
{
    return std::isalpha(c) || c == '_' || c >= 0x7F;
}

bool IsNameByte(unsigned char c)
{
    return StartsElementName(c) || std::isdigit(c) || c == '-' || c == '.' || c == ':';
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

// One pass over the text as TinyXML reads it in one encoding. Reading UTF-8, TinyXML takes the
// characters of text and quoted values by the length their lead byte states, so a "<" or a quote
// inside that length starts no tag and ends no value; it also skips byte-order marks as white
// space.
class TShapeScan
{
public:
    TShapeScan(std::string_view text, bool utf8) : m_text(text), m_utf8(utf8) {}

    TExcess Run()
    {
        int depth = 0;
        std::size_t nodes = 0;
        std::size_t attributeBytes = 0;
        std::size_t at = NextTag(0);
        while (at != std::string_view::npos)
        {
            if (++nodes > kXmlMaxNodes)
                return {"it holds more markup nodes than", long(kXmlMaxNodes)};
            const std::string_view tag = m_text.substr(at);
            std::size_t next;
            if (tag.starts_with("<!--"))
                next = PastEnd(at + 4, "-->");
            else if (tag.starts_with("<![CDATA["))
                next = PastEnd(at + 9, "]]>");
            else if (tag.starts_with("</"))
            {
                depth = std::max(depth - 1, 0);
                next = PastEnd(at + 2, ">");
            }
            else if (StartsWithNoCase(at, "<?xml"))
                next = DeclarationEnd(at + 5) + 1;
            else if (tag.size() > 1 && StartsElementName(static_cast<unsigned char>(tag[1])))
            {
                std::size_t nameEnd = at + 1;
                while (nameEnd < m_text.size() && IsNameByte(static_cast<unsigned char>(m_text[nameEnd])))
                    ++nameEnd;
                int attributes = 0;
                const std::size_t end = StartTagEnd(nameEnd, attributes);
                if (attributes > kXmlMaxAttributesPerElement)
                    return {"an element has more attributes than", kXmlMaxAttributesPerElement};
                attributeBytes += end - nameEnd;
                if (attributeBytes > kXmlMaxAttributeBytes)
                    return {"its attributes hold more bytes than", long(kXmlMaxAttributeBytes)};
                const bool empty = end < m_text.size() && m_text[end - 1] == '/';
                if (!empty && ++depth > kXmlMaxDepth)
                    return {"its elements nest deeper than", kXmlMaxDepth};
                next = end + 1;
            }
            else
                next = PastEnd(at + 1, ">"); // other "<?", "<!DOCTYPE" and unknown tags
            at = NextTag(next);
        }
        return {};
    }

private:
    bool StartsWithNoCase(std::size_t at, std::string_view word) const
    {
        if (m_text.size() - at < word.size())
            return false;
        for (std::size_t i = 0; i < word.size(); ++i)
        {
            if (std::tolower(static_cast<unsigned char>(m_text[at + i])) != word[i])
                return false;
        }
        return true;
    }

    // The position just past the first "end" at or after from; the text's end when there is none.
    std::size_t PastEnd(std::size_t from, std::string_view end) const
    {
        const std::size_t found = m_text.find(end, from);
        return found == std::string_view::npos ? m_text.size() : found + end.size();
    }

    // The bytes TinyXML takes as one character from at.
    std::size_t CharacterLength(std::size_t at) const
    {
        const auto lead = static_cast<unsigned char>(m_text[at]);
        if (!m_utf8 || lead < 0xC2 || lead > 0xF4)
            return 1;
        return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }

    // The next "<" that starts a tag from at on, passing text a character at a time; npos when
    // there is none.
    std::size_t NextTag(std::size_t at) const
    {
        if (!m_utf8)
            return at < m_text.size() ? m_text.find('<', at) : std::string_view::npos;
        while (at < m_text.size() && m_text[at] != '<')
            at += CharacterLength(at);
        return at < m_text.size() ? at : std::string_view::npos;
    }

    std::size_t SkipSpace(std::size_t at) const
    {
        while (at < m_text.size())
        {
            if (m_utf8 && (StartsWith(at, "\xEF\xBB\xBF") || StartsWith(at, "\xEF\xBF\xBE") ||
                           StartsWith(at, "\xEF\xBF\xBF")))
                at += 3;
            else if (IsSpace(m_text[at]))
                ++at;
            else
                break;
        }
        return at;
    }

    bool StartsWith(std::size_t at, std::string_view word) const
    {
        return m_text.substr(at).starts_with(word);
    }

    // From a value's opening quote to just past its closing one.
    std::size_t PastQuoted(std::size_t at) const
    {
        const char quote = m_text[at++];
        while (at < m_text.size() && m_text[at] != quote)
            at += CharacterLength(at);
        return std::min(at + 1, m_text.size());
    }

    // The position of the start tag's closing ">" (the text's end when there is none), passing
    // quoted values whole. Counts the attributes on the way: each needs an "=" outside quotes (an
    // unquoted value holding "=" counts twice).
    std::size_t StartTagEnd(std::size_t at, int& attributes) const
    {
        while (at < m_text.size() && m_text[at] != '>')
        {
            if (IsQuote(m_text[at]))
                at = PastQuoted(at);
            else
            {
                attributes += m_text[at] == '=';
                ++at;
            }
        }
        return at;
    }

    // The position of the declaration's closing ">" from past "<?xml". TinyXML reads the values of
    // "version", "encoding" and "standalone" as attributes, so only those may be quoted and hold a
    // ">"; it passes over any other word up to white space or ">".
    std::size_t DeclarationEnd(std::size_t at) const
    {
        while (at < m_text.size() && m_text[at] != '>')
        {
            at = SkipSpace(at);
            if (!StartsWithNoCase(at, "version") && !StartsWithNoCase(at, "encoding") &&
                !StartsWithNoCase(at, "standalone"))
            {
                while (at < m_text.size() && m_text[at] != '>' && !IsSpace(m_text[at]))
                    ++at;
                continue;
            }
            while (at < m_text.size() && IsNameByte(static_cast<unsigned char>(m_text[at])))
                ++at;
            at = SkipSpace(at);
            if (at >= m_text.size() || m_text[at] != '=')
                return m_text.size(); // TinyXML stops reading the document here
            at = SkipSpace(at + 1);
            if (at < m_text.size() && IsQuote(m_text[at]))
                at = PastQuoted(at);
            else
            {
                while (at < m_text.size() && !IsSpace(m_text[at]) && m_text[at] != '/' && m_text[at] != '>')
                {
                    if (IsQuote(m_text[at]))
                        return m_text.size(); // and here
                    ++at;
                }
            }
        }
        return at;
    }

    std::string_view m_text;
    bool m_utf8;
};

} // namespace

bool CheckXmlShape(std::string_view text, const char* sourceName)
{
    // The encoding TinyXML reads in is known only once it has read the declaration, so the text
    // must pass in both.
    for (const bool utf8 : {false, true})
    {
        const TExcess excess = TShapeScan(text, utf8).Run();
        if (excess.reason)
        {
            Log(TStringFormatter::Format("XmlFile: %s: refused, %s %d", sourceName ? sourceName : "",
                                         excess.reason, excess.limit));
            return false;
        }
    }
    return true;
}

} // namespace HV50
