/*
 * Gives level tests two recorders: a window that notes the order of its start steps, and a scoped
 * hook that notes the sounds sent to the level sound player. Each window keeps its own steps,
 * while the sounds go to one static list that is emptied whenever a recorder is built.
 */
#pragma once

#include "game/adventure/CGameWindow.h"
#include "game/adventure/LevelSound.h"
#include "game/framework/FrameworkServices.h"
#include "tests/game/framework/kit/RecordingWindowManager.h"

#include <algorithm>

#include <string>
#include <vector>

namespace HV50
{

// A level window that records its start and end steps.
class ProbeLevel : public CGameWindow
{
public:
    static TWindow* Create() { return new ProbeLevel(); }
    // The address of Create serves as the class id. IsKindOf compares it first and then asks the
    // base, so the probe still passes for a CGameWindow.
    static const void* ClassId() { return reinterpret_cast<const void*>(&ProbeLevel::Create); }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || CGameWindow::IsKindOf(classId);
    }
    // Notes whether the fade-in had begun already.
    void OnLevelBegin() override
    {
        // Null when the window manager is of another kind; the step is then noted without the
        // fade.
        const auto* windows = dynamic_cast<RecordingWindowManager*>(GetWindowManager());
        const bool fading = windows && std::find(windows->calls.begin(), windows->calls.end(),
                                                 "RunScriptFile(scripts/fade.lua)") != windows->calls.end();
        steps.push_back(fading ? "OnLevelBegin under the fade" : "OnLevelBegin");
    }
    void OnLevelStart() override { steps.push_back("OnLevelStart"); }
    void ResumePlay() override { steps.push_back("ResumePlay"); }

    using CGameWindow::CenterTitle;
    using CGameWindow::ShowBlackCover;

    std::vector<std::string> steps;
};

// Every sound the level code plays, as "name loop music", while it lives.
class RecordedSounds
{
public:
    // Setting a player returns the one before it, which the destructor puts back, so nested
    // recorders must end in reverse order.
    RecordedSounds() : m_previous(SetLevelSoundPlayer(&Record)) { Played().clear(); }
    ~RecordedSounds() { SetLevelSoundPlayer(m_previous); }
    RecordedSounds(const RecordedSounds&) = delete;
    RecordedSounds& operator=(const RecordedSounds&) = delete;

    static std::vector<std::string>& Played()
    {
        static std::vector<std::string> played;
        return played;
    }

private:
    static void Record(const TString& name, bool loop, bool music)
    {
        Played().push_back(std::string(name.c_str()) + (loop ? " loop" : " once") + (music ? " music" : " sfx"));
    }

    LevelSoundPlayer m_previous;
};

} // namespace HV50
