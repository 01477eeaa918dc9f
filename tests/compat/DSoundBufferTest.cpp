/*
 * Checks what buffer creation refuses, how Lock and Unlock carry sample bytes in and out, and
 * which calls a primary and a secondary buffer accept. The buffers come from a device stepped by
 * hand, and no test here mixes, so play cursors stand still and results do not depend on timing.
 * Data follows one path: Lock hands out one or two parts of the ring, the caller reads or fills
 * them, and Unlock stores as many bytes as it is told were written.
 */
#include "compat/DSoundBuffer.h"
#include "compat/DSoundDevice.h"
#include "tests/compat/MixerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

// Inside the helpers' namespace, so that they need no using-directive, which would reach the
// next files of a unity batch.
namespace HV50::MixerTestSupport
{
namespace
{

// Locks the range, joins its two parts and unlocks with zero bytes written, so the buffer's
// contents stay as they were. The offset is in bytes but the count is in 16-bit samples, hence
// count * 2. A range that runs past the end comes back in playing order.
std::vector<std::int16_t> ReadSamples(DSoundBuffer& buffer, std::uint32_t offset, std::uint32_t count)
{
    void* part1 = nullptr;
    void* part2 = nullptr;
    std::uint32_t bytes1 = 0;
    std::uint32_t bytes2 = 0;
    EXPECT_EQ(buffer.Lock(offset, count * 2, &part1, &bytes1, &part2, &bytes2, 0), DS_OK);
    std::vector<std::int16_t> samples(count);
    auto* target = reinterpret_cast<std::uint8_t*>(samples.data());
    std::copy_n(static_cast<std::uint8_t*>(part1), bytes1, target);
    // A range that does not wrap lies wholly in the first part.
    if (bytes2 > 0)
    {
        std::copy_n(static_cast<std::uint8_t*>(part2), bytes2, target + bytes1);
    }
    EXPECT_EQ(buffer.Unlock(part1, 0, part2, 0), DS_OK);
    return samples;
}

TEST(DSoundBufferTest, CreationRefusesWhatTheMixerCannotPlay)
{
    struct Case
    {
        const char* name;
        // The description points at the same format object, so a change to either argument reaches
        // CreateSoundBuffer.
        std::function<void(DSBUFFERDESC&, WAVEFORMATEX&)> change;
        DSResult result;
    };
    // The starting point is 16-bit stereo at 44100 Hz. Its block size must be 2 * 2 = 4 and its
    // byte rate 44100 * 4 = 176400, so 2 and 44100 are refused. 524286 bytes are not a multiple of
    // 4 and would end halfway through a frame.
    const Case cases[] = {
        {"three channels", [](auto&, auto& f) { f = PcmFormat(3, 44100); }, DSERR_BADFORMAT},
        {"8-bit samples", [](auto&, auto& f) { f.wBitsPerSample = 8; }, DSERR_BADFORMAT},
        {"not PCM", [](auto&, auto& f) { f.wFormatTag = 3; }, DSERR_BADFORMAT},
        {"rate too low", [](auto&, auto& f) { f = PcmFormat(2, 50); }, DSERR_BADFORMAT},
        {"block size", [](auto&, auto& f) { f.nBlockAlign = 2; }, DSERR_BADFORMAT},
        {"byte rate", [](auto&, auto& f) { f.nAvgBytesPerSec = 44100; }, DSERR_BADFORMAT},
        {"no format", [](auto& d, auto&) { d.lpwfxFormat = nullptr; }, DSERR_INVALIDPARAM},
        {"no bytes", [](auto& d, auto&) { d.dwBufferBytes = 0; }, DSERR_INVALIDPARAM},
        {"part of a frame", [](auto& d, auto&) { d.dwBufferBytes = 524286; }, DSERR_INVALIDPARAM},
        {"pan control", [](auto& d, auto&) { d.dwFlags |= 0x40; }, DSERR_CONTROLUNAVAIL},
        {"notifications", [](auto& d, auto&) { d.dwFlags |= 0x100; }, DSERR_CONTROLUNAVAIL},
        {"primary with format", [](auto& d, auto&) { d.dwFlags = DSBCAPS_PRIMARYBUFFER; }, DSERR_INVALIDPARAM},
        {"primary with volume",
         [](auto& d, auto&) {
             // Emptied first, since a primary buffer with a format is refused with
             // DSERR_INVALIDPARAM, as in the case above, which could hide the refusal of the
             // volume flag.
             d = DSBUFFERDESC{};
             d.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
         },
         DSERR_CONTROLUNAVAIL},
    };
    // One device serves all the cases, so a refusal must leave it fit for the next call.
    DevicePtr device = CreateHandSteppedDevice();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WAVEFORMATEX format = PcmFormat(2, 44100);
        DSBUFFERDESC description;
        description.dwFlags = DSBCAPS_CTRLVOLUME;
        description.dwBufferBytes = kStreamBytes;
        description.lpwfxFormat = &format;
        // Applied after the fields are filled, or the valid values would overwrite the change.
        c.change(description, format);
        // A stale non-null value that a refusal must clear; never dereferenced.
        auto* buffer = reinterpret_cast<DSoundBuffer*>(&format);
        EXPECT_EQ(device->CreateSoundBuffer(&description, &buffer, nullptr), c.result);
        EXPECT_EQ(buffer, nullptr);
    }
}

TEST(DSoundBufferTest, DeviceCreationAndCapabilities)
{
    DSoundDevice* device = nullptr;
    // Only the address matters: as the last argument it asks for aggregation, as the first it
    // names a driver. Both are refused.
    int outer = 0;
    EXPECT_EQ(DirectSoundCreate8(nullptr, &device, &outer), DSERR_NOAGGREGATION);
    EXPECT_EQ(DirectSoundCreate8(&outer, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);

    DevicePtr created = CreateHandSteppedDevice();
    EXPECT_EQ(created->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    DSCAPS caps;
    EXPECT_EQ(created->GetCaps(&caps), DSERR_INVALIDPARAM); // size not set
    // DirectSound has the caller state the structure's size, which tells the callee which layout
    // it may fill.
    caps.dwSize = sizeof(DSCAPS);
    ASSERT_EQ(created->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwMinSecondarySampleRate, DSoundBuffer::kMinSampleRate);
    EXPECT_EQ(caps.dwMaxSecondarySampleRate, DSoundBuffer::kMaxSampleRate);
}

TEST(DSoundBufferTest, PrimaryBufferTakesOnlyTheOutputFormat)
{
    DevicePtr device = CreateHandSteppedDevice();
    DSBUFFERDESC description;
    description.dwSize = 36;
    description.dwFlags = DSBCAPS_PRIMARYBUFFER;
    DSoundBuffer* created = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&description, &created, nullptr), DS_OK);
    BufferPtr primary(created);

    const WAVEFORMATEX output = PcmFormat(2, 44100);
    // Differs from the output format in its rate alone, which is enough for a refusal: the primary
    // buffer confirms the output format and does not change it.
    const WAVEFORMATEX other = PcmFormat(2, 22050);
    EXPECT_EQ(primary->SetFormat(&output), DS_OK);
    EXPECT_EQ(primary->SetFormat(&other), DSERR_BADFORMAT);
    EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DSERR_INVALIDCALL);
    EXPECT_EQ(primary->SetVolume(0), DSERR_CONTROLUNAVAIL);

