/*
 * A sound buffer is a thin front for a mixer voice, and a null voice is what marks the primary
 * buffer: playback and locking calls then fail with DSERR_INVALIDCALL, while SetFormat works only
 * there. Sound data reaches the ring in two steps: Lock copies a region out, the caller edits the
 * copy, and Unlock writes it back. The mutex covers that lock state, not the playback controls.
 */
#include "compat/DSoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace HV50
{

DSoundBuffer::DSoundBuffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<MixerVoice> voice, bool volumeControl)
    : m_mixer(std::move(mixer)), m_voice(std::move(voice)), m_volumeControl(volumeControl)
{
}

DSoundBuffer::~DSoundBuffer()
{
    // The primary buffer has neither voice nor mixer. For the others the mixer holds the voice
    // too, so it must be told to drop it.
    if (m_voice)
    {
        m_mixer->RemoveVoice(m_voice.get());
    }
}

std::uint32_t DSoundBuffer::Release()
{
    delete this;
    return 0;
}

bool DSoundBuffer::IsSupportedFormat(const WAVEFORMATEX& format)
{
    return format.wFormatTag == WAVE_FORMAT_PCM && format.wBitsPerSample == 16 &&
           (format.nChannels == 1 || format.nChannels == 2) && format.nSamplesPerSec >= kMinSampleRate &&
           format.nSamplesPerSec <= kMaxSampleRate && format.nBlockAlign == format.nChannels * 2 &&
           format.nAvgBytesPerSec == format.nBlockAlign * format.nSamplesPerSec;
}

DSResult DSoundBuffer::SetFormat(const WAVEFORMATEX* format)
{
    if (m_voice)
    {
        return DSERR_INVALIDCALL;
    }
    if (format == nullptr)
    {
        return DSERR_INVALIDPARAM;
    }
    // The format is only checked against the mixer's fixed output, never stored, so accepting it
    // changes nothing.
    const bool isOutputFormat = IsSupportedFormat(*format) && format->nChannels == Mixer::kChannels &&
                                format->nSamplesPerSec == static_cast<std::uint32_t>(Mixer::kSampleRate);
    return isOutputFormat ? DS_OK : DSERR_BADFORMAT;
}

DSResult DSoundBuffer::Play(std::uint32_t reserved, std::uint32_t priority, std::uint32_t flags)
{
    if (!m_voice)
    {
        return DSERR_INVALIDCALL;
    }
    if (reserved != 0 || priority != 0 || flags != DSBPLAY_LOOPING)
    {
        return DSERR_INVALIDPARAM;
    }
    m_voice->SetPlaying(true);
    return DS_OK;
}

DSResult DSoundBuffer::Stop()
{
    if (!m_voice)
    {
        return DSERR_INVALIDCALL;
    }
    // Stopping leaves the cursor alone, so the next Play resumes from there.
    m_voice->SetPlaying(false);
    return DS_OK;
}

DSResult DSoundBuffer::GetCurrentPosition(std::uint32_t* playCursor, std::uint32_t* writeCursor)
{
    if (!m_voice)
    {
        return DSERR_INVALIDCALL;
    }
    const std::uint32_t cursor = m_voice->GetPlayCursor();
    if (playCursor != nullptr)
    {
        *playCursor = cursor;
    }
    if (writeCursor != nullptr)
    {
        *writeCursor = cursor;
    }
    return DS_OK;
}

DSResult DSoundBuffer::GetStatus(std::uint32_t* status)
{
    if (!m_voice)
    {
        return DSERR_INVALIDCALL;
    }
    if (status == nullptr)
    {
        return DSERR_INVALIDPARAM;
    }
    *status = m_voice->IsPlaying() ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
    return DS_OK;
}

