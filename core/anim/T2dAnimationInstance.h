#pragma once

#include "core/anim/T2dKeyFrame.h"
#include "core/anim/TAnimationInstance.h"
#include "core/base/TString.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class TAnimatedTexture;
class TKeyFramedAnimation;

// Plays a key-framed timeline: walks its key frames against the clock, runs their commands and
// their Lua code (in the window script, with the instance's own table gAnimData[key] as
// thisAnim), switches timelines, and tells its owner which texture frame to show.
class T2dAnimationInstance : public TAnimationInstance
{
public:
    // Key frames run in one update without taking time before the instance gives up and pauses:
    // a cycle of jumps or switches would otherwise never return.
    static constexpr std::int32_t MaxCommandsPerUpdate = 1000;

    // An empty clock is allowed: the instance runs one of its own.
    static std::shared_ptr<T2dAnimationInstance> Create(const std::shared_ptr<TAnimation>& animation,
                                                        const std::shared_ptr<TClock>& clock);
    T2dAnimationInstance(const std::shared_ptr<TAnimation>& animation, const std::shared_ptr<TClock>& clock);
    // Removes the instance's Lua table when one was made.
    ~T2dAnimationInstance() override;

    // Advances through the key frames that the time since the last update covers (at most
    // 200 ms of it).
    std::int32_t Update() override;
    void SetAnimation(const std::shared_ptr<TAnimation>& animation) override;
    // Keeps the elapsed time across the change of clock (which rewinds the timeline).
    void SetClock(const std::shared_ptr<TClock>& clock) override;
    // Resuming from a hold key frame moves on to the next key frame.
    void SetPaused(bool pause) override;
    // Rewinds to key frame 0, which is entered again; other offsets are not supported.
    void SetTime(float seconds) override;

    // The 2D animation that the animation is or stands for; empty when there is none.
    static std::shared_ptr<TKeyFramedAnimation>
    FindKeyFramedAnimation(const std::shared_ptr<TAnimation>& animation);

    // -1 before the first update, else the texture frame to show.
    std::int32_t GetTextureFrame() const { return m_keyFrameIndex == -1 ? -1 : m_textureFrame; }
    // The owner chose a frame itself; play goes on from it.
    void SetTextureFrame(std::int32_t frame) { m_textureFrame = frame; }
    // The texture a switch into another texture's timeline moved to; handed out once.
    std::shared_ptr<TAnimatedTexture> TakePendingTexture();
    std::int32_t GetKeyFrameCount() const;
    std::int32_t GetKeyFrameIndex() const { return m_keyFrameIndex; }
    // The key frame at the index; a hold that shows frame 0 when the index is outside.
    const T2dKeyFrame& GetCurrentKeyFrame() const;
    bool IsPlaying() const { return m_playing; }
    const std::shared_ptr<TKeyFramedAnimation>& GetTimeline() const { return m_timeline; }
    // The name of the instance's entry in gAnimData.
    const TString& GetLuaKey() const { return m_luaKey; }

private:
    // Past the last key frame: stays on it and stops playing.
    bool CheckEnd();
    // Runs the current key frame: 0 when the index moved to a key frame to run at once, else
    // how long the key frame holds.
    std::int32_t RunKeyFrameCommand();
    // Runs key frames until one takes time; answers that time. Past the command bound it logs
    // (once), pauses and answers 1.
    std::int32_t RunUntilTimeTaken();
    std::int32_t RunLuaKeyFrame(const T2dKeyFrame& keyFrame);
    bool SwitchToTimeline(const TString& target);
    void EnsureLuaTable();
    std::int32_t ElapsedMilliseconds() const;
    std::int32_t KeyFrameTime(const T2dKeyFrame& keyFrame) const;
    std::int32_t ResolveTime(std::int32_t time) const;

    std::shared_ptr<TKeyFramedAnimation> m_timeline;
    std::int32_t m_lastUpdateTime = 0;
    std::int32_t m_timeCredit = 0;
    std::int32_t m_keyFrameIndex = -1;
    std::int32_t m_textureFrame = -1;
    std::int32_t m_defaultTimeOverride = T2dKeyFrame::DefaultTime;
    bool m_resumePending = false;
    std::int32_t m_resumeIndex = 0;
    bool m_playing = true;
    bool m_luaTableMade = false;
    bool m_switched = false;
    std::shared_ptr<TAnimatedTexture> m_pendingTexture;
    TString m_luaKey;
    std::int32_t m_commandsRun = 0;
    bool m_commandBoundLogged = false;
};

} // namespace HV50
