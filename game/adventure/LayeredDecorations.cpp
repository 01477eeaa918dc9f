/*
 * Reads numbered layer names and positions from a window's description and adds a child sprite to
 * the parent for each layer that could be created. Both loaders share ForEachLayer, which walks
 * the list and hands every name and position to the loader's callback. Animated sprites pass
 * through SpriteFromAnimatedSprite to become plain sprites that the parent can take, while
 * particle effects are wrapped directly.
 */
#include "game/adventure/LayeredDecorations.h"

#include "core/anim/TAnimatedSprite.h"
#include "core/base/TString.h"
#include "game/app/TFxSprite.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCAnimatedSpriteKV.h"
#include "game/framework/qlCSpriteKV.h"
#include "game/framework/qlIAnimatedTexture.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIFxAnimTask.h"
#include "game/framework/qlIFxSprite.h"
#include "game/framework/qlIWindowStyle.h"

#include <functional>

namespace HV50
{
namespace
{

// Runs the loader for every name of the list, with the position its keys give.
void ForEachLayer(qlIWindowStyle& style, const char* base,
                  const std::function<void(const TString& name, const qlV3d& position)>& load)
{
    // Only an empty name ends the loop, so a gap hides what follows: with animTex0 and animTex2
    // set, only animTex0 is loaded.
    for (int n = 0;; ++n)
    {
        const TString key = TString::Printf("%s%d", base, n);
        const TString name = style.GetString(key);
        if (name.IsEmpty())
            return;
        // The position keys extend the full numbered key: particle2 is placed by particle2X and
        // particle2Y.
        const int x = style.GetInt(TString::Printf("%sX", key.c_str()));
        const int y = style.GetInt(TString::Printf("%sY", key.c_str()));
        load(name, qlV3d(static_cast<float>(x), static_cast<float>(y), 1.0f));
    }
}

} // namespace

void LoadLayeredAnimTextures(qlIWindowStyle& style, qlISprite& parent, const std::shared_ptr<qlIClock>& clock)
{
    qlIEngineFactory* factory = GetEngineFactory();
    ForEachLayer(style, "animTex",
                 [&](const TString& name, qlV3d position)
                 {
                     std::shared_ptr<qlIAnimatedTexture> texture = factory->LoadAnimatedTexture(name);
                     std::shared_ptr<qlIAnimatedSprite> sprite = factory->CreateAnimatedSprite(0);
                     // Leaves only the callback, so the walk goes on with the next layer.
                     if (!sprite)
                         return;
                     sprite->SetPosition(&position);
                     sprite->SetTexture(texture);
                     // The clock is set before the animation starts, so that it runs on the
                     // caller's clock from its beginning.
                     sprite->SetClock(clock);
                     sprite->PlayAnimation();
                     if (std::shared_ptr<qlISprite> plain = SpriteFromAnimatedSprite(sprite))
                         parent.AddChild(plain);
                 });
}

void LoadLayeredParticles(qlIWindowStyle& style, qlISprite& parent, const std::shared_ptr<qlIClock>& clock)
{
    qlIEngineFactory* factory = GetEngineFactory();
    ForEachLayer(style, "particle",
                 [&](const TString& name, qlV3d position)
                 {
                     std::shared_ptr<qlIFxSprite> effect = factory->CreateFxSprite(name, 0);
                     if (!effect)
                         return;
                     // An effect may have no animation task; it is still placed and added, just
                     // without the clock.
                     if (std::shared_ptr<qlIFxAnimTask> task = effect->GetAnimTask())
                         task->SetClock(clock);
                     effect->SetLocus(&position);
                     // The parent gets a new plain binding over the engine sprite; the effect
                     // binding itself is not kept here.
                     if (effect->GetEngineSprite())
                         parent.AddChild(std::make_shared<qlCSpriteKV>(effect->GetEngineSprite()));
                 });
}

std::shared_ptr<qlISprite> SpriteFromAnimatedSprite(const std::shared_ptr<qlIAnimatedSprite>& sprite)
{
    // Only the engine binding has an engine sprite to share.
    const auto* engine = dynamic_cast<const qlCAnimatedSpriteKV*>(sprite.get());
    // The cast also gives null for an empty pointer, so a null sprite ends here too.
    if (!engine || !engine->GetEngineSprite())
        return nullptr;
    return std::make_shared<qlCSpriteKV>(engine->GetEngineSprite());
}

} // namespace HV50
