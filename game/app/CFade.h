#pragma once

#include "core/base/TString.h"
#include "game/framework/qlCWindowKV.h"

#include <memory>

namespace HV50
{

class qlIImage;

// The screen transition (window type "Fade"): a full-screen black overlay whose opacity runs up
// to black, after which the next target script opens, or down from black to reveal the scene.
// The sound's master volume follows the overlay unless the player has switched the sound off.
//
// A target is a script path, optionally followed by "-" and an argument that the application
// object keeps for the script (the scene to open); "scripts/outro.lua" marks the game finished
// instead of becoming the player's current level.
class CFade : public qlCWindowKV
{
public:
    CFade();
    ~CFade() override;

    static TWindow* Create();
    static const void* ClassId();
    const char* GetClassName() const override { return "CFade"; }
    bool IsKindOf(const void* classId) const override;

    bool Update() override;
    void Draw() override;
    // Makes this window its modal window's focus child and fades to black without a target.
    virtual void Start(int unused);

    // Fades to black from transparent, then opens the target (an empty one only fades).
    void FadeIn(const TString& target);
    // Fades from black to transparent.
    void Reveal();
    // Opens the target at once and silences the sound; no fade is shown.
    void GoToTarget(const TString& target);
    // Replaces the modal windows above the menu layer by a new "fadeWindow" that runs the next
    // target's script.
    void OpenTarget();

    // 0 transparent ... 256 black.
    float GetFadeLevel() const { return m_level; }
    bool IsRevealing() const { return m_revealing; }
    const TString& GetNextTarget() const { return m_nextTarget; }
    const std::shared_ptr<qlIImage>& GetOverlay() const { return m_overlay; }

    // A full sweep of 256 takes 28.125 ticks.
    static constexpr float kStep = 2048.0f / 225.0f;

private:
    void StartAnimation(float level, bool revealing);
    void ParseTarget();
    void AfterTarget();
    void FollowWithSound();

    TString m_nextTarget;
    std::shared_ptr<qlIImage> m_overlay;
    float m_level = 0.0f;
    bool m_revealing = true;
};

} // namespace HV50
