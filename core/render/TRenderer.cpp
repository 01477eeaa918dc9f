/*
 * Keeps the renderer's frame, mode and matrix bookkeeping on top of the back end and the device
 * view. A caller opens a block with BeginDraw or BeginRenderTarget, enters 2D or 3D mode, draws
 * through the current effect chain into the draw cache, then closes the mode and the block in
 * reverse order. Flags in TRendererState decide which calls are accepted, and the 2D default flags
 * let Begin2d skip matrices that are still in place. Vertices wait in the cache, so a change of
 * transform, viewport, clip or target flushes them first, under the state they were added with.
 */
#include "core/render/TRenderer.h"

#include "compat/DeviceFramework.h"
#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/base/TColor32.h"
#include "core/render/T2dEffect.h"
#include "core/render/TBlendMode.h"
#include "core/render/TDrawCache.h"
#include "core/render/TFontCache.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TRendererState.h"
#include "core/render/TTextGraphic.h"
#include "core/render/TTexture.h"
#include "core/render/TTextureTracker.h"
#include "core/render/TVertexArray.h"

#include <algorithm>
#include <chrono>
#include <climits>

namespace HV50
{

namespace
{

TRenderer* g_instance = nullptr;

// Counts from its first call, not from program start. The value wraps to 0 after 2^32 ms, about
// 49.7 days.
std::uint32_t SteadyMilliseconds()
{
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

TRenderer::TTimer g_timer = &SteadyMilliseconds;

} // namespace

// Built on first use. The pointer is set after the constructor returns, so code run by the
// constructor must not come back here: it would build another renderer.
TRenderer& TRenderer::GetInstance()
{
    if (g_instance == nullptr)
        g_instance = new TRenderer();
    return *g_instance;
}

// Deleting null does nothing, so a call before first use or a second call is harmless. References
// taken from GetInstance dangle afterwards, and the next GetInstance builds a fresh renderer.
void TRenderer::DestroyInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

void TRenderer::SetTimer(TTimer timer)
{
    // The pointer is not null at any time, so EndDraw calls it without a check.
    g_timer = timer != nullptr ? timer : &SteadyMilliseconds;
}

TRenderer::TRenderer()
    : m_state(std::make_unique<TRendererState>()), m_impl(std::make_unique<TRendererImpl>())
{
    m_state->drawCache = std::make_unique<TDrawCache>(*m_impl);
    m_state->default2dEffect = T2dEffect::Create();
}

TRenderer::~TRenderer()
{
    // The tracker is reset while there is still a device: destroying the back end shuts the device
    // down.
    TTextureTracker::GetInstance().Reset();
    m_impl.reset();
    m_state.reset();
}

bool TRenderer::IsDrawing() const
{
    return m_state->drawing || m_state->inRenderTarget;
}

bool TRenderer::IsIn2d() const
{
    return m_state->in2d;
}

bool TRenderer::IsIn3d() const
{
    return m_state->in3d;
}

// Also true outside a block: it says where drawing would go, not that a frame is open.
bool TRenderer::IsDrawingToBackBuffer() const
{
    return !m_state->inRenderTarget;
}

std::shared_ptr<T2dEffect> TRenderer::GetDefault2dEffect() const
{
    return m_state->default2dEffect;
}

void TRenderer::Flush()
{
    m_state->drawCache->Flush();
}

bool TRenderer::BeginDraw()
{
    // A second scene inside an open one would fail and cost the open frame its state.
    if (IsDrawing())
    {
        Log("TRenderer::BeginDraw called inside an open drawing block");
        return false;
    }
    TTextureTracker::GetInstance().BeginFrame();
    // Taken before the scene begins and given back at once if that fails, so a false answer leaves
    // the caller nothing to undo.
    m_state->deviceLock.Lock();
    m_state->drawing = m_impl->BeginDraw();
    if (!m_state->drawing)
        m_state->deviceLock.Unlock();
    return m_state->drawing;
}

// Refuses a render-target block too; that one has to be closed by EndRenderTarget, which also
// switches the target back.
void TRenderer::EndDraw()
{
    if (!m_state->drawing || m_state->inRenderTarget)
    {
        Log("TRenderer::EndDraw called outside of a BeginDraw block");
        return;
    }
    Flush();
    m_state->stats.EndFrame(g_timer(), TTextureTracker::GetInstance().GetFrameBytes(), m_state->fpsLog);
    // The drawing flag stays up until the overlay is done. Begin2d would refuse without an open
    // block, and the overlay's fill would open a frame of its own.
    if (m_state->debugOverlay)
        DrawDebugOverlay();
    m_impl->EndDraw();
    m_state->drawing = false;
    m_state->deviceLock.Unlock();
}

bool TRenderer::BeginRenderTarget(const std::shared_ptr<TTexture>& texture)
{
    // Waiting geometry belongs to the target in force so far. The flush precedes the check, so a
    // refused call sends the batch out as well.
    Flush();
    TRendererState& state = *m_state;
    if (IsDrawing())
        return false;
    state.deviceLock.Lock();
    // Raised before the switch, so IsDrawing is already true while the back end changes targets;
    // the result then corrects it.
    state.inRenderTarget = true;
    const bool switched = m_impl->SetRenderTarget(texture);
    state.inRenderTarget = switched;
    state.drawing = switched;
    m_view.SetDrawingToTexture(switched);
    if (!switched)
        state.deviceLock.Unlock();
    ClearDepth(1.0f);
    return switched;
}

void TRenderer::EndRenderTarget()
{
    TRendererState& state = *m_state;
    if (!state.inRenderTarget)
        return;
    // Must come before the back end switches back, or the last batch would land in the wrong
    // target.
    Flush();
    m_impl->EndRenderTarget();
    state.inRenderTarget = false;
    state.drawing = false;
    m_view.SetDrawingToTexture(false);
    state.deviceLock.Unlock();
}

bool TRenderer::Begin2d()
{
    TRendererState& state = *m_state;
    if (state.in2d)
    {
        Log("Begin2d called when already in Begin2d state");
        return false;
    }
    if (state.in3d)
    {
        Log("Begin2d called when already in Begin3d state");
        return false;
    }
    if (!IsDrawing())
    {
        Log("ERROR: Calling Begin2d outside of a BeginDraw or BeginRenderTarget block!");
        return false;
    }
    // Has to happen before in2d is set, because SetEffect ignores calls in 2D mode. The settings
    // below are made again on each entry, so changes from an earlier block do not carry over.
    SetEffect(state.default2dEffect);
    T2dEffect& effect = *state.default2dEffect;
    effect.SetWriteAlpha(true);
    effect.SetBlendSourceAlpha(true);
    effect.SetTextureAddressModes(0, 0);
    effect.SetBlendMode(BlendAlpha);
    effect.SetTextureFilter(1);
    effect.SetDepthTest(false);
    effect.SetDepthWrite(false);
    effect.SetCullMode(1);
    if (!state.viewIs2dDefault)
    {
        // SetViewMatrix lowers the flag, so it is raised after the call. The world matrix and the
        // projection below follow the same order.
        SetViewMatrix(TMat4());
        state.viewIs2dDefault = true;
    }
    if (!state.worldIs2dDefault)
    {
        SetWorldMatrix(TMat4());
        state.worldIs2dDefault = true;
    }
    // The back end's 2D states outlast End2d: of two 2D blocks in a row, the second skips this
    // call. Begin3d lowers the flag.
    if (!state.backEndIn2d)
        state.backEndIn2d = m_impl->Begin2dStates();
    state.in2d = state.backEndIn2d;
    if (!state.projectionIs2dDefault)
    {
        SetOrthoProjection(0.0f, 1.0f);
        state.projectionIs2dDefault = true;
    }
    return state.in2d;
}

// View and world go back to identity if they were changed inside the block. The setters leave
// their flags down, so the next Begin2d sends the identity once more.
void TRenderer::End2d()
{
    TRendererState& state = *m_state;
    if (!state.in2d)
    {
        Log("End2d called when not in Begin2d state");
        return;
    }
    if (!IsDrawing())
        Log("ERROR: Calling End2d after EndDraw or EndRenderTarget!");
    if (!state.viewIs2dDefault)
        SetViewMatrix(TMat4());
    if (!state.worldIs2dDefault)
        SetWorldMatrix(TMat4());
    state.in2d = false;
}

// Starts from identity in all three transforms, so a caller sets its camera after this call, not
// before. The setters also lower the three 2D default flags, which makes the next Begin2d put its
// own matrices back.
bool TRenderer::Begin3d()
{
    TRendererState& state = *m_state;
    if (state.in2d)
    {
        Log("Begin3d called when already in Begin2d state");
        return false;
    }
    if (state.in3d)
    {
        Log("Begin3d called when already in Begin3d state");
        return false;
    }
    if (!IsDrawing())
    {
        Log("ERROR: Calling Begin3d outside of a BeginDraw or BeginRenderTarget block!");
        return false;
    }
    state.backEndIn2d = false;
    SetViewMatrix(TMat4());
    SetWorldMatrix(TMat4());
    SetProjectionMatrix(TMat4());
    state.in3d = m_impl->Begin3dStates();
    return state.in3d;
}

// Leaves the projection as it is; its flag is down since Begin3d, so Begin2d will replace it.
void TRenderer::End3d()
{
    TRendererState& state = *m_state;
    if (!state.in3d)
    {
        Log("End3d called when not in Begin3d state");
        return;
    }
    if (!IsDrawing())
        Log("Calling End3d after EndDraw or EndRenderTarget!");
    SetWorldMatrix(TMat4());
    SetViewMatrix(TMat4());
    state.in3d = false;
}

void TRenderer::SetEffect(const std::shared_ptr<TEffect>& effect)
{
    if (m_state->in2d)
        return;
    // Cached geometry was added under the old effect. Setting the same effect again lets the batch
    // go on growing.
    if (effect != m_state->effect)
        Flush();
    m_state->effect = effect;
}

void TRenderer::DrawVertices(std::uint32_t primitiveType, const TVertexArray& vertices)
{
    if (!m_state->in2d && !m_state->in3d)
    {
        Log("DrawVertices called when not in Begin2d or Begin3d state");
        return;
    }
    DrawThroughEffects(primitiveType, vertices, nullptr, 0);
}

void TRenderer::DrawIndexedVertices(std::uint32_t primitiveType, const TVertexArray& vertices,
                                    const std::uint16_t* indices, std::uint32_t indexCount)
{
    if (!m_state->in2d && !m_state->in3d)
    {
        Log("DrawIndexedVertices called when not in Begin2d or Begin3d state");
        return;
    }
    DrawThroughEffects(primitiveType, vertices, indices, indexCount);
}

// Draws the geometry once for each effect in the chain. With two effects the first pass is flushed
// at once, while the second stays in the cache, where later draws can join it. Without an effect
// nothing is drawn.
void TRenderer::DrawThroughEffects(std::uint32_t primitiveType, const TVertexArray& vertices,
                                   const std::uint16_t* indices, std::uint32_t indexCount)
{
    TRendererState& state = *m_state;
    if (!state.effect)
        return;
    // The effect may be the same object and still have new settings; the waiting geometry was
    // added under the old ones.
    if (state.effect->CheckChanged())
        Flush();
    for (TEffect* effect = state.effect.get(); effect != nullptr; effect = effect->GetNext().get())
    {
        m_impl->SetTexture(state.SetTexture(effect->GetTexture()));
        // False from Apply keeps this pass out of the cache, and AfterDraw receives the geometry
        // instead.
        if (!effect->Apply(*m_impl, state))
            effect->AfterDraw(state, primitiveType, vertices, indices, indexCount);
        else if (indices != nullptr)
            state.drawCache->AddIndexedPrimitives(
                primitiveType, vertices, indices,
                static_cast<std::int32_t>(std::min<std::uint32_t>(indexCount, INT32_MAX)));
        else
            state.drawCache->AddPrimitives(primitiveType, vertices);
        // Each further pass reaches the device with its own states.
        if (effect->GetNext())
            Flush();
    }
}

void TRenderer::FillRect(const TRect& rect, const TColor& colour, const std::shared_ptr<TTexture>& target)
{
    // The fills below bypass the cache, so earlier drawing has to go out first to end up
    // underneath.
    Flush();
    if (target && target->IsRenderTarget())
    {
        FillRenderTarget(rect, colour, target);
        return;
    }
    if (target)
    {
        const auto width = static_cast<std::int32_t>(target->GetWidth());
        const auto height = static_cast<std::int32_t>(target->GetHeight());
        // A rectangle that just touches an edge, such as left equal to width, gets past this test
        // and comes out empty, which FillPixels drops. On a target 64 pixels wide, 60 to 80 is cut
        // to 60 to 64.
        if (rect.left > width || rect.top > height || rect.right < 0 || rect.bottom < 0)
            return;
        FillPixels(TRect(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width),
                         std::min(rect.bottom, height)),
                   colour, *target);
        return;
    }
    const TRendererState& state = *m_state;
    const TRect viewport = GetViewport();
    // The rectangle counts from the viewport's corner. With the viewport (100, 50, 300, 250), the
    // rectangle (-10, 0, 50, 20) moves to (90, 50, 150, 70) and is cut to (100, 50, 150, 70).
    TRect r = TRect::Intersect(TRect(rect.left + viewport.left, rect.top + viewport.top,
                                     rect.right + viewport.left, rect.bottom + viewport.top),
                               viewport);
    if (r.left > state.virtualWidth || r.top > state.virtualHeight || r.right < 0 || r.bottom < 0)
        return;
    r = TRect(std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, state.virtualWidth),
              std::min(r.bottom, state.virtualHeight));
    FillOnDevice(r, colour);
    m_state->projectionIs2dDefault = false;
}

