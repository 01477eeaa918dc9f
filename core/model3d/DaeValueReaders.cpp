/*
 * Turns the text and attributes of COLLADA elements into numbers, names, matrices and colours.
 * Text is passed around as views that own nothing, so the element or list behind a view must
 * outlive its use. The list parsers walk such a view with a word cursor and copy the values out. A
 * missing element becomes empty text and then an empty list, which is how the colour and shininess
 * readers reach their defaults without a separate error path.
 */
#include "core/model3d/DaeValueReaders.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <tinyxml.h>

namespace HV50
{

namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Splits the text into words, one call per word.
class TWordCursor
{
public:
    explicit TWordCursor(std::string_view text) : m_text(text) {}

    bool Next(std::string_view& word)
    {
        while (m_at < m_text.size() && IsBlank(m_text[m_at]))
            ++m_at;
        // Trailing white space ends here, so a word handed out has at least one character.
        if (m_at == m_text.size())
            return false;
        const std::size_t start = m_at;
        while (m_at < m_text.size() && !IsBlank(m_text[m_at]))
            ++m_at;
        word = m_text.substr(start, m_at - start);
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

float ParseFloatWord(std::string_view word)
{
    // std::from_chars does not accept a leading plus sign, so it is dropped first and +1.5 reads
    // as 1.5.
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    float value = 0.0f;
    const std::from_chars_result result = std::from_chars(word.data(), word.data() + word.size(), value);
    // Only the error code is tested, not how far the parse got: 1.5abc reads as 1.5. A word
    // without a leading number, or one out of range, gives 0 and still takes its place in the
    // list, so later values keep their positions.
    return result.ec == std::errc() ? value : 0.0f;
}

const std::map<std::string, int>& TypeComponentCounts()
{
    // Built on the first call and kept. The keys must be lower case, because the lookup lowers the
    // type name before searching.
    static const std::map<std::string, int> counts = {
        {"bool2", 2},     {"float2", 2},   {"int2", 2},     {"bool3", 3},     {"float3", 3},
        {"int3", 3},      {"bool4", 4},    {"float4", 4},   {"float2x2", 4},  {"int4", 4},
        {"int2x2", 4},    {"float2x3", 6}, {"float3x2", 6}, {"float7", 7},    {"float2x4", 8},
        {"float4x2", 8},  {"float3x3", 9}, {"int3x3", 9},   {"float3x4", 12}, {"float4x3", 12},
        {"float4x4", 16}, {"int4x4", 16},
    };
    return counts;
}

} // namespace

// Non-null user data is read as a pointer to a string_view without a check, so elements passed
// here must not carry user data of another kind. It takes precedence over the element's parsed
// text.
std::string_view DaeText(const TiXmlElement* element)
{
    // A number list kept out of the parse (TDaeNumberTexts.h).
    if (const void* list = element ? element->GetUserData() : nullptr)
        return *static_cast<const std::string_view*>(list);
    const char* text = element ? element->GetText() : nullptr;
    return text ? std::string_view(text) : std::string_view();
}

std::string_view DaeAttribute(const TiXmlElement* element, const char* name)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    return text ? std::string_view(text) : std::string_view();
}

TString DaeAttributeString(const TiXmlElement* element, const char* name)
{
    const std::string_view text = DaeAttribute(element, name);
    return TString(text.data(), static_cast<int>(text.size()));
}

int DaeIntAttribute(const TiXmlElement* element, const char* name)
{
    int value = 0;
    if (!element || element->QueryIntAttribute(name, &value) != TIXML_SUCCESS)
        return 0;
    return value;
}

TString DaeReference(std::string_view text)
{
    // Removing a prefix from an empty view is undefined, hence the test. The first character goes
    // whatever it is, so a reference without its # would lose a letter.
    if (!text.empty())
        text.remove_prefix(1);
    return TString(text.data(), static_cast<int>(text.size()));
}

std::vector<float> ParseDaeFloats(std::string_view text, std::size_t limit)
{
    std::vector<float> values;
    TWordCursor words(text);
    std::string_view word;
    // The limit is tested before a word is fetched, so parsing stops as soon as enough values are
    // held, however long the text is.
    while (values.size() < limit && words.Next(word))
        values.push_back(ParseFloatWord(word));
    return values;
}

std::vector<std::int32_t> ParseDaeInts(std::string_view text)
{
    std::vector<std::int32_t> values;
    TWordCursor words(text);
    std::string_view word;
    while (words.Next(word))
    {
        if (!word.empty() && word.front() == '+')
            word.remove_prefix(1);
        std::int32_t value = 0;
        const std::from_chars_result result = std::from_chars(word.data(), word.data() + word.size(), value);
        // The word must be consumed to its end. For "7 8.5 9" the parse of 8.5 stops at the point,
        // so the result is just 7; unlike in the float list, a bad word ends the list instead of
        // reading as 0.
        if (result.ec != std::errc() || result.ptr != word.data() + word.size())
            break;
        values.push_back(value);
    }
    return values;
}

std::vector<TString> ParseDaeNames(std::string_view text, std::size_t limit)
{
    std::vector<TString> names;
    TWordCursor words(text);
    std::string_view word;
    while (names.size() < limit && words.Next(word))
        names.emplace_back(word.data(), static_cast<int>(word.size()));
    return names;
}

int DaeTypeComponentCount(std::string_view type)
{
    std::string lower(type);
    // Lowers ASCII letters only, which keeps the result independent of the locale.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    const auto& counts = TypeComponentCounts();
    const auto found = counts.find(lower);
    return found == counts.end() ? 1 : found->second;
}

TMat4 ReadDaeMatrixText(std::string_view text, float scale)
{
    TMat4 matrix;
    matrix.SetIdentity();
    const std::vector<float> values = ParseDaeFloats(text, 16);
    // k / 4 is the row and k % 4 the column, so value 7 lands in m[1][3]. With fewer than sixteen
    // values the loop ends early and leaves the identity in the remaining cells.
    for (std::size_t k = 0; k < values.size(); ++k)
        matrix.m[k / 4][k % 4] = values[k];
    // Only the translation, column 3 of the first three rows, is scaled; the rotation part and the
    // bottom row stay as read.
    for (int row = 0; row < 3; ++row)
        matrix.m[row][3] *= scale;
    return matrix;
}

TColor ReadDaeColour(const TiXmlElement* element)
{
    const TiXmlElement* colour = element ? element->FirstChildElement("color") : nullptr;
    const std::vector<float> values = ParseDaeFloats(DaeText(colour), 4);
    float channels[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The limit of 4 passed to the parser keeps this copy inside the array. A text of "0.5 0.2"
    // gives 0.5, 0.2, 0, 0.
    std::copy(values.begin(), values.end(), channels);
    return TColor(channels[0], channels[1], channels[2], channels[3]);
}

float ReadDaeShininess(const TiXmlElement* element)
{
    const TiXmlElement* number = element ? element->FirstChildElement("float") : nullptr;
    const std::vector<float> values = ParseDaeFloats(DaeText(number), 1);
    return values.empty() ? 0.0f : values.front();
}

} // namespace HV50
