#pragma once

#include "core/base/TString.h"
#include "core/sprite/TSprite.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class TAnimatedTexture;
class TAnimation;
class T2dAnimationInstance;
class TClock;

// A sprite whose picture is an animated texture: it shows one frame of it and can play one of
// its timelines, which each draw advances. Main thread only.
class TAnimatedSprite : public TSprite
{
public:
    static const void* ClassId();
    static std::shared_ptr<TAnimatedSprite> Create(std::int32_t layer);

    explicit TAnimatedSprite(std::int32_t layer);
    // Stops a running animation.
    ~TAnimatedSprite() override;

    const char* GetClassName() const override { return "TAnimatedSprite"; }
    bool IsKindOf(const void* classId) const override;
    bool IsA(const void* classId) const override { return IsKindOf(classId); }
    // Advances the animation (taking a texture it switched to and its frame), then draws.
    void Draw(const TDrawSpec& parentSpec, std::int32_t depth) override;
    // The bounds of the frame as drawn: at its registration point and through its transform.
    TRect GetRect(const TDrawSpec& parentSpec, std::int32_t depth) override;
    bool HitTest(const TPoint& point, const TDrawSpec& parentSpec, std::int32_t alphaThreshold,
                 std::int32_t depth) override;
    // Any picture; an animated texture is shown from frame 0.
    void SetImage(const std::shared_ptr<TTexture>& image) override;

    // Indices below -1 are ignored; one past the texture's frames is kept but not shown.
    virtual void SetFrame(std::int32_t index);
    virtual std::int32_t GetFrame() const { return m_frame; }
    // The texture's frame count; 1 for any other picture.
    virtual std::int32_t GetFrameCount();

    const std::shared_ptr<TAnimatedTexture>& GetTexture() const { return m_texture; }
    // Also drives a running animation.
    void SetClock(const std::shared_ptr<TClock>& clock);
    const std::shared_ptr<TClock>& GetClock() const { return m_clock; }
    // The texture's timeline of that name; a name it does not have stops the animation.
    void PlayAnimation(const TString& name);
    // Empty stops the animation.
    void PlayAnimation(const std::shared_ptr<TAnimation>& animation);
    void StopAnimation();
    // Playing here or, as depth allows (-1: all the way), in an animated child.
    bool IsAnimating(std::int32_t depth) const;
    const std::shared_ptr<T2dAnimationInstance>& GetInstance() const { return m_instance; }

private:
    std::int32_t m_frame = 0;
    std::shared_ptr<TAnimatedTexture> m_texture;
    std::shared_ptr<T2dAnimationInstance> m_instance;
    std::shared_ptr<TClock> m_clock;
};

} // namespace HV50
