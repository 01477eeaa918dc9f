#pragma once

#include "compat/DSoundBuffer.h"
#include "core/base/TMutex.h"
#include "core/sound/TSoundFade.h"
#include "core/sound/TSoundSpooler.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class TSoundCallBack;
class TSoundDataSource;
class TSoundInstance;

// The output side of one sound instance: a streaming device buffer of 524288 bytes played as a
// ring of two halves. While one half plays, the sound thread refills the other from the spooler;
// the half after the sound's end stays silent, and the instance is done once playback enters it.
// Volume, pause and stop, with optional linear fades, are applied here. Without a device the
// instance has no buffer and runs on its clock alone, silent.
//
// Every operation runs under the instance's own recursive lock.
class TSoundInstanceData
{
public:
    static constexpr std::uint32_t kBufferBytes = 524288;
    static constexpr std::uint32_t kHalfBytes = kBufferBytes / 2;

    TSoundInstanceData(std::shared_ptr<TSoundDataSource> source, bool looping);
    // Stops and releases the buffer.
    ~TSoundInstanceData();

    TSoundInstanceData(const TSoundInstanceData&) = delete;
    TSoundInstanceData& operator=(const TSoundInstanceData&) = delete;

    // Starts playback (the next refill writes the first half and starts the buffer), optionally
    // from the start and fading in. A finished instance does not start again.
    void Play(bool rewind, float fadeInSeconds);
    void Rewind();
    // Stops at once, or fades out and then stops; done either way.
    void Stop(float fadeSeconds);
    // Pauses (at once or after a fade out) or resumes where it was.
    void SetPaused(bool pause, float fadeSeconds);
    // Sets the gain (1 full level, 0 silence) times the fade's factor on the buffer.
    void SetVolume(float gain);
    // Sound thread: writes the half that is not playing when it needs new data.
    void Refill();

    void SetOwner(const std::weak_ptr<TSoundInstance>& owner);
    // Stores the callback. When the sound has already handed its last bytes to the buffer, a
    // callback's end notice is queued at once; the caller holds the sound manager's lock.
    void SetCallBack(TSoundCallBack* callback);
    TSoundCallBack* GetCallBack() const;

    bool IsDone() const;

private:
    enum Half
    {
        NoHalf = 0,
        FirstHalf = 1,
        SecondHalf = 2,
    };

    void CreateBuffer(TSoundDataSource& source);
    void StopBuffer(int line);
    void StartBuffer(int line);
    // Fills the half from the spooler; false when the buffer could not be written.
    bool WriteHalf(Half half);

    mutable TMutex m_lock;
    TSoundSpooler m_spooler;
    IDirectSoundBuffer* m_buffer = nullptr;
    std::unique_ptr<TSoundFade> m_fade;
    float m_volume = 1.0f;
    Half m_lastFilledHalf = SecondHalf; // the half written most recently
    Half m_silentHalf = NoHalf;         // a half written after the sound had ended
    bool m_startPending = false;        // the next refill writes the first half and starts
    bool m_started = false;             // the buffer has played since the last start from scratch
    bool m_playing = false;             // the buffer is meant to run
    bool m_done = false;
    const bool m_looping;
    bool m_exhausted = false; // the spooler has delivered its last byte
};

} // namespace HV50
