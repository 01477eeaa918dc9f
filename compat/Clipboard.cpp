/*
 * Passes UTF-8 text to and from SDL's clipboard, logging only a failed set.
 */
#include "compat/Clipboard.h"

#include "compat/CompatLog.h"

#include <SDL2/SDL.h>

namespace HV50
{

bool Clipboard::SetText(const std::string& utf8)
{
    if (SDL_SetClipboardText(utf8.c_str()) != 0)
    {
        CompatLog("Clipboard::SetText: %s", SDL_GetError());
        return false;
    }
    return true;
}

std::string Clipboard::GetText()
{
    if (!SDL_HasClipboardText())
        return {};
    char* text = SDL_GetClipboardText();
    if (!text)
        return {};
    std::string result(text);
    // SDL allocated this text, so SDL must free it once it is copied.
    SDL_free(text);
    return result;
}

} // namespace HV50
