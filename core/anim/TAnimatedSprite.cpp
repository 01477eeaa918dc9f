/*
 * Draws a sprite whose picture is one frame of an animated texture. While an instance exists, Draw
 * updates it, takes over the texture that a timeline switch moved to, and then the frame the
 * instance answers; without one, m_frame stays as last set. The texture holds a single current
 * frame that other sprites may change, so Draw, HitTest and GetRect select m_frame on it before
 * handing over to TSprite. GetRect also works the frame's transform and registration point into
 * the bounds.
 */
#include "core/anim/TAnimatedSprite.h"

#include "core/anim/T2dAnimationInstance.h"
#include "core/anim/TAnimatedTexture.h"
#include "core/anim/TAnimatedTextureData.h"
#include "core/anim/TKeyFramedAnimation.h"
#include "core/base/TMat3.h"

namespace HV50
{

const void* TAnimatedSprite::ClassId()
{
    static const char id = 0;
    return &id;
}

std::shared_ptr<TAnimatedSprite> TAnimatedSprite::Create(std::int32_t layer)
{
    return std::make_shared<TAnimatedSprite>(layer);
}

TAnimatedSprite::TAnimatedSprite(std::int32_t layer) : TSprite(layer) {}

TAnimatedSprite::~TAnimatedSprite()
{
    // The instance is stopped first, while the clock and texture are still held here.
    StopAnimation();
    m_clock.reset();
    m_texture.reset();
}

bool TAnimatedSprite::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TSprite::IsKindOf(classId);
}

void TAnimatedSprite::SetImage(const std::shared_ptr<TTexture>& image)
{
    TSprite::SetImage(image);
    if (image == nullptr)
    {
        m_texture.reset();
        return;
    }
    m_texture = image->IsKindOf(TAnimatedTexture::ClassId())
                    ? std::static_pointer_cast<TAnimatedTexture>(image)
                    : nullptr;
    // Records frame 0 even for a plain image; a null image returns earlier and keeps the old
    // number.
    SetFrame(0);
}

void TAnimatedSprite::SetFrame(std::int32_t index)
{
    if (index < -1)
        return;
    m_frame = index;
    // -1 gets this far, as the instance answers it before its first update. An index past the last
    // frame is stored in m_frame but does not reach the texture here.
    if (m_texture != nullptr && index < m_texture->GetFrameCount())
    {
        m_texture->SetFrame(index);
        // The instance keeps a frame set by hand until a key frame shows another, since Draw reads
        // the frame back from it.
        if (m_instance != nullptr)
            m_instance->SetTextureFrame(index);
    }
}

std::int32_t TAnimatedSprite::GetFrameCount()
{
    return m_texture != nullptr ? m_texture->GetFrameCount() : 1;
}

void TAnimatedSprite::SetClock(const std::shared_ptr<TClock>& clock)
{
    m_clock = clock;
    // Changing the clock rewinds the instance, so a running animation starts again at key frame 0.
    if (m_instance != nullptr)
        m_instance->SetClock(clock);
}

void TAnimatedSprite::PlayAnimation(const TString& name)
{
    if (m_texture != nullptr)
        PlayAnimation(std::shared_ptr<TAnimation>(m_texture->GetTimeline(name)));
}

void TAnimatedSprite::PlayAnimation(const std::shared_ptr<TAnimation>& animation)
{
    if (animation == nullptr)
    {
        StopAnimation();
        return;
    }
    // Playing the same animation again restarts it, as the instance is new. m_frame keeps its
    // value until the next Draw updates that instance.
    m_instance = T2dAnimationInstance::Create(animation, m_clock);
}

void TAnimatedSprite::StopAnimation()
{
    if (m_instance == nullptr)
        return;
    m_instance->Stop();
    m_instance.reset();
}

bool TAnimatedSprite::IsAnimating(std::int32_t depth) const
{
    if (m_instance != nullptr && m_instance->IsPlaying())
        return true;
    if (depth == 0)
        return false;
    for (const std::shared_ptr<TSprite>& child : GetChildren())
    {
        // Depth 1 looks at the direct children only; a negative depth does not count down to 0 and
        // so covers the whole subtree. Children of other kinds are skipped together with what
        // hangs below them.
        if (child->IsKindOf(ClassId()) && static_cast<const TAnimatedSprite&>(*child).IsAnimating(depth - 1))
            return true;
    }
    return false;
}

void TAnimatedSprite::Draw(const TDrawSpec& parentSpec, std::int32_t depth)
{
    if (m_instance != nullptr)
    {
        // The instance may be replaced by the calls below: hold it for the update.
        const std::shared_ptr<T2dAnimationInstance> instance = m_instance;
        instance->Update();
        // Read before SetImage, whose SetFrame(0) would overwrite the instance's frame.
        const std::int32_t frame = instance->GetTextureFrame();
        if (const std::shared_ptr<TAnimatedTexture> switched = instance->TakePendingTexture())
            SetImage(switched);
        SetFrame(frame);
    }
    if (m_texture != nullptr)
        m_texture->SetFrame(m_frame);
    TSprite::Draw(parentSpec, depth);
}

bool TAnimatedSprite::HitTest(const TPoint& point, const TDrawSpec& parentSpec, std::int32_t alphaThreshold,
                              std::int32_t depth)
{
    if (m_texture != nullptr)
        m_texture->SetFrame(m_frame);
    return TSprite::HitTest(point, parentSpec, alphaThreshold, depth);
}

TRect TAnimatedSprite::GetRect(const TDrawSpec& parentSpec, std::int32_t depth)
{
    TDrawSpec& own = GetSpec();
    const TDrawSpec saved = own;
    if (m_texture != nullptr)
    {
        // The frame consulted is the one selected when the call starts: a shared texture may
        // hold another sprite's selection.
        if (m_texture->GetLoadState() == TAsset::Loaded)
        {
            const TAnimatedTextureData& data = m_texture->GetData();
            const std::int32_t selected = data.currentFrame;
            if (selected >= 0 && selected < static_cast<std::int32_t>(data.frames.size()) &&
                data.frames[static_cast<std::size_t>(selected)].HasTransform())
            {
                // The frame's transform comes first, as drawing applies it: F x own x parent.
                const float* t = data.frames[static_cast<std::size_t>(selected)].transform;
                TMat3 frameTransform;
                frameTransform.Set(t[0], t[1], 0.0f, t[2], t[3], 0.0f, t[4], t[5], 1.0f);
                // saved supplies the sprite's own transform because own.transform is the output.
                MultiplyMat3(own.transform, frameTransform, saved.transform);
            }
        }
        // The flag set here lasts only for this call: restoring saved clears it again, so the next
        // call takes the registration point of the frame then in m_frame, not the pivot kept
        // below.
        if (!(own.flags & TDrawSpec::CustomPivot))
        {
            own.flags |= TDrawSpec::CustomPivot;
            const TPoint registration = m_texture->GetRegistrationPoint(m_frame);
            own.pivot = TVec2(static_cast<float>(registration.x), static_cast<float>(registration.y));
        }
        m_texture->SetFrame(m_frame);
    }
    // The picture alone with the frame's placement; the children as drawn, without it.
    TRect rect = TSprite::GetRect(parentSpec, 0);
    const TVec2 pivot = own.pivot;
    own = saved;
    own.pivot = pivot; // the registration point stays as the origin
    if (depth != 0)
    {
        TDrawSpec spec;
        DrawSpecConcat(own, spec, parentSpec);
        for (const std::shared_ptr<TSprite>& child : GetChildren())
            rect = TRect::Union(rect, child->GetRect(spec, depth - 1));
    }
    return rect;
}

} // namespace HV50
