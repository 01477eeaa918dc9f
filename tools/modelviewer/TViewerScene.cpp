#include "tools/modelviewer/TViewerScene.h"

#include "compat/D3DDevice.h"
#include "compat/D3DSurface.h"
#include "compat/DeviceFramework.h"
#include "core/anim/TAnimation.h"
#include "core/base/Log.h"
#include "core/model3d/TContainerFile.h"
#include "core/model3d/TMesh.h"
#include "core/model3d/TSkinnedModel.h"
#include "core/render/PngCodec.h"
#include "core/render/TInkingEffect.h"
#include "core/render/TRenderer.h"
#include "core/render/TRendererState.h"
#include "core/render/TSurfaceTexture.h"
#include "core/render/TToonShadingEffect.h"
#include "core/render/TextureGetters.h"
#include "tools/modelviewer/CameraMatrices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

namespace HV50
{

namespace
{

constexpr float ModelSpacing = 4.0f;

TMaterial GreyMaterial()
{
    TMaterial material;
    material.diffuse = TColor(0.8f, 0.8f, 0.8f, 1);
    material.ambient = TColor(0.3f, 0.3f, 0.3f, 1);
    return material;
}

template <class Effect> void SetSolidStates(Effect& effect)
{
    effect.SetMaterial(GreyMaterial());
    effect.SetBlendMode(1);
    effect.SetDepthTest(true);
    effect.SetDepthWrite(true);
    effect.SetCullMode(1);
}

// A texture of one row of pixels (0xAARRGGBB); null when it cannot be made.
std::shared_ptr<TTexture> RowTexture(std::initializer_list<std::uint32_t> row)
{
    std::shared_ptr<TTexture> texture =
        CreateBlankTexture(static_cast<std::uint32_t>(row.size()), 1, false, TSurfaceTexture::KindPlain);
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    if (texture == nullptr || !texture->Lock(pixels, pitch, 0))
        return nullptr;
    std::copy(row.begin(), row.end(), pixels);
    texture->Unlock();
    return texture;
}

} // namespace

bool TViewerScene::Open(const TString& assetNames)
{
    // The clock stands still between the times Update sets.
    m_clock->Pause();
    auto lit = T3dEffect::Create();
    SetSolidStates(*lit);
    m_lit = lit;
    auto toon = TToonShadingEffect::Create();
    SetSolidStates(*toon);
    // White surfaces shaded in two bands.
    toon->SetDiffuseTexture(RowTexture({0xFFFFFFFFu}));
    toon->SetShadingTexture(RowTexture({0xFF506070u, 0xFFE0E8F0u}));
    m_toon = toon;
    std::shared_ptr<TEffect> toonInked = toon->Clone();
    toonInked->SetNextPass(TInkingEffect::Create());
    m_toonInked = toonInked;

    std::stringstream names(assetNames.c_str());
    for (std::string name; std::getline(names, name, ',');)
    {
        if (std::shared_ptr<TContainerFile> container = TContainerFile::Open(TString(name.c_str()), true))
            AddContainer(container);
        else
            Log(TString::Printf("ModelViewer: %s opens no scene file", name.c_str()));
    }
    ApplyLook();
    return !m_models.empty();
}

void TViewerScene::AddContainer(const std::shared_ptr<TContainerFile>& container)
{
    m_containers.push_back(container);
    TModelList& models = container->GetModels();
    for (auto model = models.Begin(); !(model == models.End()); ++model)
        m_models.push_back(*model);
    if (models.IsEmpty() && !container->GetMeshes().IsEmpty())
    {
        TModel::TMeshDataList entries;
        TMeshList& meshes = container->GetMeshes();
        for (auto mesh = meshes.Begin(); !(mesh == meshes.End()); ++mesh)
            entries.PushBack({*mesh, TString(), nullptr, true});
        m_models.push_back(std::make_shared<TSkinnedModel>("meshes", nullptr, entries, TMat4()));
    }
    TAnimationList& animations = container->GetAnimations();
    if (!animations.IsEmpty())
        m_animations.push_back(std::make_shared<T3dAnimationInstance>(*animations.Begin(), m_clock));
}

void TViewerScene::NextLook()
{
    m_look = static_cast<Look>((m_look + 1) % LookCount);
    ApplyLook();
}

void TViewerScene::ApplyLook()
{
    const std::shared_ptr<TEffect>& effect = m_look == Lit ? m_lit : m_look == Toon ? m_toon : m_toonInked;
    for (const std::shared_ptr<TModel>& model : m_models)
    {
        TModel::TMeshDataList& entries = model->GetMeshes();
        for (auto entry = entries.Begin(); !(entry == entries.End()); ++entry)
            entry->effect = effect;
    }
}

void TViewerScene::Update(float elapsedSeconds)
{
    const float step = std::clamp(elapsedSeconds, 0.0f, MaxStep);
    m_angle += 0.6f * step;
    m_time += step;
    m_clock->SetTime(static_cast<std::int32_t>(m_time * 1000.0f));
    for (const std::shared_ptr<T3dAnimationInstance>& animation : m_animations)
    {
        if (animation->GetElapsedTime() > animation->GetAnimation()->GetDuration())
            animation->SetTime(0.0f);
    }
}

void TViewerScene::Draw()
{
    TRenderer& renderer = TRenderer::GetInstance();
    if (!renderer.BeginDraw())
        return;
    if (D3DDevice* device = DeviceFramework::Instance().GetDevice())
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040u, 1.0f, 0);
    if (renderer.Begin3d())
    {
        TLight sun;
        sun.type = TLight::Directional;
        sun.direction = TVec3(-0.4f, -0.7f, 0.6f);
        sun.enabled = true;
        renderer.GetState().SetSceneLights({sun});
        const float distance = 4.0f + ModelSpacing * static_cast<float>(m_models.size());
        const TVec3 eye(distance * std::sin(m_angle), 2.5f, -distance * std::cos(m_angle));
        const TRect viewport = renderer.GetViewport();
        const float aspect = static_cast<float>(viewport.right - viewport.left) /
                             static_cast<float>(std::max(1, viewport.bottom - viewport.top));
        renderer.SetViewMatrix(LookAt(eye, TVec3(), TVec3(0, 1, 0)));
        renderer.SetProjectionMatrix(Perspective(0.9f, aspect, 0.5f, 100.0f));
        for (std::size_t i = 0; i < m_models.size(); ++i)
        {
            TMat4 world;
            world.m[3][0] =
                ModelSpacing * (static_cast<float>(i) - 0.5f * static_cast<float>(m_models.size() - 1));
            m_models[i]->Draw(m_models[i]->GetMeshes(), m_animations, world);
        }
        renderer.End3d();
    }
    renderer.EndDraw();
}

