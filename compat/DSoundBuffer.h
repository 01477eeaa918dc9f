#pragma once

#include "compat/DSoundTypes.h"
#include "compat/Mixer.h"
#include "compat/MixerVoice.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace HV50
{

// A sound buffer of the device stand-in, made by DSoundDevice::CreateSoundBuffer and freed
// with Release.
//
// A secondary buffer is one mixer voice: a looping ring in its own PCM format, written through
// Lock and Unlock, with a play cursor, play and stop (stop keeps the cursor) and a volume. The
// write cursor is reported equal to the play cursor: any lead would let a half-buffer refill
// rule overwrite the tail of the half still playing at the ring's wrap.
//
// The primary buffer only takes the output format.
class DSoundBuffer
{
public:
    // The primary buffer.
    DSoundBuffer() = default;
    // A secondary buffer playing `voice`, which is already added to `mixer`.
    DSoundBuffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<MixerVoice> voice, bool volumeControl);
    DSoundBuffer(const DSoundBuffer&) = delete;
    DSoundBuffer& operator=(const DSoundBuffer&) = delete;

    static constexpr std::uint32_t kMinSampleRate = 100;
    static constexpr std::uint32_t kMaxSampleRate = 200000;

    // 16-bit PCM, 1 or 2 channels, kMinSampleRate to kMaxSampleRate, consistent block size and
    // byte rate.
    static bool IsSupportedFormat(const WAVEFORMATEX& format);

    // Primary buffer only: accepts the output format (PCM, 2 channels, 44100 Hz, 16 bits).
    DSResult SetFormat(const WAVEFORMATEX* format);

    // Starts from the current cursor. Buffers play only as looping rings: flags must be
    // DSBPLAY_LOOPING, reserved and priority 0.
    DSResult Play(std::uint32_t reserved, std::uint32_t priority, std::uint32_t flags);
    DSResult Stop();
    // Either pointer may be null; both cursors are the byte offset being played.
    DSResult GetCurrentPosition(std::uint32_t* playCursor, std::uint32_t* writeCursor);
    // DSBSTATUS_PLAYING | DSBSTATUS_LOOPING while playing, else 0.
    DSResult GetStatus(std::uint32_t* status);
    // Hundredths of a decibel, clamped to DSBVOLUME_MIN..DSBVOLUME_MAX; needs DSBCAPS_CTRLVOLUME.
    DSResult SetVolume(std::int32_t volume);

    // Hands out `bytes` bytes from `offset` as one or, where the region wraps past the end, two
    // parts holding the ring's current contents. Only one lock at a time; flags must be 0.
    DSResult Lock(std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* bytes1, void** part2,
                 std::uint32_t* bytes2, std::uint32_t flags);
    // Stores the first bytes1 and bytes2 bytes of the parts Lock handed out into the ring.
    DSResult Unlock(void* part1, std::uint32_t bytes1, void* part2, std::uint32_t bytes2);

    // Frees the buffer; returns the remaining reference count (always 0).
    std::uint32_t Release();

private:
    ~DSoundBuffer();

    std::shared_ptr<Mixer> m_mixer;
    std::shared_ptr<MixerVoice> m_voice; // null for the primary buffer
    bool m_volumeControl = false;

    // Guards the lock state. The caller writes the parts between Lock and Unlock, so they
    // are a copy of the region, never the ring the audio callback is reading.
    std::mutex m_mutex;
    bool m_locked = false;
    std::uint32_t m_lockOffset = 0;
    std::uint32_t m_lockBytes1 = 0;
    std::vector<std::uint8_t> m_lockCopy;
};

using IDirectSoundBuffer = DSoundBuffer;

} // namespace HV50