void TRenderer::FillRenderTarget(const TRect& rect, const TColor& colour,
                                 const std::shared_ptr<TTexture>& target)
{
    const TRect whole(0, 0, static_cast<std::int32_t>(target->GetWidth()),
                      static_cast<std::int32_t>(target->GetHeight()));
    // Viewport and clip cover the whole texture, so the rectangle counts from its top left corner.
    // They are popped whether or not the block opens.
    PushViewport(whole);
    PushClipRect(whole);
    if (BeginRenderTarget(target))
    {
        // Passing no target takes the device path; passing it again would come straight back here.
        FillRect(rect, colour);
        EndRenderTarget();
    }
    else
    {
        Log("Attempt to draw to a render target texture with FillRect, and BeginRenderTarget() failed");
    }
    PopClipRect();
    PopViewport();
}

void TRenderer::FillPixels(const TRect& rect, const TColor& colour, TTexture& target)
{
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        return;
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0; // in pixels
    if (!target.Lock(pixels, pitch, TTexture::LockReadWrite))
        return;
    const std::uint32_t packed = TColor32(colour).argb;
    // The pitch may exceed the width, so rows are found through it: with pitch 64, row 2 and left
    // 3 start at pixel 2 * 64 + 3 = 131. The right and bottom edges are exclusive.
    for (std::int32_t y = rect.top; y < rect.bottom; ++y)
        std::fill(pixels + y * pitch + rect.left, pixels + y * pitch + rect.right, packed);
    target.Unlock();
}

