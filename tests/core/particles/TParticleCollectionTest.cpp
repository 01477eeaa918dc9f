/*
 * Checks the ring of records that holds live particles against a plain deque that goes through the
 * same births and removals. New particles enter at the front, in the record before the current
 * front one. Expire marks particles during a walk, and DropExpired then closes the gaps, so that
 * the live records form one run again, wrapping at the buffer's end. Each record made by Make
 * carries its particle's number, so that order and place can be read back.
 */
#include "core/particles/TParticleCollection.h"

#include <algorithm>
#include <deque>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace HV50
{
namespace
{

// Every record carries its particle's number in its first float.
constexpr std::int32_t kFloats = 3;

std::vector<std::int32_t> LiveRecords(const TParticleCollection& particles)
{
    std::vector<std::int32_t> live;
    for (std::int32_t r = particles.FirstLive(); r != TParticleCollection::kNone; r = particles.NextLive(r))
        live.push_back(r);
    return live;
}

std::deque<int> LiveParticles(const TParticleCollection& particles)
{
    std::deque<int> live;
    for (const std::int32_t r : LiveRecords(particles))
        live.push_back(static_cast<int>(particles.Record(r)[0]));
    return live;
}

bool Make(TParticleCollection& particles, std::deque<int>& model, int& next)
{
    const std::int32_t record = particles.InsertFront();
    if (record == TParticleCollection::kNone)
        return false;
    // The negated number in the last float shows later whether a record was moved whole. When the
    // collection is full, neither the model nor the next number changes.
    particles.Record(record)[0] = static_cast<float>(next);
    particles.Record(record)[kFloats - 1] = static_cast<float>(-next);
    model.push_front(next++);
    return true;
}

// The live records run from the front one after another, round the buffer's end, and RunFrom
// cuts that walk exactly where it wraps or ends.
void ExpectOneRun(const TParticleCollection& particles)
{
    const std::vector<std::int32_t> live = LiveRecords(particles);
    ASSERT_EQ(static_cast<std::int32_t>(live.size()), particles.GetCount());
    for (std::size_t i = 0; i < live.size(); ++i)
    {
        if (i > 0)
        {
            ASSERT_EQ(live[i], (live[i - 1] + 1) % particles.GetCapacity()) << "place " << i;
        }
        // In a buffer of 23 with five live from record 21, the walk is 21, 22, 0, 1, 2: the run
        // from 21 is min(5, 2) = 2, and the run from 0 is min(3, 23) = 3.
        const std::int32_t run = particles.RunFrom(live[i]);
        const std::size_t expected =
            std::min(live.size() - i, static_cast<std::size_t>(particles.GetCapacity() - live[i]));
        ASSERT_EQ(static_cast<std::size_t>(run), expected) << "place " << i;
    }
}

TEST(TParticleCollectionTest, ParticlesKeepTheirOrderAndRecordsStayOneRunAsTheyComeAndGo)
{
    // Rounds of births and of removals of every kind: the oldest, the newest, some from the
    // middle, none, all; the collection small enough to wrap round and fill up often.
    std::mt19937 random(57);
    TParticleCollection particles;
    particles.Resize(23, kFloats, nullptr);
    std::deque<int> model;
    int next = 0;
    for (int round = 0; round < 3000; ++round)
    {
        const int births = static_cast<int>(random() % 7);
        for (int i = 0; i < births; ++i)
        {
            // Read before Make, which grows the model.
            const bool room = model.size() < 23;
            EXPECT_EQ(Make(particles, model, next), room);
        }
        const int kind = static_cast<int>(random() % 5);
        std::deque<int> staying;
        int place = 0;
        for (std::int32_t r = particles.FirstLive(); r != TParticleCollection::kNone; r = particles.NextLive(r))
        {
            // Kind 0 takes the two oldest, 1 the two newest, 2 about a third at random, 3 acts
            // only above 20 live, and 4 takes none.
            const int count = particles.GetCount();
            const bool expires = kind == 0   ? place >= count - 2
                                 : kind == 1 ? place < 2
                                 : kind == 2 ? random() % 3 == 0
                                 : kind == 3 ? count > 20
                                             : false;
            // Expire only marks the record: the walk goes on from it with NextLive, and the gaps
            // are closed in DropExpired.
            if (expires)
                particles.Expire(r);
            else
                staying.push_back(model[place]);
            ++place;
        }
        particles.DropExpired();
        model = staying;
        ASSERT_EQ(LiveParticles(particles), model) << "round " << round;
        ExpectOneRun(particles);
        for (const std::int32_t r : LiveRecords(particles))
            ASSERT_EQ(particles.Record(r)[kFloats - 1], -particles.Record(r)[0]) << "a record moved whole";
    }
}

TEST(TParticleCollectionTest, RemovalsMoveRecordsOnlyToCloseGaps)
{
    // Places 0 (the front) to 9 of ten live particles that expire; what each case must leave
    // where it was.
    const struct
    {
        const char* name;
        std::vector<int> expired;
        std::vector<int> unmoved;
    } cases[] = {
        {"the oldest, as a steady emitter's go", {7, 8, 9}, {0, 1, 2, 3, 4, 5, 6}},
        {"the newest", {0, 1}, {2, 3, 4, 5, 6, 7, 8, 9}},
        {"one near the back: the back slides forward", {7}, {0, 1, 2, 3, 4, 5, 6}},
        {"one near the front: the front slides back", {2}, {3, 4, 5, 6, 7, 8, 9}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TParticleCollection particles;
        particles.Resize(12, kFloats, nullptr);
        std::deque<int> model;
        int next = 0;
        // Four made and gone first, so the ten wrap round the buffer's end.
        for (int i = 0; i < 4; ++i)
            particles.InsertFront();
        for (const std::int32_t r : LiveRecords(particles))
            particles.Expire(r);
        particles.DropExpired();
        for (int i = 0; i < 10; ++i)
            Make(particles, model, next);
        // The four took records 11 down to 8, so the ten go on from 7 to 0 and then to 11 and 10.
        // The front is therefore at 10, followed by 11, after which the run wraps to 0.
        EXPECT_EQ(particles.NextLive(particles.FirstLive()), 11);
        const std::vector<std::int32_t> before = LiveRecords(particles);
        std::deque<int> staying;
        for (int place = 0; place < 10; ++place)
            if (std::find(c.expired.begin(), c.expired.end(), place) != c.expired.end())
                particles.Expire(before[place]);
            else
                staying.push_back(model[place]);
        particles.DropExpired();
        EXPECT_EQ(LiveParticles(particles), staying);
        // The model still lists all ten as they were before the removal, so it tells which
        // particle each old record held. With place 7 gone only 8 and 9 have to move; with place 2
        // gone, only 0 and 1.
        for (const int place : c.unmoved)
            EXPECT_EQ(particles.Record(before[place])[0], static_cast<float>(model[place])) << "place " << place;
    }
}

TEST(TParticleCollectionTest, TheFirstParticleTakesTheLastRecordAndAFullCollectionTakesNoMore)
{
    TParticleCollection particles;
    // Before the first Resize there is no room at all.
    EXPECT_EQ(particles.InsertFront(), TParticleCollection::kNone);
    particles.Resize(4, kFloats, nullptr);
    EXPECT_EQ(particles.FirstLive(), TParticleCollection::kNone);
    EXPECT_EQ(particles.InsertFront(), 3);
    EXPECT_EQ(particles.InsertFront(), 2);
    EXPECT_EQ(particles.InsertFront(), 1);
    EXPECT_EQ(particles.InsertFront(), 0);
    EXPECT_EQ(particles.InsertFront(), TParticleCollection::kNone);
    EXPECT_EQ(particles.GetCount(), 4);
    // Filling runs down from the last record, so the newest particle is in record 0 and the live
    // list reads upwards.
    EXPECT_EQ(LiveRecords(particles), (std::vector<std::int32_t>{0, 1, 2, 3}));
    // Resizing to the same size still clears the collection, and filling starts again at the last
    // record.
    particles.Resize(4, kFloats, nullptr);
    EXPECT_EQ(particles.GetCount(), 0);
    EXPECT_EQ(particles.InsertFront(), 3);
}

} // namespace
} // namespace HV50
