#pragma once

#include "core/base/TString.h"
#include "game/adventure/CConversationWindow.h"
#include "game/adventure/CLuaGlobalHandle.h"
#include "game/framework/qlCWindowKV.h"

#include <deque>
#include <memory>
#include <vector>

namespace HV50
{

class CIncedentalSFXGroup;
class CTimer;
class qlIAnimatedSprite;
class qlIClock;
class qlIFxSprite;
class qlIImage;
class qlISprite;
class qlIWindowStyle;

// The base window of every playable level. It reads the level table, owns the level's timer
// window, music, ambient loop, incidental sounds, decorations and cut-scenes, answers the pause
// key and runs the level's start (title, intro conversation, cut-scenes, fade-in) and end (outro
// conversation or reward screen, fade to the next level or a re-arm for the next act). The Lua
// global levelComplete ends the newest level window's level.
class CGameWindow : public qlCWindowKV
{
public:
    // One decoration of the level, shown only in its scene and acts.
    class SLayeredEffect
    {
    public:
        SLayeredEffect(TString scene, TString acts) : scene(std::move(scene)), acts(std::move(acts)) {}
        virtual ~SLayeredEffect() = default;
        virtual void Apply(const std::shared_ptr<qlISprite>& root) = 0;
        virtual void Remove(const std::shared_ptr<qlISprite>& root) = 0;

        // Empty: every scene. Acts: a comma-separated list; empty: every act.
        TString scene;
        TString acts;
    };
    class SLayeredAnimSprite;
    class SLayeredParticle;

    // Begins the level when the intro conversation ends.
    class FncLevelBegin : public CConversationWindow::FncContinue
    {
    public:
        explicit FncLevelBegin(CGameWindow* window) : m_window(window) {}
        void Invoke() override;

    private:
        // Lets the paused level timer count.
        static void StartTimer();

        CGameWindow* m_window;
    };
    // Completes the level, to the next level the window names when it runs.
    class FncLevelComplete : public CConversationWindow::FncContinue
    {
    public:
        explicit FncLevelComplete(CGameWindow* window) : m_window(window) {}
        void Invoke() override;

    private:
        CGameWindow* m_window;
    };

    CGameWindow();
    ~CGameWindow() override;

    const char* GetClassName() const override { return "CGameWindow"; }
    bool IsKindOf(const void* classId) const override;
    static const void* ClassId();

    // Refinements of the level's start and end for derived windows.
    virtual void OnLevelBegin() {}
    virtual void ResumePlay() {}
    virtual void OnPause() {}
    virtual void OnLevelStart() {}
    virtual void ShowOutroConversation();
    // True when the override has taken the level start over (it then clears first draw pending).
    virtual bool ShowIntroConversation();
    virtual void LoadCutScenes(qlIWindowStyle* style);

    // Window hooks.
    bool OnKeyUp(int key) override;
    bool Update() override;
    void Init(qlIWindowStyle* style) override;
    void PostChildrenInit(qlIWindowStyle* style) override;
    void Draw() override;
    using qlCWindowKV::Draw;
    using qlCWindowKV::Init;
    using qlCWindowKV::PostChildrenInit;

    // The body of the Lua levelComplete: the outro, once until a re-arm.
    void OnLuaLevelComplete();
    // Leaves the level for the named level, once until a re-arm.
    void CompleteLevelTo(const TString& name);
    // Fades to the next level, or re-arms the window for another act when there is none.
    void CompleteLevel();
    void ResumeAfterAct();
    void ShowRewardScreen(const TString& name);
    // Shows the decorations of the scene and act and hides the others.
    void ApplyLayeredEffects(const TString& scene, const TString& act);

    const TString& GetLevelName() const { return m_levelName; }
    const TString& GetNextLevel() const { return m_nextLevel; }
    void SetNextLevel(const TString& level) { m_nextLevel = level; }
    int GetTimeLimit() const { return m_time; }
    bool IsNoFade() const { return m_noFade; }
    bool IsResumed() const { return m_resumed; }
    bool IsStartPending() const { return m_startPending; }
    bool IsFirstDrawPending() const { return m_firstDrawPending; }
    void SetFirstDrawPending(bool pending) { m_firstDrawPending = pending; }
    bool IsLevelCompleteLatched() const { return m_levelCompleteLatch; }
    // Latched while the level ends: its delayed buttons (Skip) leave the screen until a re-arm.
    void SetLevelCompleteLatch(bool latched);
    bool ShowsTutorial() const { return m_showTutorial; }
    const std::deque<TString>& GetCutScenes() const { return m_cutScenes; }
    CIncedentalSFXGroup* GetIncidentalSounds() const { return m_incidentalSounds.get(); }
    const std::shared_ptr<qlISprite>& GetRootSprite() const { return m_rootSprite; }
    const std::vector<std::unique_ptr<SLayeredEffect>>& GetLayeredEffects() const { return m_layeredEffects; }
    const std::shared_ptr<qlIImage>& GetBlackCover() const { return m_blackCover; }

protected:
    void StartLevel();
    void FadeToNext(bool start, bool useNext);
    void PlayNextCutScene();
    void QueueCutScene(const TString& name) { m_cutScenes.push_back(name); }
    CConversationWindow* FindDialogueWindow();
    void ShowBlackCover();
    void RemoveBlackCover();
    void CenterTitle();
    void CreateTimerWindow();
    void DestroyTimerWindow();
    // The master volume while cut-scenes play: off when the player switched sound off.
    void SetCutSceneVolume();
    void LoadIncidentalSounds(qlIWindowStyle* style);
    void LoadLayeredAnimTextures(qlIWindowStyle* style);
    void LoadLayeredParticles(qlIWindowStyle* style);
    // A binding that stands for this window, for calls that take a window.
    std::shared_ptr<qlCWindowKV> Self() { return std::make_shared<qlCWindowKV>(this); }
    std::shared_ptr<qlCWindowKV> GetGrandparent() { return GetParent()->GetParent(); }
    // The clock of this window's animation task.
    std::shared_ptr<qlIClock> GetAnimClock();

private:
    // The shared step of CompleteLevel and ResumeAfterAct.
    void Rearm();
    void StartMusic();

    bool m_showTutorial = false;
    bool m_resumed = false;
    bool m_startPending = false;
    bool m_firstDrawPending = false;
    TString m_levelName;
    TString m_nextLevel;
    std::deque<TString> m_cutScenes;
    std::uint32_t m_lastUpdateTime = 0;
    std::unique_ptr<CIncedentalSFXGroup> m_incidentalSounds;
    bool m_noFade = false;
    std::shared_ptr<qlIImage> m_blackCover;
    TString m_music;
    TString m_ambient;
    int m_time = 0;
    std::shared_ptr<qlISprite> m_rootSprite;
    bool m_levelCompleteLatch = false;
    std::vector<std::unique_ptr<SLayeredEffect>> m_layeredEffects;
    CLuaGlobalHandle m_levelComplete;

    static int s_liveCount;
};

// The screen's "Timer" window, or null when there is none of the timer class.
CTimer* FindTimerWindow();

// Whether the comma-separated act list names the act; an empty list names every act.
bool ActListMatches(const TString& acts, const TString& act);

} // namespace HV50
