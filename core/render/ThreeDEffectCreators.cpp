/*
 * Gives the effect factory one creating function for each of three 3D effect kinds.
 */
#include "core/render/ThreeDEffectCreators.h"

#include "core/render/EffectFactory.h"
#include "core/render/TInkingEffect.h"
#include "core/render/TToonShadingEffect.h"

namespace HV50
{

void Register3dEffectCreators()
{
    // Converting to the base pointer inside the lambda gives all three creators the same return
    // type, whatever class they make.
    Register3dEffectCreator(T3dEffectKind::Effect3d,
                            [] { return std::shared_ptr<TEffect>(T3dEffect::Create()); });
    Register3dEffectCreator(T3dEffectKind::ToonShading,
                            [] { return std::shared_ptr<TEffect>(TToonShadingEffect::Create()); });
    Register3dEffectCreator(T3dEffectKind::Inking,
                            [] { return std::shared_ptr<TEffect>(TInkingEffect::Create()); });
}

} // namespace HV50
