#include "platform/TCommandLine.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace HV50
{

namespace
{

TString ToTString(std::string_view text)
{
    return TString(text.data(), static_cast<int>(text.size()));
}

// The text up to the first blank.
std::string_view FirstWord(std::string_view text)
{
    return text.substr(0, text.find(' '));
}

} // namespace

TCommandLine::TCommandLine(const char* text)
    : m_text(text ? text : "")
{
}

std::string::size_type TCommandLine::After(const char* name) const
{
    const std::string::size_type at = m_text.find(name);
    return at == std::string::npos ? at : at + std::strlen(name);
}

bool TCommandLine::Has(const char* name) const
{
    return After(name) != std::string::npos;
}

TString TCommandLine::GetWord(const char* name) const
{
    const std::string::size_type start = After(name);
    if (start == std::string::npos)
        return TString();
    return ToTString(FirstWord(std::string_view(m_text).substr(start)));
}

TString TCommandLine::GetCheatCode() const
{
    const std::string::size_type end = After("--cheat");
    if (end == std::string::npos || end + 1 >= m_text.size())
        return TString();
    return ToTString(FirstWord(std::string_view(m_text).substr(end + 1)));
}

unsigned long TCommandLine::GetHostWindow() const
{
    const std::string::size_type start = After("-wnd=");
    unsigned handle = 0;
    if (start != std::string::npos && std::sscanf(m_text.c_str() + start, "%x", &handle) != 1)
        handle = 0;
    return handle;
}

TCommandLine::TOptionList TCommandLine::GetOptions() const
{
    TOptionList options;
    const std::string::size_type start = After("options=");
    if (start == std::string::npos)
        return options;
    std::string_view rest = std::string_view(m_text).substr(start);
    while (!rest.empty() && rest.front() != ' ')
    {
        const std::string_view::size_type equals = rest.find('=');
        if (equals == std::string_view::npos)
            break;
        const std::string_view name = rest.substr(0, equals);
        rest.remove_prefix(equals + 1);
        std::string_view::size_type end = rest.find('&');
        if (end == std::string_view::npos)
            end = rest.find(' ');
        const std::string_view value = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        options.emplace_back(ToTString(name), ToTString(value));
    }
    return options;
}

} // namespace HV50
