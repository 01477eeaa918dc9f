/*
 * Checks single calls to the spooler's Fill against a table of source lengths, loop settings and
 * read failures. Each case compares the returned count, the flag for more data and the whole
 * buffer, including the silence after the end. A spooler that has ended is asked once more and
 * must stay ended.
 */
#include "core/sound/TSoundSpooler.h"

#include "tests/core/sound/SoundTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// The bytes a source of `frames` numbered frames gives from `position` on, `count` of them,
// starting again at its end.
std::vector<std::uint8_t> Repeated(std::size_t frames, std::size_t count)
{
    const std::vector<std::int16_t> samples = NumberedFrames(frames);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples.data());
    std::vector<std::uint8_t> result(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        // With an empty source the modulus would be 0, but the cases that have one also expect 0
        // bytes, so the loop body is not reached.
        result[i] = bytes[i % (samples.size() * 2)];
    }
    return result;
}

TEST(TSoundSpoolerTest, FillsPadsLoopsAndEnds)
{
    struct Case
    {
        const char* name;
        std::size_t frames; // stereo frames of the source, 4 bytes each
        bool looping;
        std::uint32_t failFrom;
        std::uint32_t count;
        std::uint32_t written;
        bool more;
    };
    // 1000 frames are 4000 bytes. A read that fails from byte 2000 on gives 500 frames a pass, so
    // 10000 looped bytes take five passes.
    const Case cases[] = {
        {"ends and pads with silence", 1000, false, UINT32_MAX, 8000, 4000, false},
        {"ends exactly at the count", 1000, false, UINT32_MAX, 4000, 4000, false},
        {"more to come", 1000, false, UINT32_MAX, 3000, 3000, true},
        {"loops back to back", 1000, true, UINT32_MAX, 10000, 10000, true},
        {"short read ends the sound", 1000, false, 2000, 8000, 2000, false},
        {"short read restarts a loop", 1000, true, 2000, 10000, 10000, true},
        {"empty loop ends", 0, true, UINT32_MAX, 8000, 0, false},
        {"loop that never decodes ends", 1000, true, 0, 8000, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto source = std::make_shared<TPcmSource>(NumberedFrames(c.frames), 2, 44100);
        source->failFrom = c.failFrom;
        TSoundSpooler spooler(source);
        // Filled with a value other than 0, so that silence written by Fill can be told from bytes
        // it left alone.
        std::vector<std::uint8_t> buffer(c.count, 0xAB);
        const TSoundSpooler::TFillResult fill = spooler.Fill(c.count, buffer.data(), c.looping);
        EXPECT_EQ(fill.written, c.written);
        EXPECT_EQ(fill.more, c.more);

        // A pass that fails at failFrom repeats the bytes before it.
        const std::size_t passFrames = std::min<std::size_t>(c.frames, c.failFrom / 4);
        std::vector<std::uint8_t> expected = Repeated(passFrames, c.written);
        expected.resize(c.count, 0);
        EXPECT_EQ(buffer, expected);

        if (!c.more)
        {
            const TSoundSpooler::TFillResult next = spooler.Fill(c.count, buffer.data(), c.looping);
            EXPECT_EQ(next.written, 0u);
            EXPECT_FALSE(next.more);
        }
    }
}

} // namespace
} // namespace HV50
