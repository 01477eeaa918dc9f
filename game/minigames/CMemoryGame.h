#pragma once

#include "game/adventure/CPickableObjectGame.h"

#include <memory>
#include <utility>
#include <vector>

namespace HV50
{

class qlIAnimatedSprite;
class qlISprite;

// The lock-and-key game ("MemoryGame"): numbered keys are dragged onto their hidden locks in
// number order. A fit plays the key's unlock animation and the fit sound; any other drop sends
// every key home and the order starts again, each lock that had opened playing its relock
// animation where the level names one ("relockAnim"). When every key sits at its lock and the last
// unlock animation is over, the reward screen follows.
class CMemoryGame : public CPickableObjectGame
{
public:
    static constexpr int kTolerance = 40;

    CMemoryGame() = default;
    ~CMemoryGame() override;

    static TWindow* Create();
    static const void* ClassId();
    const char* GetClassName() const override { return "CMemoryGame"; }
    bool IsKindOf(const void* classId) const override;

    void Init(qlIWindowStyle* style) override;
    void PostChildrenInit(qlIWindowStyle* style) override;
    bool OnMouseMove(qlPoint* point) override;
    bool Update() override;
    void Draw() override;
    using CPickableObjectGame::Draw;
    using CPickableObjectGame::Init;
    using CPickableObjectGame::OnMouseMove;
    using CPickableObjectGame::PostChildrenInit;
    bool ScenePick(ObjectList& objects, const qlPoint& point) override;
    void OnObjectFound(qlCPickableObject* object, const qlPoint& point) override;
    void OnObjectClicked(qlCPickableObject* object, const qlPoint& point) override;
    void RebuildScene() override;
    void ShowOutroConversation() override;

    static bool IsKey(qlCPickableObject& object);
    static bool IsLock(const qlCPickableObject& object);
    // The number from the first digit of the key's list name on; 0 when it has none.
    static int KeyNumber(qlCPickableObject& key);
    // Both sprite positions, truncated, closer than the tolerance on each axis.
    static bool IsAligned(qlCPickableObject& lock, qlCPickableObject& key);
    // Every lock that has a key has it aligned.
    bool AllUnlocked();

    qlCPickableObject* GetHeldObject() const { return m_heldObject; }
    qlCPickableObject* GetHilightObject() const { return m_hilightObject; }
    int GetNextNumber() const { return m_nextNumber; }
    std::size_t GetUnlockAnimCount() const { return m_unlockAnims.size(); }

private:
    void PrepareScene();
    void Drop(qlCPickableObject& key);
    void PlayUnlock(qlCPickableObject& key, const qlPoint& point);
    // Plays the animation "<prefix><number>.xml" on animRoot with its left edge at the point; null
    // when the file or its picture is missing.
    std::shared_ptr<qlIAnimatedSprite> PlayLockAnimation(const TString& prefix, int number, const qlPoint& point);
    void ResetKeys();
    void ShowHilight(qlCPickableObject* lock);

    bool m_noUnlockYet = true;
    int m_nextNumber = 1;
    TString m_unlockAnimPrefix;
    TString m_relockAnimPrefix;
    // The locks opened since the last reset, by key number, at the points their animations play.
    std::vector<std::pair<int, qlPoint>> m_openedLocks;
    qlCPickableObject* m_heldObject = nullptr;
    qlCPickableObject* m_hilightObject = nullptr;
    std::shared_ptr<qlISprite> m_animRoot;
    // The unlock animations shown on animRoot, held as animated sprites for their state.
    std::vector<std::shared_ptr<qlIAnimatedSprite>> m_unlockAnims;
    std::shared_ptr<qlIAnimatedSprite> m_lastAnim;
};

} // namespace HV50
