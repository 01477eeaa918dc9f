#pragma once

#include "core/base/TString.h"
#include "core/render/TDrawSpec.h"
#include "game/framework/qlIAnimatedSprite.h"
#include "game/framework/qlIAnimatedTexture.h"
#include "game/framework/qlIFxAnimTask.h"
#include "game/framework/qlIFxSprite.h"
#include "tests/game/framework/kit/FakeSprite.h"

#include <string>
#include <vector>

namespace HV50
{

// An animated texture with a frame count: SetFrame takes -1 and the frames, ignores the rest.
class FakeAnimatedTexture : public qlIAnimatedTexture
{
public:
    FakeAnimatedTexture(const TString& name, int frameCount) : name(name), frameCount(frameCount) {}

    void SetFrame(int newFrame) override
    {
        if (newFrame >= -1 && newFrame < frameCount)
        {
            frame = newFrame;
        }
    }
    std::shared_ptr<TAnimatedTexture>& GetEngineTexture() override { return m_engine; }

    TString name;
    int frameCount;
    int frame = 0;
    // Whether the texture has the timeline "main" that PlayAnimation plays.
    bool hasMain = true;

private:
    std::shared_ptr<TAnimatedTexture> m_engine;
};

// An animated sprite whose animating flag the test sets; PlayAnimation starts it only when the
// texture has a timeline "main".
class FakeAnimatedSprite : public qlIAnimatedSprite
{
public:
    explicit FakeAnimatedSprite(int layer) : layer(layer) {}

    std::shared_ptr<qlIAnimatedTexture> GetAnimatedTexture() override { return texture; }
    std::shared_ptr<qlITexture> GetTexture() override { return nullptr; }
    qlV3d GetPosition() override { return position; }
    void SetPosition(qlV3d* newPosition) override;
    void SetClock(std::shared_ptr<qlIClock> newClock) override { clock = std::move(newClock); }
    bool IsAnimating() override { return animating; }
    void StopAnimation() override;
    void PlayAnimation() override;
    void Draw() override { calls.push_back("Draw"); }
    void SetTexture(std::shared_ptr<qlIAnimatedTexture>& newTexture) override;
    std::shared_ptr<qlIDrawSpec> GetDrawSpec() override;

    int layer;
    qlV3d position{0.0f, 0.0f, 1.0f};
    std::shared_ptr<qlIClock> clock;
    std::shared_ptr<qlIAnimatedTexture> texture;
    bool animating = false;
    TDrawSpec spec;
    std::vector<std::string> calls;
};

// The shared effect task: remembers the clock it was given.
class FakeFxAnimTask : public qlIFxAnimTask
{
public:
    void SetClock(std::shared_ptr<qlIClock> newClock) override { clock = std::move(newClock); }

    std::shared_ptr<qlIClock> clock;
};

// An effect sprite whose done flag the test sets; Restart clears it and is counted. Its sprite
// view is one fake sprite, so a layer's children show whether the effect is on it.
class FakeFxSprite : public qlIFxSprite
{
public:
    FakeFxSprite(const TString& scriptName, int layer, std::shared_ptr<FakeFxAnimTask> task)
        : scriptName(scriptName), layer(layer), task(std::move(task))
    {
    }

    void Draw() override { ++draws; }
    std::shared_ptr<TFxSprite>& GetEngineSprite() override { return m_engine; }
    bool IsDone() override { return done; }
    void Restart() override
    {
        done = false;
        ++restarts;
    }
    std::shared_ptr<qlIFxAnimTask> GetAnimTask() override { return task; }
    qlV3d GetDrawOffset() override { return drawOffset; }
    void SetDrawOffset(qlV3d* offset) override;
    qlV3d GetLocus() override { return locus; }
    void SetLocus(qlV3d* newLocus) override;
    std::shared_ptr<qlISprite> AsSprite() override { return node; }

    TString scriptName;
    int layer;
    std::shared_ptr<FakeFxAnimTask> task;
    bool done = false;
    int restarts = 0;
    int draws = 0;
    qlV3d drawOffset;
    qlV3d locus;
    std::shared_ptr<FakeSprite> node = std::make_shared<FakeSprite>(nullptr, 0);

private:
    std::shared_ptr<TFxSprite> m_engine;
};

} // namespace HV50
