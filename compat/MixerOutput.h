#pragma once

#include "compat/Mixer.h"

#include <cstdint>
#include <memory>

namespace HV50
{

// Feeds a mixer to an SDL audio device at 44.1 kHz 16-bit stereo.
class MixerOutput
{
public:
    explicit MixerOutput(std::shared_ptr<Mixer> mixer);
    ~MixerOutput();
    MixerOutput(const MixerOutput&) = delete;
    MixerOutput& operator=(const MixerOutput&) = delete;

    // Opens the default output device and starts it. When none opens (a machine without a
    // sound card), SDL's dummy driver takes its place so that sound time still passes.
    bool Open();
    // For the program's end: starts closing the device on a thread of its own and returns, as
    // SDL lets the device drain for two callbacks' time before it closes. Nothing is heard
    // afterwards; nothing waits for the close to finish.
    void BeginClose();

private:
    enum class AudioInit
    {
        None,
        Subsystem,
        DummyDriver
    };

    bool OpenDevice();
    void Close();

    std::shared_ptr<Mixer> m_mixer;
    std::uint32_t m_device = 0;
    bool m_closing = false;
    AudioInit m_init = AudioInit::None;
};

} // namespace HV50
