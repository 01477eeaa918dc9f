#pragma once

#include <string>

namespace HV50
{

// Makes the demo's sounds from a text description into the output folder. Each line names one
// sound: "name seconds frequency [archive]", "#" starting a comment. The sound is a sine tone, as
// loud as an effect (tools/demogen/DemoTunes.h), encoded as Ogg Vorbis; it is written as the file <name> below the folder, or, when an archive
// is named, stored under <name> in that ".kvp" archive at the top of the folder. A line that
// does not read is reported on stderr with its file and line number. In place of "seconds
// frequency" a line may give a recipe, "tune ...", "ambient ..." or "effect ..."
// (tools/demogen/DemoTunes.h), for music, loops and effects richer than a tone. Returns the exit
// code.
int MakeSounds(const std::string& description, const std::string& folder);

} // namespace HV50
