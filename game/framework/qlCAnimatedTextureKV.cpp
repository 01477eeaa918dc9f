/*
 * Loads animated textures by name into shared bindings and passes frame changes on.
 */
#include "game/framework/qlCAnimatedTextureKV.h"

#include "core/anim/TAnimatedTexture.h"
#include "core/base/Log.h"

namespace HV50
{

std::shared_ptr<qlIAnimatedTexture> qlCAnimatedTextureKV::Load(const TString& name)
{
    // The binding itself is not null even when the lookup finds nothing; the lack shows at
    // SetFrame.
    return std::make_shared<qlCAnimatedTextureKV>(TAnimatedTexture::GetAnimatedTexture(name, false));
}

void qlCAnimatedTextureKV::SetFrame(int frame)
{
    if (!m_component)
    {
        Log("qlCAnimatedTextureKV::SetFrame: the binding holds no texture");
        return;
    }
    m_component->SetFrame(frame);
}

} // namespace HV50