    BufferPtr stream = CreateStream(*device, 2, 44100);
    // A secondary buffer's format is fixed at creation, so SetFormat is refused even with the very
    // format it has.
    EXPECT_EQ(stream->SetFormat(&output), DSERR_INVALIDCALL);
}

TEST(DSoundBufferTest, PlayOnlyLoops)
{
    DevicePtr device = CreateHandSteppedDevice();
    BufferPtr buffer = CreateStream(*device, 2, 44100);
    EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_INVALIDPARAM);
    // The first argument of Play is reserved and must be zero.
    EXPECT_EQ(buffer->Play(1, 0, DSBPLAY_LOOPING), DSERR_INVALIDPARAM);
    // Starts at 1, so the 0 expected below shows that GetStatus wrote it and that the refused
    // calls started nothing.
    std::uint32_t status = 1;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, 0u);
}

TEST(DSoundBufferTest, LockWrapsPastTheEndIntoTwoParts)
{
    DevicePtr device = CreateHandSteppedDevice();
    BufferPtr buffer = CreateStream(*device, 1, 44100, 16);

    // 16 bytes hold eight mono samples. From byte 12, samples 1 and 2 fill the last 4 bytes and 3,
    // 4 and 5 wrap to the first 6, leaving three zeros between.
    WriteSamples(*buffer, 12, {1, 2, 3, 4, 5});

    EXPECT_EQ(ReadSamples(*buffer, 0, 8), (std::vector<std::int16_t>{3, 4, 5, 0, 0, 0, 1, 2}));
}