// Draws one quad directly through the back end and then undoes its preparations in reverse order:
// the 2D mode it began, the 3D mode it interrupted, the frame it opened, the pending device state.
void TRenderer::FillOnDevice(TRect rect, const TColor& colour)
{
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        return;
    TRendererState& state = *m_state;
    const TDeviceStateCache saved = m_impl->GetPendingState();
    const bool opened = !IsDrawing();
    if (opened && !BeginDraw())
    {
        m_impl->SetPendingState(saved);
        return;
    }
    const bool was2d = state.in2d;
    const bool was3d = state.in3d;
    TMat4 world, view, projection;
    if (was3d)
    {
        // Read before End3d, which resets world and view. Begin3d below resets all three, so they
        // are restored after it.
        world = WorldMatrix();
        view = ViewMatrix();
        projection = ProjectionMatrix();
        End3d();
    }
    if (!was2d)
        Begin2d();

    const TRect viewport = GetViewport();
    // The quad is given relative to the viewport's corner: with the viewport at left 100, a fill
    // from 150 starts at 50.
    const float left = static_cast<float>(rect.left - viewport.left);
    const float top = static_cast<float>(rect.top - viewport.top);
    const float right = static_cast<float>(rect.right - viewport.left);
    const float bottom = static_cast<float>(rect.bottom - viewport.top);
    const std::uint32_t packed = TColor32(colour).argb;
    const TVertexColorUv quad[4] = {{left, top, 0.0f, packed, 0.0f, 0.0f},
                                    {right, top, 0.0f, packed, 1.0f, 0.0f},
                                    {right, bottom, 0.0f, packed, 1.0f, 1.0f},
                                    {left, bottom, 0.0f, packed, 0.0f, 1.0f}};
    m_impl->SetTexture(nullptr);
    // Copy blending replaces the old colour instead of mixing with it. With depth test and write
    // off, the fill covers what is there and leaves the depth buffer alone.
    m_impl->SetBlendMode(BlendCopy);
    m_impl->SetAlphaTestRef(0);
    m_impl->SetDepthWrite(false);
    m_impl->SetDepthTest(false);
    m_impl->Draw(D3DPT_TRIANGLEFAN, TVertexArray::CreateColorUv2d(quad, 4));

    if (!was2d)
        End2d();
    if (was3d)
    {
        Begin3d();
        SetWorldMatrix(world);
        SetViewMatrix(view);
        SetProjectionMatrix(projection);
    }
    if (opened)
        EndDraw();
    m_impl->SetPendingState(saved);
}

