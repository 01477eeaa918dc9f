#include "core/particles/TParticleCollection.h"

#include <gtest/gtest.h>
#include <vector>

namespace HV50
{
namespace
{

std::vector<std::int32_t> LiveList(const TParticleCollection& particles)
{
    std::vector<std::int32_t> live;
    for (std::int32_t r = particles.FirstLive(); r != TParticleCollection::kNone; r = particles.NextLive(r))
        live.push_back(r);
    return live;
}

// Whether the live list really runs FirstLive, FirstLive + 1, ...
bool RunsInOrder(const TParticleCollection& particles)
{
    const std::vector<std::int32_t> live = LiveList(particles);
    for (std::size_t i = 1; i < live.size(); ++i)
        if (live[i] != live[i - 1] + 1)
            return false;
    return true;
}

TEST(TParticleCollectionTest, ConsecutiveIsTrueExactlyWhileTheLiveListCountsUp)
{
    // Each case: records made, then the positions in the live list removed one after another
    // (0 the front, -1 the back), then records made again.
    const struct
    {
        const char* name;
        int made;
        std::vector<int> removed;
        int madeAgain;
        bool consecutive;
    } cases[] = {
        {"made in one go", 10, {}, 0, true},
        {"front and back removed", 10, {0, -1, 0, -1}, 0, true},
        {"one from the middle removed", 10, {4}, 0, false},
        {"the back freed and made again", 10, {-1}, 1, false},
        {"all removed, then one made", 3, {1, 0, 0}, 1, true},
        {"the front freed and made again", 10, {0}, 1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TParticleCollection particles;
        particles.Resize(16, 2, nullptr);
        for (int i = 0; i < c.made; ++i)
            particles.InsertLive(particles.TakeFree());
        for (const int at : c.removed)
        {
            const std::vector<std::int32_t> live = LiveList(particles);
            particles.Remove(at < 0 ? live.back() : live[at]);
        }
        for (int i = 0; i < c.madeAgain; ++i)
            particles.InsertLive(particles.TakeFree());
        EXPECT_EQ(particles.IsConsecutive(), c.consecutive);
        EXPECT_EQ(RunsInOrder(particles), c.consecutive);
    }
}

} // namespace
} // namespace HV50
