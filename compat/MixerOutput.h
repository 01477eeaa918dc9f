#pragma once

#include "compat/Mixer.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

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
    // sound card), SDL's dummy driver takes its place so that sound time still passes. On the
    // dummy driver, which plays nothing, a thread of this output takes the mixer's sound at the
    // pace of the device's callbacks, and stops at once when closed: an SDL device would wait
    // two callbacks' time for a drain that nobody hears.
    bool Open();
    // Starts closing the device on a thread of its own and returns: SDL lets the device drain
    // for two callbacks' time before it closes. Nothing is heard afterwards; the destructor
    // waits for the close to finish.
    void BeginClose();

private:
    enum class AudioInit
    {
        None,
        Subsystem,
        DummyDriver
    };

    bool Start();
    bool OpenDevice();
    void RunSilent();
    void StopSilent();
    void Close();

    std::shared_ptr<Mixer> m_mixer;
    std::uint32_t m_device = 0;
    std::thread m_closing;
    std::thread m_silent; // takes the mixer's sound on the dummy driver
    std::mutex m_silentMutex;
    std::condition_variable m_silentWake;
    bool m_silentStop = false;
    AudioInit m_init = AudioInit::None;
};

} // namespace HV50
