#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace HV50
{

// The lamp room at the top of the lighthouse, one 1024 x 768 room drawn at any rectangle of it:
//   lamproom   the whole room, opaque: the storm behind its windows, the wall colour in the fill
//              colour, the storm sky in the edge colour, the great lamp lit on its pedestal and its
//              beam out over the sea
//   darklamp   the lamp's rectangle of that room (LampRect, placed there by the scene) with the lamp
//              dark and its lens frame empty: laid over the lit lamp, it hides it until it goes
//   darkbeam   the beam's rectangle of that room (BeamRect, placed there by the scene): the panes
//              where the lit lamp's beam crosses them, unlit, and nothing elsewhere: laid over the
//              beam, it hides it until it goes
// and the small things kept in the room, outlined in the edge colour, transparent around them:
//   candle spectacles teacup logbook
// and the watch cupboard by the wall, shut ("watchcupboard": two drawers over a glazed door) and
// searched ("watchopen": the door swung open on bare shelves).
// False for another shape.
bool DrawLampRoomShape(const std::string& shape, int width, int height, std::uint32_t fill,
                       std::uint32_t edge, std::vector<std::uint32_t>& pixels);

// The lamp coming alight, as a level picture of frames of the lamp's rectangle in rows, as many
// in a row as the picture's width holds (textures stay within 2048 pixels):
//   lamplight <frames> RRGGBB RRGGBB  the frames from dark to lit: the framed lens drops into its
//                                     frame, then the light grows
// Empty for another kind or bad arguments.
std::vector<std::uint32_t> DrawLampRoomPicture(const std::string& kind, int width, int height,
                                               std::istream& words);

// Where the lamp stands in the room: the rectangle the dark lamp covers.
struct LampRect
{
    static constexpr int left = 600;
    static constexpr int top = 150;
    static constexpr int width = 260;
    static constexpr int height = 340;
};

// Where the lit lamp's beam crosses the panes, out towards the ferry: the rectangle round it.
struct BeamRect
{
    static constexpr int left = 40;
    static constexpr int top = 280;
    static constexpr int width = 620;
    static constexpr int height = 180;
};

} // namespace HV50
