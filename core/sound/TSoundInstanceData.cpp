/*
 * Plays one sound through a looping DirectSound buffer used as two halves: while the device plays
 * one, Refill has WriteHalf fill the other from the spooler. Play merely notes that a start is
 * pending; a following Refill starts the device. Fades advance in SetVolume, which also carries
 * out the stop or pause at their end, so it must be called repeatedly while a fade runs. Methods
 * holding m_lock call others that lock it again, so the lock has to be recursive.
 */
#include "core/sound/TSoundInstanceData.h"

#include "core/base/Log.h"
#include "core/base/TMutexLock.h"
#include "core/base/ReportDxError.h"
#include "core/sound/TSoundManagerData.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace HV50
{

namespace
{
// The description's size on the platform the engine was made for.
constexpr std::uint32_t kBufferDescriptionSize = 36;
// Volume control is needed by SetVolume, and the exact play position by Refill; global focus keeps
// the sound audible when another window is active.
constexpr std::uint32_t kBufferFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;

// Hundredths of a decibel: silence for a gain of exactly 0, else a linear map of the gain that
// puts 1 at full level and 0.5 at -2500. Limited to the device's range before the conversion,
// which would overflow for far-out gains.
std::int32_t DeviceVolume(float gain)
{
    if (gain == 0)
    {
        return DSBVOLUME_MIN;
    }
    const float volume = (gain - 1) * 5000;
    // Negated so that a NaN gain, for which the comparison is false, also ends as silence and
    // never reaches the integer conversion.
    if (!(volume > DSBVOLUME_MIN))
    {
        return DSBVOLUME_MIN;
    }
    return static_cast<std::int32_t>(std::min(volume, static_cast<float>(DSBVOLUME_MAX)));
}
} // namespace

// The source is copied into the spooler, not moved, because the body still tests and uses it.
TSoundInstanceData::TSoundInstanceData(std::shared_ptr<TSoundDataSource> source, bool looping)
    : m_spooler(source), m_looping(looping)
{
    if (!source)
    {
        Log("TSoundInstanceData: no sound data to play");
        return;
    }
    if (!TSoundManagerData::GetDirectSound())
    {
        Log("Warning: No DirectSound handle found. No sound device on system?");
        return;
    }
    CreateBuffer(*source);
}

TSoundInstanceData::~TSoundInstanceData()
{
    TMutexLock lock(m_lock);
    Stop(0);
    if (m_buffer)
    {
        m_buffer->Release();
    }
}

void TSoundInstanceData::CreateBuffer(TSoundDataSource& source)
{
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<std::uint16_t>(source.GetChannels());
    format.nSamplesPerSec = static_cast<std::uint32_t>(source.GetSampleRate());
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<std::uint16_t>(format.nChannels * 2);
    // For 44.1 kHz stereo the block is 4 bytes and the rate 176400 bytes per second.
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;

    DSBUFFERDESC description;
    description.dwSize = kBufferDescriptionSize;
    description.dwFlags = kBufferFlags;
    description.dwBufferBytes = kBufferBytes;
    description.lpwfxFormat = &format;
    const DSResult created =
        TSoundManagerData::GetDirectSound()->CreateSoundBuffer(&description, &m_buffer, nullptr);
    if (created < 0)
    {
        ReportDxError(created, "soundinstancedata", 128);
        // A null buffer turns the playing methods into no-ops, as they test it before touching the
        // device.
        m_buffer = nullptr;
    }
}

void TSoundInstanceData::Play(bool rewind, float fadeInSeconds)
{
    TMutexLock lock(m_lock);
    // A finished instance cannot be started again.
    if (m_done)
    {
        return;
    }
    m_fade.reset();
    if (fadeInSeconds > 0)
    {
        m_fade = std::make_unique<TSoundFade>(fadeInSeconds, 0.0f, 1.0f, false, false);
    }
    // Applies the new fade's starting gain before the device starts, so a fade-in does not begin
    // at full level.
    SetVolume(m_volume);
    if (rewind)
    {
        if (m_buffer)
        {
            StopBuffer(252);
            m_playing = false;
            m_started = false;
        }
        Rewind();
    }
    if (m_buffer && !m_playing)
    {
        // The device waits for Refill; m_playing must already be true, or Refill would return
        // early.
        m_startPending = true;
        m_playing = true;
    }
}

void TSoundInstanceData::Rewind()
{
    TMutexLock lock(m_lock);
    m_exhausted = !m_spooler.Rewind();
}

void TSoundInstanceData::Stop(float fadeSeconds)
{
    TMutexLock lock(m_lock);
    m_fade.reset();
    // With nothing audible there is nothing to fade, so a paused sound is done at once even when a
    // fade was asked for.
    if (!m_buffer || !m_playing)
    {
        m_done = true;
        return;
    }
    if (fadeSeconds > 0)
    {
        // m_done stays false until SetVolume finds this fade ended and calls Stop(0).
        m_fade = std::make_unique<TSoundFade>(fadeSeconds, 1.0f, 0.0f, true, false);
        return;
    }
    StopBuffer(434);
    m_playing = false;
    m_done = true;
}

void TSoundInstanceData::SetPaused(bool pause, float fadeSeconds)
{
    TMutexLock lock(m_lock);
    m_fade.reset();
    if (!pause)
    {
        if (!m_buffer || m_done)
        {
            return;
        }
        // A buffer that never started holds no sound yet: the next refill writes the first half
        // and starts it, so the sound begins at its beginning.
        if (m_started)
        {
            // The device kept its position when it was stopped, so the sound resumes where it
            // paused.
            StartBuffer(552);
        }
        else
        {
            m_startPending = true;
        }
        m_playing = true;
        return;
    }
    if (fadeSeconds > 0)
    {
        m_fade = std::make_unique<TSoundFade>(fadeSeconds, 1.0f, 0.0f, false, true);
        return;
    }
    if (m_buffer && m_playing)
    {
        StopBuffer(545);
        m_playing = false;
    }
}

void TSoundInstanceData::SetVolume(float gain)
{
    TMutexLock lock(m_lock);
    m_volume = gain;
    float factor = 1.0f;
    if (m_fade)
    {
        bool running = true;
        factor = m_fade->GetFactor(running);
        if (!running)
        {
            // Taken out of m_fade first, because Stop and SetPaused reset that member while the
            // fade is still being asked what to do.
            const std::unique_ptr<TSoundFade> ended = std::move(m_fade);
            if (ended->StopsAtEnd())
            {
                Stop(0);
            }
            else if (ended->PausesAtEnd())
            {
                SetPaused(true, 0);
            }
        }
    }
    if (m_buffer)
    {
        const DSResult set = m_buffer->SetVolume(DeviceVolume(m_volume * factor));
        if (set < 0)
        {
            ReportDxError(set, "soundinstancedata", 487);
        }
    }
}

void TSoundInstanceData::Refill()
{
    TMutexLock lock(m_lock);
    if (!m_buffer || !m_playing)
    {
        return;
    }
    std::uint32_t playCursor = 0;
    std::uint32_t writeCursor = 0;
    const DSResult position = m_buffer->GetCurrentPosition(&playCursor, &writeCursor);
    if (position < 0)
    {
        ReportDxError(position, "soundinstancedata", 307);
        return;
    }

    Half half = FirstHalf; // a start writes the first half
    if (!m_startPending)
    {
        // A write cursor in the first half frees the second for writing. With the write cursor in
        // the second half, the first is free once the play cursor has left it too.
        if (writeCursor < kHalfBytes)
        {
            half = SecondHalf;
        }
        else if (playCursor <= kHalfBytes)
        {
            return; // the cursors straddle the middle
        }
    }

    // This half is already filled; the next write waits until playback has crossed into the other
    // one.
    if (half == m_lastFilledHalf)
    {
        if (m_startPending)
        {
            StartBuffer(348);
        }
        return;
    }
    // For example, the last sound lies in the first half and the second was filled with pure
    // silence. When playback enters the second, the half to write becomes the first, and the
    // instance ends.
    if (m_exhausted && m_silentHalf != NoHalf && half != m_silentHalf)
    {
        // The half to write is the one playback has just left for the silent half: everything
        // real has been heard.
        m_done = true;
        StopBuffer(360);
        m_playing = false;
        return;
    }
    if (!WriteHalf(half))
    {
        return;
    }
    if (m_startPending)
    {
        StartBuffer(410);
    }
}

// Needs m_lock held and a buffer present. False means the device memory could not be locked and
// nothing was written to it.
bool TSoundInstanceData::WriteHalf(Half half)
{
    // Only the sound thread refills in the running engine; one scratch half per thread keeps
    // hand-driven refills safe too.
    thread_local std::vector<std::uint8_t> scratch(kHalfBytes);

    m_lastFilledHalf = half;
    const TSoundSpooler::TFillResult fill = m_spooler.Fill(kHalfBytes, scratch.data(), m_looping);
    m_exhausted = !fill.more;
    // Nothing but padding went into this half; Refill uses it to tell when the last real sound has
    // been played.
    if (fill.written == 0)
    {
        m_silentHalf = half;
    }

    void* part1 = nullptr;
    void* part2 = nullptr;
    std::uint32_t bytes1 = 0;
    std::uint32_t bytes2 = 0;
    const std::uint32_t offset = half == FirstHalf ? 0 : kHalfBytes;
    // DirectSound may return the range in two parts if it wraps around the buffer's end; otherwise
    // part2 is null.
    const DSResult locked = m_buffer->Lock(offset, kHalfBytes, &part1, &bytes1, &part2, &bytes2, 0);
    if (locked < 0)
    {
        ReportDxError(locked, "soundinstancedata", 389);
        return false;
    }
    // The spooler has padded the scratch half with silence after the sound.
    std::memcpy(part1, scratch.data(), bytes1);
    if (part2)
    {
        std::memcpy(part2, scratch.data() + bytes1, bytes2);
    }
    const DSResult unlocked = m_buffer->Unlock(part1, bytes1, part2, bytes2);
    if (unlocked < 0)
    {
        ReportDxError(unlocked, "soundinstancedata", 402);
    }
    return true;
}

void TSoundInstanceData::StartBuffer(int line)
{
    m_startPending = false;
    // The device loops over the buffer even for a sound that plays once; m_looping concerns the
    // spooler alone.
    const DSResult played = m_buffer->Play(0, 0, DSBPLAY_LOOPING);
    if (played < 0)
    {
        ReportDxError(played, "soundinstancedata", line);
        return;
    }
    // Set only after a successful start, since SetPaused relies on it to choose between resuming
    // and a fresh start.
    m_started = true;
}

void TSoundInstanceData::StopBuffer(int line)
{
    const DSResult stopped = m_buffer->Stop();
    if (stopped < 0)
    {
        ReportDxError(stopped, "soundinstancedata", line);
    }
}

void TSoundInstanceData::SetOwner(const std::weak_ptr<TSoundInstance>& owner)
{
    TMutexLock lock(m_lock);
    m_spooler.SetOwner(owner);
}

void TSoundInstanceData::SetCallBack(TSoundCallBack* callback)
{
    TMutexLock lock(m_lock);
    m_spooler.SetCallBack(callback);
    if (callback && m_exhausted)
    {
        m_spooler.QueueEndNotice();
    }
}

TSoundCallBack* TSoundInstanceData::GetCallBack() const
{
    TMutexLock lock(m_lock);
    return m_spooler.GetCallBack();
}

bool TSoundInstanceData::IsDone() const
{
    TMutexLock lock(m_lock);
    return m_done;
}

} // namespace HV50
