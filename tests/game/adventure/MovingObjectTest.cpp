/*
 * Steps a moving object by hand and watches its fake sprite. Each Step adds a fixed fraction of
 * the way from start to target, and the move ends only when a later Step finds the sprite at the
 * target.
 */
#include "game/adventure/qlCMovingObject.h"
#include "tests/game/adventure/FakePickableObjectOwner.h"
#include "tests/game/framework/kit/FakeSprite.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

class MovingObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_tile->SetSprite(m_sprite);
        MoveSpriteTo(qlV3d(10.0f, 20.0f, 1.0f));
    }

    void MoveSpriteTo(qlV3d position) { m_sprite->SetPosition(&position); }

    ScopedFrameworkFakes m_fakes;
    FakePickableObjectOwner m_owner;
    std::shared_ptr<FakeSprite> m_sprite = std::make_shared<FakeSprite>(nullptr, 0);
    std::unique_ptr<qlCMovingObject> m_tile = qlCMovingObject::Create("gem-red", &m_owner);
};

TEST_F(MovingObjectTest, AMoveLandsInOneOverFractionStepsAndSnaps)
{
    EXPECT_TRUE(m_tile->IsPresent());
    EXPECT_EQ(m_tile->GetSubScene(), 0);
    m_tile->SetMoveStart(qlV3d(10.0f, 20.0f, 1.0f));
    m_tile->SetTarget(qlV3d(30.0f, 60.0f, 1.0f));
    // Each step adds 0.05 of (20, 40), that is (1, 2), so twenty steps cover the way.
    for (int step = 0; step < 20; ++step)
    {
        EXPECT_TRUE(m_tile->IsMoving());
        m_tile->Step(0.05f);
    }
    EXPECT_NEAR(m_sprite->GetPosition().x, 30.0f, 1e-3f);
    EXPECT_NEAR(m_sprite->GetPosition().y, 60.0f, 1e-3f);
    // Arriving does not end the move; the next Step sees the arrival, snaps and stops.
    EXPECT_TRUE(m_tile->IsMoving());
    m_tile->Step(0.05f);
    EXPECT_FALSE(m_tile->IsMoving());
    EXPECT_EQ(m_sprite->GetPosition(), qlV3d(30.0f, 60.0f, 1.0f));
}

TEST_F(MovingObjectTest, ATargetAtTheOriginMeansAtRest)
{
    m_tile->SetMoveStart(qlV3d(10.0f, 20.0f, 1.0f));
    m_tile->SetTarget(qlV3d());
    EXPECT_FALSE(m_tile->IsMoving());
    m_sprite->calls.clear();
    m_tile->Step(0.05f);
    // At rest, Step must not touch the sprite at all.
    EXPECT_TRUE(m_sprite->calls.empty());
    EXPECT_EQ(m_sprite->GetPosition(), qlV3d(10.0f, 20.0f, 1.0f));
}

TEST_F(MovingObjectTest, AZMismatchNeverSnapsAndKeepsMoving)
{
    m_tile->SetMoveStart(qlV3d(10.0f, 20.0f, 2.0f));
    m_tile->SetTarget(qlV3d(30.0f, 20.0f, 2.0f));
    for (int step = 0; step < 40; ++step)
    {
        m_tile->Step(0.05f);
    }
    EXPECT_TRUE(m_tile->IsMoving());
    // The sprite's z of 1 never matches the target's 2, so it runs past 30: 10 + 40 * 1 = 50.
    EXPECT_NEAR(m_sprite->GetPosition().x, 50.0f, 1e-3f);
    EXPECT_EQ(m_sprite->GetPosition().z, 1.0f);
}

} // namespace
} // namespace HV50