void TRenderer::DrawDebugOverlay()
{
    TRendererState& state = *m_state;
    // Built on first use and kept in the state; later frames change just its text.
    if (!state.overlayText)
        state.overlayText = TTextGraphic::Create(TString(), 512, 512, 0, TFontCache::FallbackFontName, 16,
                                                 TColor(1.0f, 0.0f, 0.0f, 1.0f));
    const TString text =
        state.stats.FormatOverlayText(GetSettingBool("cheatmode"), GetSetting("current_sprite_count").ToInt(),
                                      GetMemoryInUse(), GetMemoryPeak());
    // False if the caller left 2D mode open, and then it is not ended here either.
    const bool began = Begin2d();
    FillRect(TRect(0, 0, 320, 64), TColor(0.0f, 0.0f, 0.0f, 0.0f));
    state.overlayText->SetText(text);
    const float position[2] = {0.0f, 0.0f};
    state.overlayText->Draw(position, 512, 1.0f, 1.0f, nullptr);
    if (began)
        End2d();
}

// An unknown key is dropped without a log.
void TRenderer::SetOption(const TString& key, const TString& value)
{
    TRendererState& state = *m_state;
    if (key == "initcache")
    {
        state.drawCache->EnsureCapacity();
        return;
    }
    if (key == "fps")
        state.fpsLog = value.ToInt() != 0;
    else if (key == "width")
        state.virtualWidth = value.ToInt();
    else if (key == "height")
        state.virtualHeight = value.ToInt();
    else if (key == "failure")
        Log(TString("DirectX Failure: %s") % value);
}

