#pragma once

#include <string>

namespace HV50
{

// The desktop clipboard, as UTF-8 text both ways. Needs SDL video (the main window) to be up.
class Clipboard
{
public:
    static bool SetText(const std::string& utf8);
    // Empty when the clipboard holds no text or cannot be read.
    static std::string GetText();
};

} // namespace HV50
