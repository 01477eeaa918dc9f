#include "core/model3d/TDaeNumberTexts.h"

#include "core/files/XmlFile.h"

#include <array>
#include <charconv>
#include <cstring>
#include <tinyxml.h>

namespace HV50
{

namespace
{

// A reference is this byte and the list's number. The byte is not allowed in XML text, and a
// document holding it, or a character reference that could make it, is parsed whole.
constexpr char kReferenceLead = '\x01';
// Shorter lists cost TinyXML less than a reference and a lookup are worth.
constexpr std::size_t kShortestList = 32;

bool IsListElement(std::string_view name)
{
    return name == "float_array" || name == "int_array" || name == "p" || name == "v" || name == "vcount";
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view Trimmed(std::string_view run)
{
    while (!run.empty() && IsBlank(run.front()))
        run.remove_prefix(1);
    while (!run.empty() && IsBlank(run.back()))
        run.remove_suffix(1);
    return run;
}

// The characters of a plain list, as a table: the check runs over most of the document.
constexpr std::array<bool, 256> kListChars = []
{
    std::array<bool, 256> chars{};
    for (const char c : std::string_view("0123456789+-.eE \t\n\r"))
        chars[static_cast<unsigned char>(c)] = true;
    return chars;
}();

// Plainly numbers and blanks, with at least one number: TinyXML would keep it as one text node
// whose words are these words.
bool IsPlainList(std::string_view run)
{
    bool plain = true;
    for (const char c : run)
        plain &= kListChars[static_cast<unsigned char>(c)];
    return plain && !Trimmed(run).empty();
}

// Just past the end of the markup that opens at `at` (a '<'); npos when it does not end.
std::size_t MarkupEnd(std::string_view text, std::size_t at)
{
    const auto endOf = [&text](std::size_t from, std::string_view terminator)
    {
        const std::size_t found = text.find(terminator, from);
        return found == std::string_view::npos ? found : found + terminator.size();
    };
    if (text.compare(at, 4, "<!--") == 0)
        return endOf(at + 4, "-->");
    if (text.compare(at, 9, "<![CDATA[") == 0)
        return endOf(at + 9, "]]>");
    char quote = 0;
    for (std::size_t i = at + 1; i < text.size(); ++i)
    {
        const char c = text[i];
        if (quote)
            quote = c == quote ? 0 : quote;
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
            return i + 1;
    }
    return std::string_view::npos;
}

std::string_view TagName(std::string_view text, std::size_t open)
{
    const std::size_t start = open + 1;
    std::size_t end = start;
    while (end < text.size() && !IsBlank(text[end]) && text[end] != '/' && text[end] != '>')
        ++end;
    return text.substr(start, end - start);
}

} // namespace

bool TDaeNumberTexts::Parse(TiXmlDocument& document, std::string_view text)
{
    std::string shortened;
    if (!Shorten(text, shortened))
        return ParseXmlText(document, text);
    if (ParseXmlText(document, shortened) && Attach(document))
        return true;
    // The markup is the same, so a text refused by the XML limits would be refused whole; any
    // other failure is parsed whole, for its error and whatever it read up to there.
    if (document.ErrorId() == TiXmlBase::TIXML_ERROR)
        return false;
    return ParseXmlText(document, text);
}

bool TDaeNumberTexts::Shorten(std::string_view text, std::string& shortened)
{
    m_lists.clear();
    shortened.clear();
    // TinyXML reads up to the first NUL.
    text = text.substr(0, text.find('\0'));
    if (!TiXmlBase::IsWhiteSpaceCondensed() || text.find(kReferenceLead) != std::string_view::npos ||
        text.find("&#") != std::string_view::npos)
        return false;

    std::size_t copied = 0;
    std::size_t at = 0;
    for (std::size_t open; (open = text.find('<', at)) != std::string_view::npos;)
    {
        const std::size_t end = MarkupEnd(text, open);
        if (end == std::string_view::npos)
            break;
        at = end;
        const char kind = open + 1 < text.size() ? text[open + 1] : '\0';
        if (kind == '/' || kind == '!' || kind == '?' || text[end - 2] == '/')
            continue;
        const std::string_view name = TagName(text, open);
        if (!IsListElement(name))
            continue;
        const std::size_t close = text.find('<', end);
        if (close == std::string_view::npos || close + 1 == text.size() || text[close + 1] != '/')
            continue;
        const std::string_view run = text.substr(end, close - end);
        if (run.size() < kShortestList || !IsPlainList(run))
            continue;
        shortened.append(text.substr(copied, end - copied));
        shortened += kReferenceLead;
        shortened += std::to_string(m_lists.size());
        m_lists.push_back({name, Trimmed(run)});
        copied = close;
        at = close;
    }
    if (m_lists.empty())
        return false;
    shortened.append(text.substr(copied));
    return true;
}

bool TDaeNumberTexts::Attach(TiXmlDocument& document)
{
    std::size_t attached = 0;
    for (TiXmlNode* node = document.FirstChild(); node;)
    {
        const TiXmlText* reference = node->ToText();
        if (reference && reference->Value()[0] == kReferenceLead)
        {
            const char* digits = reference->Value() + 1;
            const char* digitsEnd = digits + std::strlen(digits);
            std::size_t index = 0;
            const std::from_chars_result read = std::from_chars(digits, digitsEnd, index);
            TiXmlElement* element = node->Parent()->ToElement();
            if (read.ec != std::errc() || read.ptr != digitsEnd || index >= m_lists.size() ||
                m_lists[index].attached || !element || element->Value() != m_lists[index].element ||
                element->FirstChild() != node || node->NextSibling())
                return false;
            m_lists[index].attached = true;
            element->SetUserData(&m_lists[index].text);
            ++attached;
        }
        // On to the next node in document order.
        if (node->FirstChild())
        {
            node = node->FirstChild();
            continue;
        }
        while (node != &document && !node->NextSibling())
            node = node->Parent();
        node = node == &document ? nullptr : node->NextSibling();
    }
    return attached == m_lists.size();
}

} // namespace HV50