TString TRenderer::GetOption(const TString& key) const
{
    // The || binds tighter than the ?:, so either condition alone gives "1".
    if (key == "gfxnull")
        return DeviceFramework::Instance().GetDevice() == nullptr || GetSetting("shutdown") == "1" ? "1"
                                                                                                   : "0";
    return TString();
}

bool TRenderer::ToggleDebugInfo()
{
    const bool was = m_state->debugOverlay;
    m_state->debugOverlay = !was;
    return was;
}

// The three matrix setters end here; the flush draws waiting vertices with the old matrix.
void TRenderer::SetTransform(std::uint32_t transform, const TMat4& matrix)
{
    Flush();
    m_view.SetTransform(transform, matrix);
}

void TRenderer::SetWorldMatrix(const TMat4& matrix)
{
    m_state->worldIs2dDefault = false;
    SetTransform(D3DTS_WORLD, matrix);
}

void TRenderer::SetViewMatrix(const TMat4& matrix)
{
    m_state->viewIs2dDefault = false;
    SetTransform(D3DTS_VIEW, matrix);
}

void TRenderer::SetProjectionMatrix(const TMat4& matrix)
{
    m_state->projectionIs2dDefault = false;
    SetTransform(D3DTS_PROJECTION, matrix);
}

TMat4 TRenderer::WorldMatrix() const
{
    return m_view.GetTransform(D3DTS_WORLD);
}

