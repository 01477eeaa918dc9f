/*
 * Loads scene files, sets their models side by side in a row and draws them with a circling
 * camera. Open fills the model list, and only then can Arrange place the models and ApplyLook
 * choose their effects. After that, Update advances the angle and the clock that the animation
 * instances share, and Draw reads the placement, angle and animations. Looks are switched by
 * overwriting the effects in the models' own mesh entries, so the original effects are remembered
 * when a model is added.
 */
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
#include "tools/modelviewer/SceneFileNames.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace HV50
{

namespace
{

// The gap between two models of the row, as a share of the largest model's width.
constexpr float GapShare = 0.25f;
// The vertical angle in radians, about 52°. The horizontal one follows from the viewport's aspect.
constexpr float FieldOfView = 0.9f;
// How far above the row the camera looks down, in radians.
constexpr float Elevation = 0.35f;

// The box around the vertices of every mesh of the model, as drawn without animation; false when
// the model has no vertex.
bool ModelBounds(TModel& model, TVec3& low, TVec3& high)
{
    // Until the first vertex arrives, low and high are not read, so the caller need not initialise
    // them. Without a vertex they are left untouched.
    bool found = false;
    const auto include = [&](const TVec3& p)
    {
        low = found ? TVec3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)) : p;
        high = found ? TVec3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)) : p;
        found = true;
    };
    TModel::TMeshDataList& entries = model.GetMeshes();
    for (auto entry = entries.Begin(); !(entry == entries.End()); ++entry)
    {
        TMesh* mesh = entry->mesh.get();
        if (!mesh)
            continue;
        const int count = mesh->GetVertexCount();
        // A mesh offers its vertices as one of two types, and the getter that returns a pointer
        // decides which is read. A mesh that gives neither adds nothing to the box.
        if (const TNormalVertex* vertices = mesh->GetNormalVertices())
            for (int i = 0; i < count; ++i)
                include(vertices[i].position);
        else if (const TColorVertex* vertices = mesh->GetColorVertices())
            for (int i = 0; i < count; ++i)
                include(vertices[i].position);
    }
    return found;
}

TMaterial GreyMaterial()
{
    TMaterial material;
    material.diffuse = TColor(0.8f, 0.8f, 0.8f, 1);
    material.ambient = TColor(0.3f, 0.3f, 0.3f, 1);
    return material;
}

// A template so that the lit and the toon effect, created as different classes, get the same
// material and states.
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
    // Callers get null both when the texture could not be created and when its pixels could not be
    // locked.
    if (texture == nullptr || !texture->Lock(pixels, pitch, 0))
        return nullptr;
    // The pitch can be ignored because there is just one row.
    std::copy(row.begin(), row.end(), pixels);
    texture->Unlock();
    return texture;
}

} // namespace

bool TViewerScene::Open(const std::vector<TString>& names)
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
    // Two pixels, dark then light, are the two bands of the toon shading.
    toon->SetShadingTexture(RowTexture({0xFF506070u, 0xFFE0E8F0u}));
    m_toon = toon;
    // The ink pass is attached to a clone, so m_toon goes on drawing without outlines. The clone
    // is taken after the textures and states are set.
    std::shared_ptr<TEffect> toonInked = toon->Clone();
    toonInked->SetNextPass(TInkingEffect::Create());
    m_toonInked = toonInked;

    for (const TString& name : names)
    {
        // Taken before opening, so that the lines read back later belong to this file and not to
        // an earlier one.
        const std::uintmax_t mark = LogMark();
        const std::size_t shown = m_models.size();
        const std::shared_ptr<TContainerFile> container = TContainerFile::Open(name, true);
        if (container)
            AddContainer(container);
        // Success is judged by whether the model list grew, since a container can open and still
        // hold nothing to show.
        if (m_models.size() > shown)
            continue;
        std::string reason = LogLinesSince(mark);
        if (reason.empty())
            reason = UnloggedReason(name, container && container->GetLoadState() == TAsset::Loaded);
        LogError(TString::Printf("ModelViewer: %s shows nothing: %s", name.c_str(), reason.c_str()));
    }
    // Both steps need the complete list: the gap depends on the widest model, and the look is
    // applied to the models present now.
    Arrange();
    ApplyLook();
    return !m_models.empty();
}

