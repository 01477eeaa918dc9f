/*
 * Passes image operations to an engine image window that the binding does not own. Textures cross
 * the border as bindings: unwrapped on the way in, wrapped on the way out.
 */
#include "game/framework/qlCImageKV.h"

#include "game/framework/qlCTextureKV.h"

namespace HV50
{

std::shared_ptr<qlIImage> qlCImageKV::Create()
{
    return std::make_shared<qlCImageKV>(new TImage(true));
}

void qlCImageKV::Draw()
{
    // Tested directly and not through Held, so drawing an empty binding leaves no log line.
    if (m_component)
    {
        m_component->OnDraw();
    }
}

void qlCImageKV::SetAlpha(float alpha)
{
    if (TImage* image = Held("SetAlpha"))
    {
        image->SetAlpha(alpha);
    }
}

std::shared_ptr<qlITexture> qlCImageKV::GetTexture()
{
    TImage* image = Held("GetTexture");
    // The result is never a null pointer; callers must look inside the binding to learn whether
    // there is a texture.
    return std::make_shared<qlCTextureKV>(image ? image->GetTexture() : nullptr);
}

void qlCImageKV::SetTexture(std::shared_ptr<qlITexture> texture, float scale)
{
    if (TImage* image = Held("SetTexture"))
    {
        image->SetTexture(texture ? texture->GetEngineTexture() : nullptr, scale);
    }
}

} // namespace HV50
