#pragma once

#include "compat/Mixer.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace HV50
{

// Feeds a mixer to an SDL audio device at 44.1 kHz 16-bit stereo.
//
// Finding a driver can take a few hundred milliseconds (SDL tries its drivers in turn), so the
// output opens on a thread of its own. Until that thread has ended it alone makes this output's
// SDL audio calls; everything else here waits for it first. Nothing takes the mixer's sound before
// the output is open, so a voice started meanwhile is heard from its start.
class MixerOutput
{
public:
    // The pause between two callbacks of SDL's dummy driver, in whole milliseconds as it counts.
    static constexpr std::chrono::milliseconds kDummyCallbackPeriod{1024 * 1000 / Mixer::kSampleRate};

    // `dummyPeriod`: how long the output waits between two takes on the dummy driver (tests
    // make it long to show that closing does not wait it out).
    explicit MixerOutput(std::shared_ptr<Mixer> mixer,
                         std::chrono::milliseconds dummyPeriod = kDummyCallbackPeriod);
    ~MixerOutput();
    MixerOutput(const MixerOutput&) = delete;
    MixerOutput& operator=(const MixerOutput&) = delete;

    // Starts opening the default output device on a thread of its own and returns at once; a
    // second call changes nothing. When no device opens (a machine without a sound card), SDL's
    // dummy driver takes its place so that sound time still passes. On the dummy driver, which
    // plays nothing, a thread of this output takes the mixer's sound at the pace of the driver's
    // callbacks, and stops at once when closed: an SDL device would wait two callbacks' time for
    // a drain that nobody hears.
    void BeginOpen();
    // Waits until the opening has ended; true when sound time passes (a device or the dummy
    // driver's pace), false when nothing opened or BeginOpen was not called.
    bool WaitUntilOpen();
    // Whether an SDL audio device (not the dummy driver's pace) plays the mixer.
    bool PlaysOnDevice();

    // Starts closing the device on a thread of its own and returns: SDL lets the device drain
    // for two callbacks' time before it closes. Nothing is heard afterwards; the destructor
    // waits for the close to finish.
    void BeginClose();

private:
    bool Open();
    bool Start();
    bool OpenDevice();
    void RunSilent();
    void StopSilent();
    void Close();

    std::shared_ptr<Mixer> m_mixer;
    std::chrono::milliseconds m_dummyPeriod;
    std::thread m_opening;
    bool m_open = false; // written by the opening thread, read after it has been joined
    std::uint32_t m_device = 0;
    std::thread m_closing;
    std::thread m_silent; // takes the mixer's sound on the dummy driver
    std::mutex m_silentMutex;
    std::condition_variable m_silentWake;
    bool m_silentStop = false;
    bool m_driverHeld = false;
};

} // namespace HV50
