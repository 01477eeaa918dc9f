#pragma once

#include "core/sound/TSoundDataSource.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class TSoundCallBack;
class TSoundInstance;

// Pulls an instance's PCM from its data source: restarts it for looping sounds, pads with
// silence after the end, and announces the end of a non-looping sound to the sound manager.
class TSoundSpooler
{
public:
    struct TFillResult
    {
        std::uint32_t written; // bytes of sound at the start of the buffer; the rest is silence
        bool more;             // false once the sound has delivered its last byte
    };

    explicit TSoundSpooler(std::shared_ptr<TSoundDataSource> source);

    // Fills count bytes. A looping sound starts again at its end as often as the count needs,
    // and ends when a whole pass of its source gives nothing (no data, or a failing decode).
    // A short read ends the sound.
    TFillResult Fill(std::uint32_t count, std::uint8_t* buffer, bool looping);

    // Back to the start; false when there is nothing to play.
    bool Rewind();

    // Queues the end notice of the owner instance for the callback with the sound manager: due
    // once the instance's clock reaches the sound's length (0 when its sound asset is gone).
    // Nothing is queued without a callback, an owner or a manager.
    void QueueEndNotice() const;

    void SetCallBack(TSoundCallBack* callback) { m_callBack = callback; }
    TSoundCallBack* GetCallBack() const { return m_callBack; }
    void SetOwner(const std::weak_ptr<TSoundInstance>& owner) { m_owner = owner; }

private:
    std::shared_ptr<TSoundDataSource> m_source; // dropped once a non-looping sound has ended
    double m_duration;                          // seconds, kept after the source is dropped
    std::uint32_t m_position = 0;               // next byte to read
    TSoundCallBack* m_callBack = nullptr;
    std::weak_ptr<TSoundInstance> m_owner;
};

} // namespace HV50
