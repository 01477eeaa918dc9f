/*
 * Stores what the game sets on an animated or effect sprite and notes animation and texture calls
 * by name, so that tests can read both back.
 */
#include "tests/game/framework/kit/FakeAnimated.h"

#include "game/framework/qlCDrawSpecKV.h"

namespace HV50
{

void FakeAnimatedSprite::SetPosition(qlV3d* newPosition)
{
    // Null leaves the old position in place.
    if (newPosition)
    {
        position = *newPosition;
    }
}

void FakeAnimatedSprite::StopAnimation()
{
    calls.push_back("StopAnimation");
    animating = false;
}

void FakeAnimatedSprite::PlayAnimation()
{
    calls.push_back("PlayAnimation");
    auto* fake = dynamic_cast<FakeAnimatedTexture*>(texture.get());
    // Without a texture, or with one that lacks "main", this also clears a flag that was set
    // before.
    animating = fake && fake->hasMain;
}

void FakeAnimatedSprite::SetTexture(std::shared_ptr<qlIAnimatedTexture>& newTexture)
{
    calls.push_back("SetTexture");
    texture = newTexture;
    if (texture)
    {
        // A newly set texture starts at its first frame, even if it was shown elsewhere at
        // another.
        texture->SetFrame(0);
    }
}

std::shared_ptr<qlIDrawSpec> FakeAnimatedSprite::GetDrawSpec()
{
    return std::make_shared<qlCDrawSpecKV>(&spec);
}

void FakeFxSprite::SetDrawOffset(qlV3d* offset)
{
    if (offset)
    {
        drawOffset = *offset;
    }
}

void FakeFxSprite::SetLocus(qlV3d* newLocus)
{
    if (newLocus)
    {
        locus = *newLocus;
    }
}

} // namespace HV50
