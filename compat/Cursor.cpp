/*
 * Turns a BGRA picture into SDL's mouse cursor and keeps the one in use in g_cursor, so that the
 * next SetImage or Reset can free it.
 */
#include "compat/Cursor.h"

#include "compat/CompatLog.h"

#include <SDL2/SDL.h>

namespace HV50
{

namespace
{

SDL_Cursor* g_cursor = nullptr;

} // namespace

bool Cursor::SetImage(const BgraImage& image, int hotSpotX, int hotSpotY)
{
    if (!image.pixels || image.width <= 0 || image.height <= 0)
    {
        CompatLog("Cursor::SetImage: empty image");
        return false;
    }
    // The surface borrows the pixels, with rows of width * 4 bytes. ARGB8888 means B, G, R, A in
    // memory on a little-endian machine.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.pixels), image.width,
                                                              image.height, 32, image.width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
    {
        CompatLog("Cursor::SetImage: %s", SDL_GetError());
        return false;
    }
    // The hot spot is clamped into the picture: x 40 in a 32-pixel width becomes 31.
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, SDL_clamp(hotSpotX, 0, image.width - 1),
                                               SDL_clamp(hotSpotY, 0, image.height - 1));
    SDL_FreeSurface(surface);
    if (!cursor)
    {
        CompatLog("Cursor::SetImage: %s", SDL_GetError());
        return false;
    }
    // The new cursor is set before the old one is freed, so SDL never shows a freed one.
    SDL_SetCursor(cursor);
    if (g_cursor)
        SDL_FreeCursor(g_cursor);
    g_cursor = cursor;
    return true;
}

void Cursor::Show(bool visible)
{
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool Cursor::IsShown()
{
    return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

void Cursor::Reset()
{
    if (!g_cursor)
        return;
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(g_cursor);
    g_cursor = nullptr;
}

} // namespace HV50