TMat4 TRenderer::ViewMatrix() const
{
    return m_view.GetTransform(D3DTS_VIEW);
}

TMat4 TRenderer::ProjectionMatrix() const
{
    return m_view.GetTransform(D3DTS_PROJECTION);
}

void TRenderer::SetOrthoProjection(float nearZ, float farZ)
{
    Flush();
    // The depth range may differ from the 0 to 1 of Begin2d, so the flag goes down; Begin2d raises
    // it after its own call.
    m_state->projectionIs2dDefault = false;
    m_view.SetOrthoProjection(nearZ, farZ);
}

TRect TRenderer::GetViewport() const
{
    return m_view.GetViewport();
}

// Replaces the top of the stack. The 2D projection depends on the viewport, so a change also
// lowers its flag.
void TRenderer::SetViewport(const TRect& viewport)
{
    std::vector<TRect>& stack = m_state->viewportStack;
    if (stack.empty())
    {
        stack.push_back(viewport);
        m_state->projectionIs2dDefault = false;
        Flush();
    }
    else if (stack.back() != viewport)
    {
        m_state->projectionIs2dDefault = false;
        Flush();
        stack.back() = viewport;
    }
    m_view.SetViewport(viewport);
}

void TRenderer::PushViewport(const TRect& viewport)
{
    std::vector<TRect>& stack = m_state->viewportStack;
    // The first push keeps the viewport in force as the base, so that the pop restores it.
    if (stack.empty())
        stack.push_back(GetViewport());
    // Adds a copy of the current viewport, which SetViewport then overwrites. With A in force and
    // an empty stack, pushing B gives A, A and then A, B.
    stack.push_back(GetViewport());
    SetViewport(viewport);
}

void TRenderer::PopViewport()
{
    std::vector<TRect>& stack = m_state->viewportStack;
    if (stack.size() < 2)
        return;
    // Done while the entry to drop is still on top: A, B becomes A, A and then A. After an earlier
    // pop, SetViewport would find A already there, see no change and skip the flush.
    SetViewport(stack[stack.size() - 2]);
    stack.pop_back();
}

// The first rectangle becomes the base entry: after pushes of A and B, one pop brings A back and
// further pops do nothing.
void TRenderer::PushClipRect(const TRect& clip)
{
    Flush();
    m_state->clipStack.push_back(clip);
    m_view.SetClipRect(clip);
}

void TRenderer::PopClipRect()
{
    std::vector<TRect>& stack = m_state->clipStack;
    if (stack.size() < 2)
        return;
    Flush();
    stack.pop_back();
    m_view.SetClipRect(stack.back());
}

TRect TRenderer::GetClipRect() const
{
    const std::vector<TRect>& stack = m_state->clipStack;
    return stack.empty() ? TRect() : stack.back();
}

// Waiting geometry has to be tested against the old depth values before they are wiped.
void TRenderer::ClearDepth(float z)
{
    Flush();
    m_view.ClearDepth(z);
}

} // namespace HV50
