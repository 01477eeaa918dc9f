/*
 * Holds the texture and sampling settings shared by the 2D and 3D effects and moves them between
 * scene messages and the back end. Loading turns message values into setter calls and looks the
 * texture up by name, while saving writes the name back. Each step handles its own part first and
 * then hands over to TEffect.
 */
#include "core/render/TBasicEffect.h"

#include "core/model3d/schema/effect.pb.h"
#include "core/render/EffectMessageValues.h"
#include "core/render/SceneTextureName.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TTexture.h"
#include "core/render/TextureGetters.h"

#include <string>

namespace HV50
{

namespace
{

// The texture of a scene file's effect: first in the scene file's folder, then by the bare name.
// A name that reaches outside the asset folders gives none.
std::shared_ptr<TTexture> FindSceneTexture(const TString& scenePath, const TString& name)
{
    if (!IsAcceptableSceneTextureName(name))
        return nullptr;
    const std::string path = scenePath.c_str();
    const std::size_t slash = path.rfind('/');
    // Without a folder the name alone is asked for: "/" + name would be a path from the root.
    if (slash != std::string::npos)
    {
        // The slash is kept, so "levels/a/scene" with "wood.png" asks for "levels/a/wood.png".
        const std::string inFolder = path.substr(0, slash + 1) + name.c_str();
        if (std::shared_ptr<TTexture> texture = GetTexture(TString(inFolder.c_str())))
            return texture;
    }
    return GetTexture(name);
}

} // namespace

const void* TBasicEffect::ClassId()
{
    // The address serves as the id, not the value; separate static objects have separate
    // addresses, so each class differs.
    static const char id = 0;
    return &id;
}

bool TBasicEffect::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TEffect::IsKindOf(classId);
}

std::shared_ptr<TEffect> TBasicEffect::Clone() const
{
    // The copy shares the texture object with the original, as the member is a shared pointer.
    return std::make_shared<TBasicEffect>(*this);
}

void TBasicEffect::SetDefaults()
{
    // Construction alone leaves both modes at 0, which clamps; wrapping needs this call, which
    // T3dEffect makes in its constructor.
    SetTextureAddressModes(1, 1);
    TEffect::SetDefaults();
}

void TBasicEffect::SaveToMessage(HvProtoBuf::Effect& message) const
{
    HvProtoBuf::BasicEffect& sampling = *message.mutable_basic_effect();
    sampling.set_filter(static_cast<HvProtoBuf::TextureFilter>(FilterToMessage(m_filter)));
    sampling.set_address_u(static_cast<HvProtoBuf::TextureAddressMode>(AddressModeToMessage(m_addressU)));
    sampling.set_address_v(static_cast<HvProtoBuf::TextureAddressMode>(AddressModeToMessage(m_addressV)));
    // Without a texture the field stays unset, which loading tells apart from a name.
    if (m_texture != nullptr)
        sampling.set_texture(m_texture->GetName().c_str());
    TEffect::SaveToMessage(message);
}

void TBasicEffect::LoadFromMessage(const TString& scenePath, const HvProtoBuf::Effect& message)
{
    const HvProtoBuf::BasicEffect& sampling = message.basic_effect();
    SetTextureFilter(FilterFromMessage(sampling.filter()));
    SetTextureAddressModes(AddressModeFromMessage(sampling.address_u()),
                           AddressModeFromMessage(sampling.address_v()));
    // A message without a texture name leaves the current texture in place, whereas a refused name
    // replaces it with none.
    if (sampling.has_texture())
        SetTexture(FindSceneTexture(scenePath, TString(sampling.texture().c_str())));
    TEffect::LoadFromMessage(scenePath, message);
}

bool TBasicEffect::Apply(TRendererImpl& impl, TRendererState& state)
{
    impl.SetTextureFilter(m_filter);
    // The last argument is the stage. The texture itself is not sent here, in line with SetTexture
    // not marking the effect changed.
    impl.SetTextureAddressMode(m_addressU, m_addressV, 0);
    return TEffect::Apply(impl, state);
}

void TBasicEffect::SetTextureFilter(std::int32_t filter)
{
    Assign(m_filter, filter);
}

void TBasicEffect::SetTextureAddressModes(std::int32_t u, std::int32_t v)
{
    Assign(m_addressU, u);
    Assign(m_addressV, v);
}

} // namespace HV50