bool TViewerScene::SaveScreenshot(const TString& fileName) const
{
    D3DDevice* device = DeviceFramework::Instance().GetDevice();
    if (device == nullptr)
        return false;
    D3DSurface* backBuffer = nullptr;
    if (device->GetRenderTarget(0, &backBuffer) != D3D_OK || backBuffer == nullptr)
        return false;
    D3DSurfaceDesc desc{};
    backBuffer->GetDesc(&desc);
    D3DSurface* copy = nullptr;
    bool saved = false;
    if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                            &copy) == D3D_OK &&
        device->GetRenderTargetData(backBuffer, copy) == D3D_OK)
    {
        D3DLockedRect locked{};
        if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK)
        {
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(desc.Width) * desc.Height);
            for (std::uint32_t y = 0; y < desc.Height; ++y)
                std::memcpy(&pixels[y * desc.Width],
                            static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch,
                            desc.Width * 4);
            copy->UnlockRect();
            for (std::uint32_t& pixel : pixels)
                pixel |= 0xFF000000u;
            saved = SavePng(fileName, reinterpret_cast<const std::uint8_t*>(pixels.data()), desc.Width,
                            desc.Height, desc.Width * 4);
        }
    }
    if (copy != nullptr)
        copy->Release();
    backBuffer->Release();
    return saved;
}

} // namespace HV50
