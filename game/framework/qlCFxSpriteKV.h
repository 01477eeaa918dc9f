#pragma once

#include "core/base/TString.h"
#include "game/framework/qlIFxSprite.h"

namespace HV50
{

class qlCFxAnimTaskKV;

// An engine effect sprite, held by one share. A binding over none logs each call and answers
// nothing.
class qlCFxSpriteKV : public qlIFxSprite
{
public:
    explicit qlCFxSpriteKV(std::shared_ptr<TFxSprite> sprite) : m_sprite(std::move(sprite)) {}

    // A new engine effect sprite on the layer running the script (none for an empty name).
    static std::shared_ptr<qlIFxSprite> Create(int layer, const TString& scriptName);

    // Draws the effect and its children from the origin.
    void Draw() override;
    std::shared_ptr<TFxSprite>& GetEngineSprite() override { return m_sprite; }
    bool IsDone() override;
    void Restart() override;
    // The shared effect task: setting its clock sets it for every effect.
    std::shared_ptr<qlIFxAnimTask> GetAnimTask() override;
    qlV3d GetDrawOffset() override;
    void SetDrawOffset(qlV3d* offset) override;
    // The translation row of the effect sprite's own transform (w 1.0 when untouched).
    qlV3d GetLocus() override;
    void SetLocus(qlV3d* locus) override;
    std::shared_ptr<qlISprite> AsSprite() override;

private:
    // The effect, or null after a log line naming the operation.
    TFxSprite* Held(const char* operation) const;

    std::shared_ptr<TFxSprite> m_sprite;
    std::shared_ptr<qlCFxAnimTaskKV> m_animTask;
};

} // namespace HV50
