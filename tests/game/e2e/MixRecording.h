#pragma once

#include "tests/core/files/TemporaryFolder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace HV50
{

// The game's mixed sound, recorded while the object lives: SDL's disk audio driver writes what the
// mixer hands the device (16-bit stereo frames at 44.1 kHz, at the pace a sound card takes them)
// into a file. A run of the game opens the device afresh and starts the file over, so each run
// takes a recording of its own.
class MixRecording
{
public:
    static constexpr std::size_t kFramesPerSecond = 44100;
    // The device's writes reach the file a little late and a fade's tail may still sound just
    // after a screen changes: the sound of a screen is looked for from this long after it showed.
    static constexpr std::size_t kSettleFrames = kFramesPerSecond / 4;

    MixRecording();

    // Frames written so far.
    std::size_t Frames() const;
    // The samples of the frames from `first` on, as far as they are written.
    std::vector<std::int16_t> SamplesFrom(std::size_t first) const;
    // Whether a frame from `first` on holds anything but silence.
    bool HeardFrom(std::size_t first) const;
    // The samples of the whole recording at full scale (+32767 or -32768).
    std::size_t ClippedSamples() const;

private:
    TemporaryFolder m_folder;
    std::string m_file;
    ScopedEnvironment m_environment;
};

} // namespace HV50
