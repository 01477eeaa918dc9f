#pragma once

#include "compat/Mixer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace HV50
{

struct MixerOutputOptions
{
    // The pause between two callbacks of SDL's dummy driver, in whole milliseconds as it counts.
    static constexpr std::chrono::milliseconds kDummyCallbackPeriod{1024 * 1000 / Mixer::kSampleRate};
    // How long closing waits for an opening still under way: long enough for SDL to try its
    // drivers in turn, short enough that a sound server that never answers holds up no quit.
    static constexpr std::chrono::milliseconds kOpeningWait{1000};

    // How long the output waits between two takes on the dummy driver (tests make it long to
    // show that closing does not wait it out).
    std::chrono::milliseconds dummyPeriod = kDummyCallbackPeriod;
    std::chrono::milliseconds openingWait = kOpeningWait;
    // Run by the opening thread before it opens anything (tests hold it there, as a device that
    // never answers would).
    std::function<void()> beforeOpening;
    // Run by the opening thread when it starts the audio driver for the process, right before SDL
    // does (tests hold it there, as a sound server that never answers would).
    std::function<void()> startingDriver;
};

// Feeds a mixer to an SDL audio device at 44.1 kHz 16-bit stereo.
//
// Finding a driver can take a few hundred milliseconds (SDL tries its drivers in turn), so the
// output opens on a thread of its own. Until that thread has ended it alone makes this output's
// SDL audio calls; everything else here waits for it first. Nothing takes the mixer's sound before
// the output is open, so a voice started meanwhile is heard from its start. Outputs share the
// process's audio driver: one that opens while another starts or ends the driver waits for that
// no longer than its opening wait, and opens nothing when it has to give up.
class MixerOutput
{
public:
    explicit MixerOutput(std::shared_ptr<Mixer> mixer, MixerOutputOptions options = {});
    // Closes the output (see BeginClose), waiting for an opening still under way no longer than
    // the options say: past that the opening thread is left to end by itself, and it then closes
    // whatever it opened.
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
    // waits for the close to finish. An opening still under way is left to the destructor.
    void BeginClose();

private:
    class Output;

    bool OpeningEnded(std::chrono::milliseconds wait, bool leaveBehind);

    std::shared_ptr<Output> m_output; // shared with the opening thread
    std::chrono::milliseconds m_openingWait;
    std::function<void()> m_beforeOpening;
    bool m_openingBegun = false;
    std::thread m_opening;
    std::thread m_closing;
};

} // namespace HV50
