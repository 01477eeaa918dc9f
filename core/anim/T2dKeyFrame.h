#pragma once

#include "core/base/TString.h"

#include <cstdint>

namespace HV50
{

// One key frame of a 2D timeline.
struct T2dKeyFrame
{
    // What a key frame does when played.
    enum Command : std::int32_t
    {
        Frame = 0,            // shows a frame for its time
        JumpTo = 1,           // argument: "index;name" (or a bare index) of the key frame to go to
        SwitchToTimeline = 2, // argument: the timeline's name
        Lua = 3,              // argument: Lua code
        NoCommand = 4,        // takes its time, shows nothing new
        Comment = 5,          // argument: the comment
    };
    // Time values besides a count of milliseconds.
    enum : std::int32_t
    {
        Hold = -1,        // the file's "pause"
        DefaultTime = -2, // the timeline's default frame time
    };

    std::int32_t time = DefaultTime;
    std::int32_t frame = 0; // 0-based frame of the animated texture
    std::int32_t command = NoCommand;
    TString name;
    TString argument;
};

} // namespace HV50