DSResult DSoundBuffer::SetVolume(std::int32_t volume)
{
    // Also turns away the primary buffer, whose flag is false, before the voice is used below.
    if (!m_volumeControl)
    {
        return DSERR_CONTROLUNAVAIL;
    }
    // A volume of -600 gives 10^-0.3, about half the amplitude; 0 leaves it unchanged.
    const std::int32_t clamped = std::clamp(volume, DSBVOLUME_MIN, DSBVOLUME_MAX);
    // Hundredths of a decibel of amplitude: gain = 10^(volume / 2000); the minimum is silence.
    const float gain = clamped == DSBVOLUME_MIN ? 0.0f : std::pow(10.0f, static_cast<float>(clamped) / 2000.0f);
    m_voice->SetGain(gain);
    return DS_OK;
}

DSResult DSoundBuffer::Lock(std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* bytes1,
                           void** part2, std::uint32_t* bytes2, std::uint32_t flags)
{
    if (!m_voice)
    {
        return DSERR_INVALIDCALL;
    }
    const std::uint32_t size = m_voice->GetBytes();
    if (part1 == nullptr || bytes1 == nullptr || flags != 0 || offset >= size || bytes == 0 || bytes > size)
    {
        return DSERR_INVALIDPARAM;
    }
    // In a ring of 1000 bytes, 300 bytes from offset 900 split into 100 at the end and 200 from
    // the start.
    const std::uint32_t first = std::min(bytes, size - offset);
    const std::uint32_t second = bytes - first;
    // A wrapping region needs somewhere to report its second part; one that does not wrap may pass
    // null for both.
    if (second > 0 && (part2 == nullptr || bytes2 == nullptr))
    {
        return DSERR_INVALIDPARAM;
    }
    std::lock_guard lock(m_mutex);
    if (m_locked)
    {
        return DSERR_INVALIDCALL;
    }
    // Resizing may move the storage, which is harmless only because no lock is outstanding. Both
    // parts sit back to back in this one block.
    m_lockCopy.resize(bytes);
    // The copy starts with the ring's contents, so bytes the caller leaves untouched are written
    // back as they were read.
    m_voice->Read(offset, m_lockCopy.data(), first);
    m_voice->Read(0, m_lockCopy.data() + first, second);
    m_locked = true;
    m_lockOffset = offset;
    m_lockBytes1 = first;
    *part1 = m_lockCopy.data();
    *bytes1 = first;
    if (part2 != nullptr)
    {
        *part2 = second > 0 ? m_lockCopy.data() + first : nullptr;
    }
    if (bytes2 != nullptr)
    {
        *bytes2 = second;
    }
    return DS_OK;
}

DSResult DSoundBuffer::Unlock(void* part1, std::uint32_t bytes1, void* part2, std::uint32_t bytes2)
{
    if (!m_voice)
    {
        return DSERR_INVALIDCALL;
    }
    std::lock_guard lock(m_mutex);
    if (!m_locked)
    {
        return DSERR_INVALIDCALL;
    }
    // The second part's size is not stored but follows from the whole copy less the first part.
    const std::uint32_t second = static_cast<std::uint32_t>(m_lockCopy.size()) - m_lockBytes1;
    void* expectedPart2 = second > 0 ? m_lockCopy.data() + m_lockBytes1 : nullptr;
    const bool part2Matches = bytes2 == 0 || part2 == expectedPart2;
    // The pointers must be those Lock gave out, though fewer bytes may be committed. A mismatch
    // leaves the buffer locked, so the caller can try again.
    if (part1 != m_lockCopy.data() || bytes1 > m_lockBytes1 || !part2Matches || bytes2 > second)
    {
        return DSERR_INVALIDPARAM;
    }
    m_voice->Write(m_lockOffset, m_lockCopy.data(), bytes1);
    // The second part goes to the ring's start, as it exists only when the region wrapped.
    m_voice->Write(0, m_lockCopy.data() + m_lockBytes1, bytes2);
    m_locked = false;
    return DS_OK;
}

} // namespace HV50
