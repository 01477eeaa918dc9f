#pragma once

#include <string>

namespace HV50
{

// Makes the demo levels' pictures from a text description into the output folder. Each line
// names one picture by its path below the folder (sub-folders allowed, no ".."): "path width
// height kind arguments", "#" starting a comment. Kinds:
//   glass <columns> <rows>  a stained-glass window: one pane per cell, each with its own colour,
//                           motif and a light mark in its top-left corner, so every quarter turn
//                           of a pane looks different and only one arrangement is whole
//   portrait RRGGBB         a head and shoulders in the colour on a dark backdrop
//   and the kinds of DemoHintPictures.h, DemoBoardPictures.h, DemoFigurePictures.h and
//   LampRoomShapes.h
// A line that does not read is reported on stderr with its file and line number. Returns the
// exit code.
int MakeLevelPictures(const std::string& description, const std::string& folder);

} // namespace HV50
