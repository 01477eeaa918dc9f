/*
 * Opens the sound device with its primary buffer and publishes the device through an atomic
 * pointer, which GetDirectSound reads. If the device fails, both pointers stay null; if only the
 * primary buffer fails, the device remains published.
 */
#include "core/sound/TSoundManagerData.h"

#include "core/base/ReportDxError.h"

#include <atomic>

namespace HV50
{

namespace
{
std::atomic<IDirectSound8*> gDevice{nullptr};

// The description's size on the platform the engine was made for.
constexpr std::uint32_t kBufferDescriptionSize = 36;

WAVEFORMATEX OutputFormat()
{
    // One frame is 2 channels of 2 bytes, so 4 bytes, and 44100 frames a second make 176400 bytes.
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 176400;
    return format;
}
} // namespace

TSoundManagerData::TSoundManagerData()
{
    const DSResult created = DirectSoundCreate8(nullptr, &m_device, nullptr);
    if (created < 0)
    {
        ReportDxError(created, "soundmanagerdata", 40);
        m_device = nullptr;
        return;
    }
    gDevice.store(m_device);

    DSBUFFERDESC description;
    description.dwSize = kBufferDescriptionSize;
    description.dwFlags = DSBCAPS_PRIMARYBUFFER;
    const DSResult primary = m_device->CreateSoundBuffer(&description, &m_primary, nullptr);
    if (primary < 0)
    {
        ReportDxError(primary, "soundmanagerdata", 63);
        m_primary = nullptr;
        return;
    }
    const WAVEFORMATEX format = OutputFormat();
    m_primary->SetFormat(&format);
}

TSoundManagerData::~TSoundManagerData()
{
    if (m_primary)
    {
        m_primary->Release();
    }
    if (m_device)
    {
        // Withdrawn before the release, so that GetDirectSound no longer returns the device when
        // its reference is given up.
        gDevice.store(nullptr);
        m_device->Release();
    }
}

IDirectSound8* TSoundManagerData::GetDirectSound()
{
    return gDevice.load();
}

} // namespace HV50