void TViewerScene::AddContainer(const std::shared_ptr<TContainerFile>& container)
{
    // Keeps the container alive for as long as the scene is, even when it added no model.
    m_containers.push_back(container);
    TModelList& models = container->GetModels();
    for (auto model = models.Begin(); !(model == models.End()); ++model)
        AddModel(*model);
    // A file with meshes but no models is still shown: its meshes are gathered into one model
    // without a skeleton, with null as their own effect.
    if (models.IsEmpty() && !container->GetMeshes().IsEmpty())
    {
        TModel::TMeshDataList entries;
        TMeshList& meshes = container->GetMeshes();
        for (auto mesh = meshes.Begin(); !(mesh == meshes.End()); ++mesh)
            entries.PushBack({*mesh, TString(), nullptr, true});
        AddModel(std::make_shared<TSkinnedModel>("meshes", nullptr, entries, TMat4()));
    }
    TAnimationList& animations = container->GetAnimations();
    // Only the file's first animation plays. Its instance runs on the shared clock, which moves
    // when Update sets it.
    if (!animations.IsEmpty())
        m_animations.push_back(std::make_shared<T3dAnimationInstance>(*animations.Begin(), m_clock));
}

void TViewerScene::AddModel(const std::shared_ptr<TModel>& model)
{
    TShownModel shown;
    shown.model = model;
    TModel::TMeshDataList& entries = model->GetMeshes();
    // Must happen before ApplyLook replaces the entries' effects. They are stored in entry order,
    // because ApplyLook puts them back by position.
    for (auto entry = entries.Begin(); !(entry == entries.End()); ++entry)
        shown.ownEffects.push_back(entry->effect);
    ModelBounds(*model, shown.low, shown.high);
    m_models.push_back(std::move(shown));
}

// Lines the models up along x, leaving y and z as modelled, then derives the sphere the camera
// frames. For two cubes from -1 to 1 the gap is 0.5: the first moves by 1 to cover 0 to 2, the
// second by 3.5 to cover 2.5 to 4.5. The centre is then at x = 2.25 and the radius, half the box's
// diagonal, about 2.66.
void TViewerScene::Arrange()
{
    float widest = 0.0f;
    for (const TShownModel& shown : m_models)
        widest = std::max(widest, shown.high.x - shown.low.x);
    // When no model has any width, a gap of 1 still keeps them apart.
    const float gap = widest > 0.0f ? GapShare * widest : 1.0f;
    float x = 0.0f;
    TVec3 low, high;
    for (std::size_t i = 0; i < m_models.size(); ++i)
    {
        TShownModel& shown = m_models[i];
        shown.offset = TVec3(x - shown.low.x, 0.0f, 0.0f);
        const TVec3 placedLow = shown.low + shown.offset;
        const TVec3 placedHigh = shown.high + shown.offset;
        low = i == 0 ? placedLow
                     : TVec3(std::min(low.x, placedLow.x), std::min(low.y, placedLow.y),
                             std::min(low.z, placedLow.z));
        high = i == 0 ? placedHigh
                      : TVec3(std::max(high.x, placedHigh.x), std::max(high.y, placedHigh.y),
                              std::max(high.z, placedHigh.z));
        x = placedHigh.x + gap;
    }
    m_centre = (low + high) * 0.5f;
    const float radius = (high - low).Length() * 0.5f;
    // A row without extent gets radius 1, as Draw derives the camera distance and both clip planes
    // from it and a zero would collapse them.
    m_radius = radius > 0.0f ? radius : 1.0f;
}

void TViewerScene::NextLook()
{
    // The remainder wraps the last look round to the first.
    m_look = static_cast<Look>((m_look + 1) % LookCount);
    ApplyLook();
}

void TViewerScene::ApplyLook()
{
    // In the Own look this choice is not used; the loop takes the remembered effects instead.
    const std::shared_ptr<TEffect>& effect = m_look == Lit ? m_lit : m_look == Toon ? m_toon : m_toonInked;
    for (const TShownModel& shown : m_models)
    {
        TModel::TMeshDataList& entries = shown.model->GetMeshes();
        // Runs in step with the entries, so a model's mesh list must keep its length and order
        // after AddModel.
        std::size_t index = 0;
        for (auto entry = entries.Begin(); !(entry == entries.End()); ++entry, ++index)
            entry->effect = m_look == Own ? shown.ownEffects[index] : effect;
    }
}

void TViewerScene::Update(float elapsedSeconds)
{
    // A long stall, such as loading, moves the scene by at most MaxStep, and a negative time does
    // not move it back.
    const float step = std::clamp(elapsedSeconds, 0.0f, MaxStep);
    // 0.6 radians a second, a full circle in about ten and a half seconds.
    m_angle += 0.6f * step;
    m_time += step;
    // The clock counts whole milliseconds. The sum is kept in seconds as a float, so fractions of
    // a millisecond are not lost at each frame.
    m_clock->SetTime(static_cast<std::int32_t>(m_time * 1000.0f));
    for (const std::shared_ptr<T3dAnimationInstance>& animation : m_animations)
    {
        // Loops by starting again from zero; the time past the end is dropped.
        if (animation->GetElapsedTime() > animation->GetAnimation()->GetDuration())
            animation->SetTime(0.0f);
    }
}