TEST(DSoundBufferTest, UnlockStoresOnlyTheBytesReported)
{
    DevicePtr device = CreateHandSteppedDevice();
    BufferPtr buffer = CreateStream(*device, 1, 44100, 16);
    WriteSamples(*buffer, 0, {1, 2, 3, 4, 5, 6, 7, 8});

    void* part1 = nullptr;
    std::uint32_t bytes1 = 0;
    // The second part may be null here because the range ends exactly at the buffer's end and does
    // not wrap.
    ASSERT_EQ(buffer->Lock(0, 16, &part1, &bytes1, nullptr, nullptr, 0), DS_OK);
    // The parts show the current contents.
    EXPECT_EQ(static_cast<std::int16_t*>(part1)[7], 8);
    // All eight samples change in the locked memory, but Unlock reports 4 bytes, so only the first
    // two are stored and the rest keep their old values.
    std::fill_n(static_cast<std::int16_t*>(part1), 8, -1);
    ASSERT_EQ(buffer->Unlock(part1, 4, nullptr, 0), DS_OK);

    EXPECT_EQ(ReadSamples(*buffer, 0, 8), (std::vector<std::int16_t>{-1, -1, 3, 4, 5, 6, 7, 8}));
}

TEST(DSoundBufferTest, LockAndUnlockRefuseBadCalls)
{
    DevicePtr device = CreateHandSteppedDevice();
    BufferPtr buffer = CreateStream(*device, 1, 44100, 16);
    void* part1 = nullptr;
    void* part2 = nullptr;
    std::uint32_t bytes1 = 0;
    std::uint32_t bytes2 = 0;
    // In a 16-byte buffer, offset 16 is already past the end, a length of 0 locks nothing and 18
    // exceeds the whole buffer. The fourth call passes a flag that Lock does not take.
    EXPECT_EQ(buffer->Lock(16, 2, &part1, &bytes1, &part2, &bytes2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 0, &part1, &bytes1, &part2, &bytes2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 18, &part1, &bytes1, &part2, &bytes2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 2, &part1, &bytes1, &part2, &bytes2, 1), DSERR_INVALIDPARAM);
    // 12 + 8 = 20 runs 4 bytes past the end. With nowhere to report the second part, the lock is
    // refused rather than shortened.
    EXPECT_EQ(buffer->Lock(12, 8, &part1, &bytes1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    // None of the refused calls left a lock behind, so there is nothing to unlock.
    EXPECT_EQ(buffer->Unlock(part1, 0, nullptr, 0), DSERR_INVALIDCALL);

    ASSERT_EQ(buffer->Lock(12, 8, &part1, &bytes1, &part2, &bytes2, 0), DS_OK);
    // A buffer holds one lock at a time; a second must wait for Unlock.
    EXPECT_EQ(buffer->Lock(0, 2, &part1, &bytes1, &part2, &bytes2, 0), DSERR_INVALIDCALL);
    std::int16_t elsewhere[4] = {};
    // A refused Unlock keeps the lock. After a foreign first pointer, 2 bytes too many and a
    // foreign second pointer, the correct call still succeeds.
    EXPECT_EQ(buffer->Unlock(elsewhere, bytes1, part2, bytes2), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(part1, bytes1 + 2, part2, bytes2), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(part1, bytes1, elsewhere, bytes2), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(part1, bytes1, part2, bytes2), DS_OK);
}

TEST(DSoundBufferTest, BufferOutlivesItsDevice)
{
    DevicePtr device = CreateHandSteppedDevice();
    BufferPtr buffer = CreateStream(*device, 2, 44100);
    // Gives up the test's hold on the device while the buffer lives on. The buffer must itself
    // keep what it needs for locking, playing and reporting its cursor.
    device.reset();

    WriteSamples(*buffer, 0, {7, 8});
    EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(PlayCursor(*buffer), 0u);
}

} // namespace
} // namespace HV50::MixerTestSupport
