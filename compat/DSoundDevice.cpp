/*
 * The device owns a mixer and, unless hand stepping was chosen, an output that plays it.
 * DirectSoundCreate8 makes the device without opening the output; opening is begun and awaited
 * through separate calls. CreateSoundBuffer validates the request, adds a voice to the mixer and
 * wraps it in a buffer that shares the mixer.
 */
#include "compat/DSoundDevice.h"

#include <atomic>

namespace HV50
{

namespace
{
std::atomic<bool> g_handStepped{false};

constexpr std::uint32_t kSecondaryFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
constexpr std::uint32_t kMaxBufferBytes = 0x0FFFFFFF;
} // namespace

// Read once, when a device is created, so it must be set beforehand; existing devices keep what
// they have.
void DSoundDevice::SetHandStepped(bool handStepped)
{
    g_handStepped = handStepped;
}

DSResult DirectSoundCreate8(const void* deviceId, DSoundDevice** device, void* outer)
{
    if (device == nullptr)
    {
        return DSERR_INVALIDPARAM;
    }
    *device = nullptr;
    if (outer != nullptr)
    {
        return DSERR_NOAGGREGATION;
    }
    // Only the default device, given as null, is offered.
    if (deviceId != nullptr)
    {
        return DSERR_NODRIVER;
    }
    auto* created = new DSoundDevice();
    // Without an output, the begin calls do nothing and WaitForOutput returns false.
    if (!g_handStepped)
        created->m_output = std::make_unique<MixerOutput>(created->m_mixer);
    *device = created;
    return DS_OK;
}

void DSoundDevice::BeginOpeningOutput()
{
    if (m_output)
        m_output->BeginOpen();
}

bool DSoundDevice::WaitForOutput()
{
    return m_output && m_output->WaitUntilOpen();
}

void DSoundDevice::BeginClosingOutput()
{
    if (m_output)
    {
        m_output->BeginClose();
    }
}

std::uint32_t DSoundDevice::Release()
{
    delete this;
    return 0;
}

DSResult DSoundDevice::SetCooperativeLevel(void* window, std::uint32_t level)
{
    return DS_OK;
}

DSResult DSoundDevice::GetCaps(DSCAPS* caps)
{
    // The caller must fill in dwSize first; it is restored after the record is cleared below.
    if (caps == nullptr || caps->dwSize != sizeof(DSCAPS))
    {
        return DSERR_INVALIDPARAM;
    }
    *caps = DSCAPS{};
    caps->dwSize = sizeof(DSCAPS);
    caps->dwMinSecondarySampleRate = DSoundBuffer::kMinSampleRate;
    caps->dwMaxSecondarySampleRate = DSoundBuffer::kMaxSampleRate;
    caps->dwPrimaryBuffers = 1;
    return DS_OK;
}

DSResult DSoundDevice::CreateSoundBuffer(const DSBUFFERDESC* description, DSoundBuffer** buffer, void* outer)
{
    if (buffer == nullptr)
    {
        return DSERR_INVALIDPARAM;
    }
    *buffer = nullptr;
    if (outer != nullptr)
    {
        return DSERR_NOAGGREGATION;
    }
    if (description == nullptr)
    {
        return DSERR_INVALIDPARAM;
    }
    if (description->dwFlags & DSBCAPS_PRIMARYBUFFER)
    {
        // The primary flag must stand alone, with no size or format, since the format is given
        // later through SetFormat.
        if (description->dwFlags != DSBCAPS_PRIMARYBUFFER)
        {
            return DSERR_CONTROLUNAVAIL;
        }
        if (description->dwBufferBytes != 0 || description->lpwfxFormat != nullptr)
        {
            return DSERR_INVALIDPARAM;
        }
        *buffer = new DSoundBuffer();
        return DS_OK;
    }
    // Any flag outside the supported set is refused rather than ignored.
    if (description->dwFlags & ~kSecondaryFlags)
    {
        return DSERR_CONTROLUNAVAIL;
    }
    const WAVEFORMATEX* format = description->lpwfxFormat;
    if (format == nullptr)
    {
        return DSERR_INVALIDPARAM;
    }
    if (!DSoundBuffer::IsSupportedFormat(*format))
    {
        return DSERR_BADFORMAT;
    }
    const std::uint32_t bytes = description->dwBufferBytes;
    // The ring must hold whole sample frames: 16-bit stereo has 4-byte blocks, so 1002 bytes fail
    // and 1004 pass. The format check above ensures the divisor is not zero.
    if (bytes == 0 || bytes > kMaxBufferBytes || bytes % format->nBlockAlign != 0)
    {
        return DSERR_INVALIDPARAM;
    }
    auto voice = std::make_shared<MixerVoice>(format->nChannels, static_cast<int>(format->nSamplesPerSec), bytes,
                                              Mixer::kSampleRate);
    // Added before the buffer is made, because the buffer's constructor expects a voice already in
    // the mixer and its destructor removes it.
    m_mixer->AddVoice(voice);
    *buffer = new DSoundBuffer(m_mixer, std::move(voice), (description->dwFlags & DSBCAPS_CTRLVOLUME) != 0);
    return DS_OK;
}

} // namespace HV50