void TViewerScene::Draw()
{
    TRenderer& renderer = TRenderer::GetInstance();
    // EndDraw is called only after BeginDraw succeeded, and End3d only after Begin3d did. An early
    // return added between them would break the pairing.
    if (!renderer.BeginDraw())
        return;
    // Depth is cleared to 1, the value Perspective gives the far plane, so whatever lies nearer
    // passes the depth test.
    if (D3DDevice* device = DeviceFramework::Instance().GetDevice())
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040u, 1.0f, 0);
    if (renderer.Begin3d())
    {
        TLight sun;
        sun.type = TLight::Directional;
        sun.direction = TVec3(-0.4f, -0.7f, 0.6f);
        sun.enabled = true;
        renderer.GetState().SetSceneLights({sun});
        const TRect viewport = renderer.GetViewport();
        // The max avoids a division by zero for a viewport without height.
        const float aspect = static_cast<float>(viewport.right - viewport.left) /
                             static_cast<float>(std::max(1, viewport.bottom - viewport.top));
        // Far enough for the sphere around the models to fit the narrower field of view.
        const float halfField = std::min(FieldOfView, 2.0f * std::atan(aspect * std::tan(FieldOfView / 2))) / 2;
        // A sphere of radius r touches the edges of the view at the distance r / sin(half angle);
        // 1.05 adds a small margin. At 800 by 600 the vertical angle is the narrower, its half is
        // 0.45, and the distance comes to about 2.41 r.
        const float distance = 1.05f * m_radius / std::sin(halfField);
        // At angle 0 the eye is on the -z side, raised by the elevation and looking towards +z.
        // The offset keeps the length distance at every angle.
        const TVec3 eye = m_centre + TVec3(distance * std::cos(Elevation) * std::sin(m_angle),
                                           distance * std::sin(Elevation),
                                           -distance * std::cos(Elevation) * std::cos(m_angle));
        renderer.SetViewMatrix(LookAt(eye, m_centre, TVec3(0, 1, 0)));
        // The near plane stays above zero and in front of the sphere, the far plane a radius
        // behind it. For radius 1 they lie at about 0.07 and 4.41, with the sphere between 1.41
        // and 3.41.
        renderer.SetProjectionMatrix(
            Perspective(FieldOfView, aspect, 0.05f * (distance - m_radius) + 0.001f * distance, distance + 2 * m_radius));
        for (TShownModel& shown : m_models)
        {
            TMat4 world;
            // The offset goes into the fourth row, where the row-vector layout keeps translations.
            world.m[3][0] = shown.offset.x;
            world.m[3][1] = shown.offset.y;
            world.m[3][2] = shown.offset.z;
            // Every model is handed the animations of all the files, not just those of its own.
            shown.model->Draw(shown.model->GetMeshes(), m_animations, world);
        }
        renderer.End3d();
    }
    renderer.EndDraw();
}

// Copies the render target into system memory, where it can be locked and read, and saves it as a
// PNG. A failing step leaves saved false, and the surfaces obtained by then are still released at
// the end.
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
    // GetRenderTargetData needs a system memory surface of the target's size and format, hence the
    // size taken from its description.
    if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                            &copy) == D3D_OK &&
        device->GetRenderTargetData(backBuffer, copy) == D3D_OK)
    {
        D3DLockedRect locked{};
        if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK)
        {
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(desc.Width) * desc.Height);
            // Copied row by row because the locked pitch may be larger than the row itself, which
            // is 3200 bytes at a width of 800. The vector holds the rows without gaps.
            for (std::uint32_t y = 0; y < desc.Height; ++y)
                std::memcpy(&pixels[y * desc.Width],
                            static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch,
                            desc.Width * 4);
            copy->UnlockRect();
            // The target's alpha is whatever drawing left there; setting it to 255 keeps the
            // picture from having transparent spots.
            for (std::uint32_t& pixel : pixels)
                pixel |= 0xFF000000u;
            saved = SavePng(fileName, reinterpret_cast<const std::uint8_t*>(pixels.data()), desc.Width,
                            desc.Height, desc.Width * 4);
        }
    }
    if (copy != nullptr)
        copy->Release();
    // GetRenderTarget added a reference to the surface, which has to be given back on success and
    // failure alike.
    backBuffer->Release();
    return saved;
}

} // namespace HV50
