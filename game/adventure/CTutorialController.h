#pragma once

#include "game/adventure/CLuaGlobalHandle.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace HV50
{

class CPickableScene;
class qlCPickableObject;
class qlCTutorialObject;

// The scene's tutorial in tutorial mode: the tutorial spots of the current sub-scene are shown
// one at a time, each after more than 3 s without a conversation or tutorial dialogue on screen,
// and each kind once per player. While a spot is shown, only a click on what it points at gets
// through. Tutorial mode is the current player's "tutorialMode" preference, or is switched on by
// the Lua function tutorialEnable; it is stored again when the controller goes.
class CTutorialController
{
public:
    using ObjectList = std::vector<std::unique_ptr<qlCPickableObject>>;

    static constexpr std::uint32_t kIdleDelayMs = 3000;

    // Collects the steps of the scene's current sub-scene from objects, hidden until shown.
    CTutorialController(CPickableScene& scene, ObjectList& objects);
    ~CTutorialController();
    CTutorialController(const CTutorialController&) = delete;
    CTutorialController& operator=(const CTutorialController&) = delete;

    // Pausing dismisses the step being shown; nothing happens outside tutorial mode.
    void SetActive(bool on);
    // The body of tutorialEnable.
    void Enable();
    // Per frame: shows the next step once the player has been idle long enough.
    void Update();
    bool IsIdle();
    // The click gate of the scene pick: false refuses the click.
    bool AllowClick(qlCPickableObject& object);
    // Collects the steps again after the scene was rebuilt, keeping the place among them.
    void Refresh(ObjectList& objects);
    // The step's text closed by its button: a step at the hint lamp ends there; the others stay
    // until the player does what they point at.
    void OnStepRead();
    // The hint button was used: every hint step is done.
    void OnHintUsed();
    // Per frame while the HUD draws: the current step's highlight.
    void DrawStep();

    bool IsEnabled() const { return m_enabled; }
    bool IsActive() const { return m_active; }
    // Sets the last free and last busy times.
    void SetTimes(std::uint32_t now);
    std::uint32_t GetLastBusyTime() const { return m_lastBusyTime; }
    std::uint32_t GetLastFreeTime() const { return m_lastFreeTime; }
    const std::vector<qlCTutorialObject*>& GetSteps() const { return m_steps; }
    // The step the cursor is on; null past the last one.
    qlCTutorialObject* GetCurrentStep() const;

private:
    void CollectSteps(ObjectList& objects, bool activeOnly);
    void CheckStep(qlCTutorialObject& step, qlCPickableObject& object);
    bool IsNavigationStepTarget(qlCTutorialObject& step, qlCPickableObject& object);

    bool m_enabled = false;
    bool m_active = false;
    CPickableScene& m_scene;
    std::uint32_t m_lastFreeTime = 0;
    std::uint32_t m_lastBusyTime = 0;
    std::size_t m_cursor = 0;
    std::vector<qlCTutorialObject*> m_steps;
    CLuaGlobalHandle m_tutorialEnable;
};

} // namespace HV50
