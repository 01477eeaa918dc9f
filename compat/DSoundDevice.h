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

// Creates the device on the default output (deviceId null). Without any audio output, even
// SDL's dummy driver, it fails with DSERR_NODRIVER.
DSResult DirectSoundCreate8(const void* deviceId, DSoundDevice** device, void* outer);

} // namespace HV50
