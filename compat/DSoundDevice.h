#pragma once

#include "compat/DSoundBuffer.h"
#include "compat/DSoundTypes.h"
#include "compat/Mixer.h"
#include "compat/MixerOutput.h"

#include <cstdint>
#include <memory>

namespace HV50
{

// The sound device stand-in: a software mixer played through SDL audio at 44.1 kHz 16-bit
// stereo. Made by DirectSoundCreate8 and freed with Release; buffers it made stay usable
// after it is released (they are then no longer heard).
//
// The audio output opens only when asked to (BeginOpeningOutput), on a thread of its own: a
// program can show its first picture before SDL has found a driver. Buffers made and played
// before then are heard from where they were started once the output is open.
class DSoundDevice
{
public:
    // With true, devices created afterwards open no audio output: nothing advances their
    // sound time but calls of GetMixer().Mix. For tests.
    static void SetHandStepped(bool handStepped);

    // Accepted for any window and level; the mixer shares the output with nobody.
    DSResult SetCooperativeLevel(void* window, std::uint32_t level);
    // caps->dwSize must be sizeof(DSCAPS).
    DSResult GetCaps(DSCAPS* caps);
    // The primary buffer (flags DSBCAPS_PRIMARYBUFFER alone, no format, no size) or a secondary
    // buffer (flags from DSBCAPS_CTRLVOLUME, DSBCAPS_GLOBALFOCUS, DSBCAPS_GETCURRENTPOSITION2;
    // a format DSoundBuffer::IsSupportedFormat takes; a size of whole frames). Sources of more
    // than two channels are refused, not down-mixed. `outer` must be null.
    DSResult CreateSoundBuffer(const DSBUFFERDESC* description, DSoundBuffer** buffer, void* outer);

    // Starts opening the audio output and returns at once; a second call changes nothing.
    void BeginOpeningOutput();
    // Waits until the opening has ended; true when sound time passes (a device or the dummy
    // driver's pace). False on a hand-stepped device and before BeginOpeningOutput.
    bool WaitForOutput();

    // Starts closing the output ahead of Release, which then waits less (MixerOutput::BeginClose).
    void BeginClosingOutput();
    // Closes the output; returns the remaining reference count (always 0).
    std::uint32_t Release();

    Mixer& GetMixer() { return *m_mixer; }

private:
    friend DSResult DirectSoundCreate8(const void* deviceId, DSoundDevice** device, void* outer);

    DSoundDevice() = default;
    ~DSoundDevice() = default;
    DSoundDevice(const DSoundDevice&) = delete;
    DSoundDevice& operator=(const DSoundDevice&) = delete;

    std::shared_ptr<Mixer> m_mixer = std::make_shared<Mixer>();
    std::unique_ptr<MixerOutput> m_output;
};

using IDirectSound8 = DSoundDevice;

// Creates the device for the default output (deviceId null), which opens later
// (DSoundDevice::BeginOpeningOutput). Any other device id fails with DSERR_NODRIVER.
DSResult DirectSoundCreate8(const void* deviceId, DSoundDevice** device, void* outer);

} // namespace HV50
