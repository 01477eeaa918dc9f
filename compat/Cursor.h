#pragma once

#include "compat/Window.h"

namespace HV50
{

// The pointer image shown over the game's windows (one per process, as SDL has it).
class Cursor
{
public:
    // A colour cursor from a BGRA picture; false (and the previous cursor kept) when SDL refuses it.
    static bool SetImage(const BgraImage& image, int hotSpotX, int hotSpotY);
    static void Show(bool visible);
    static bool IsShown();
    // Frees the image; SDL's default arrow shows again.
    static void Reset();
};

} // namespace HV50
