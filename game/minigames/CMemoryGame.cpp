/*
 * Lets the player drag keys onto hidden locks in number order. ScenePick takes up the object under
 * the pointer, OnMouseMove carries it, and OnObjectClicked hands it to Drop, which either fits it
 * to its lock or sends the keys home. Progress lives in two places: m_nextNumber says which key
 * may fit next, while AllUnlocked reads the sprite positions afresh. Update ends the level from
 * those positions once nothing is held and the last animation is over. The held and hilight
 * pointers refer to scene objects, so RebuildScene has to renew or clear them.
 */
#include "game/minigames/CMemoryGame.h"

#include "game/adventure/LayeredDecorations.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/adventure/qlCRequiredObject.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIAnimatedSprite.h"
#include "game/framework/qlIAnimatedTexture.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIFile.h"
#include "game/framework/qlIRenderer.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlITexture.h"
#include "game/framework/qlIWindowManager.h"
#include "game/framework/qlIWindowStyle.h"
#include "game/minigames/SceneGameSupport.h"

#include <cstdlib>
#include <cstring>

namespace HV50
{

namespace
{

constexpr char kFitSound[] = "audio/sfx/fit.ogg";
constexpr char kFailSound[] = "audio/sfx/fail.ogg";
constexpr char kHilight[] = "hilight";

// The list name with its first "from" turned into "to".
TString SwapFirst(qlCPickableObject& object, const char* from, const char* to)
{
    // Turning "key" into "lock" makes "key3" into "lock3". A name without the searched part comes
    // back unchanged.
    TString name = object.GetListName();
    const int at = name.Find(from);
    if (at >= 0)
    {
        name.Erase(at, static_cast<int>(std::strlen(from)));
        name.Insert(at, to);
    }
    return name;
}

void SetVisible(qlCPickableObject* object, bool visible)
{
    if (object && object->GetSprite())
    {
        object->GetSprite()->SetVisible(visible);
    }
}

void MoveSprite(qlCPickableObject& object, float x, float y)
{
    if (object.GetSprite())
    {
        qlV3d position(x, y, 1.0f);
        object.GetSprite()->SetPosition(&position);
    }
}

} // namespace

CMemoryGame::~CMemoryGame()
{
    SaveProgress();
}

TWindow* CMemoryGame::Create()
{
    return new CMemoryGame();
}

const void* CMemoryGame::ClassId()
{
    return reinterpret_cast<const void*>(&CMemoryGame::Create);
}

bool CMemoryGame::IsKindOf(const void* classId) const
{
    return classId == ClassId() || CPickableObjectGame::IsKindOf(classId);
}

bool CMemoryGame::IsKey(qlCPickableObject& object)
{
    return object.GetListName().Find("key") >= 0;
}

bool CMemoryGame::IsLock(const qlCPickableObject& object)
{
    return dynamic_cast<const qlCRequiredObject*>(&object) != nullptr;
}

// A key without a digit gives 0 and so never fits, because m_nextNumber starts at 1 and is only
// raised or set back to 1.
int CMemoryGame::KeyNumber(qlCPickableObject& key)
{
    const TString name = key.GetListName();
    const int digit = name.FindOneOf("0123456789");
    return digit < 0 ? 0 : name.ToInt(digit);
}

// The coordinates are cut to whole numbers before they are compared. With x at 100.9 and 140.0 the
// difference is 140 - 100 = 40, which is not below the tolerance of 40, although the sprites are
// 39.1 apart.
bool CMemoryGame::IsAligned(qlCPickableObject& lock, qlCPickableObject& key)
{
    const qlV3d at = lock.GetSpritePosition();
    const qlV3d held = key.GetSpritePosition();
    return std::abs(static_cast<int>(at.x) - static_cast<int>(held.x)) < kTolerance &&
           std::abs(static_cast<int>(at.y) - static_cast<int>(held.y)) < kTolerance;
}

void CMemoryGame::Init(qlIWindowStyle* style)
{
    m_unlockAnimPrefix = style->GetString("unlockAnim");
    m_relockAnimPrefix = style->GetString("relockAnim");
    CPickableObjectGame::Init(style);
    m_animRoot = GetEngineFactory()->CreateSprite();
}

void CMemoryGame::PostChildrenInit(qlIWindowStyle* style)
{
    CPickableObjectGame::PostChildrenInit(style);
    PrepareScene();
    Animate(0, 1);
}

// Runs after loading and again after each rebuild, since the hilight pointer must refer to the
// present object list. Hidden locks keep their sprites, whose positions IsAligned still needs.
void CMemoryGame::PrepareScene()
{
    m_hilightObject = nullptr;
    for (const auto& object : GetObjects())
    {
        if (!m_hilightObject && object->GetListName() == kHilight)
        {
            m_hilightObject = object.get();
        }
        if (IsLock(*object))
        {
            SetVisible(object.get(), false);
        }
    }
    SetVisible(m_hilightObject, false);
}

bool CMemoryGame::ScenePick(ObjectList& objects, const qlPoint& point)
{
    qlPoint at = point;
    qlCPickableObject* hit =
        FindTopMost(objects, [&at](qlCPickableObject& object) { return object.HitTest(&at, -1); });
    if (hit)
    {
        MoveToEnd(objects, hit);
        OnObjectFound(hit, point);
    }
    // False is returned even after a hit; the pick has already been handled by the direct call to
    // OnObjectFound.
    return false;
}

void CMemoryGame::OnObjectFound(qlCPickableObject* object, const qlPoint& /*point*/)
{
    m_heldObject = object;
    if (object && object->GetSprite())
    {
        object->GetSprite()->SetLayer(2);
    }
}

void CMemoryGame::ShowHilight(qlCPickableObject* lock)
{
    SetVisible(m_hilightObject, lock != nullptr);
    if (lock && m_hilightObject)
    {
        const qlV3d at = lock->GetSpritePosition();
        MoveSprite(*m_hilightObject, at.x, at.y);
    }
}

bool CMemoryGame::OnMouseMove(qlPoint* point)
{
    if (!m_heldObject || !point)
    {
        return false;
    }
    MoveSprite(*m_heldObject, static_cast<float>(point->x), static_cast<float>(point->y));
    GetWindowManager()->Invalidate();
    ShowHilight(nullptr);
    for (const auto& object : GetObjects())
    {
        // Name and number are not compared here, so the hilight shows that a lock is in reach, not
        // that the key will fit it.
        if (IsLock(*object) && IsAligned(*object, *m_heldObject))
        {
            ShowHilight(object.get());
            break;
        }
    }
    return false;
}

void CMemoryGame::OnObjectClicked(qlCPickableObject* /*object*/, const qlPoint& /*point*/)
{
    if (m_heldObject)
    {
        qlCPickableObject* key = m_heldObject;
        if (key->GetSprite())
        {
            key->GetSprite()->SetLayer(1);
        }
        Drop(*key);
        m_heldObject = nullptr;
    }
    ShowHilight(nullptr);
}

// A key with no lock of its name stays where it was dropped. Otherwise it must be the next number
// and lie at its lock. With m_nextNumber at 2, dropping "key3" exactly on "lock3" finds the lock
// but fails the number test, so the keys go home and the order restarts at 1.
void CMemoryGame::Drop(qlCPickableObject& key)
{
    const TString lockName = SwapFirst(key, "key", "lock");
    bool hasLock = false;
    for (const auto& object : GetObjects())
    {
        if (!IsLock(*object) || object->GetListName() != lockName)
        {
            continue;
        }
        hasLock = true;
        // Another lock of the same name must not undo a fit: the first lock that fits takes the key.
        if (KeyNumber(key) == m_nextNumber && IsAligned(*object, key))
        {
            const qlV3d at = object->GetSpritePosition();
            // The key must sit on its lock before PlayUnlock runs, because AllUnlocked is asked
            // there and judges by position.
            MoveSprite(key, at.x, at.y);
            const std::shared_ptr<qlITexture> texture = object->GetSpriteTexture();
            const int halfWidth = texture ? texture->GetWidth() / 2 : 0;
            // The point is the lock's left edge, so that pictures of different widths line up on
            // the left. A lock 100 wide at x = 300 gives 250; an animation 120 wide is then placed
            // at 250 + 60 = 310.
            PlayUnlock(key, qlPoint(static_cast<int>(at.x) - halfWidth, static_cast<int>(at.y)));
            ++m_nextNumber;
            PlaySoundEffect(kFitSound);
            return;
        }
    }
    if (hasLock)
    {
        ResetKeys();
        PlaySoundEffect(kFailSound);
    }
}

void CMemoryGame::PlayUnlock(qlCPickableObject& key, const qlPoint& point)
{
    const int number = KeyNumber(key);
    const std::shared_ptr<qlIAnimatedSprite> sprite = PlayLockAnimation(m_unlockAnimPrefix, number, point);
    if (!sprite)
    {
        // Without an animation the key stays visible on its lock and the lock is not noted for a
        // relock animation. Drop still counts the fit.
        return;
    }
    m_unlockAnims.push_back(sprite);
    m_openedLocks.emplace_back(number, point);
    // Hiding the key leaves its sprite in place, so it still counts as aligned.
    SetVisible(&key, false);
    m_noUnlockYet = false;
    if (AllUnlocked())
    {
        m_lastAnim = sprite;
    }
}

std::shared_ptr<qlIAnimatedSprite> CMemoryGame::PlayLockAnimation(const TString& prefix, int number,
                                                                  const qlPoint& point)
{
    qlIEngineFactory* factory = GetEngineFactory();
    const TString name = TString::Printf("%s%d%s", prefix.c_str(), number, ".xml");
    const std::shared_ptr<qlIFile> file = factory->CreateFile();
    // The file is opened just to learn whether it exists, before a sprite or texture is made for
    // it.
    if (!file || !file->Open(name, 0))
    {
        return nullptr;
    }
    std::shared_ptr<qlIAnimatedSprite> sprite = factory->CreateAnimatedSprite(0);
    std::shared_ptr<qlIAnimatedTexture> texture = factory->LoadAnimatedTexture(name);
    if (!sprite || !texture)
    {
        return nullptr;
    }
    sprite->SetTexture(texture);
    sprite->SetClock(GetAnimClock());
    const std::shared_ptr<qlITexture> frame = sprite->GetTexture();
    const int halfWidth = frame ? frame->GetWidth() / 2 : 0;
    qlV3d position(static_cast<float>(point.x + halfWidth), static_cast<float>(point.y), 1.0f);
    sprite->SetPosition(&position);
    texture->SetFrame(0);
    sprite->PlayAnimation();
    if (const std::shared_ptr<qlISprite> node = SpriteFromAnimatedSprite(sprite))
    {
        m_animRoot->AddChild(node);
    }
    return sprite;
}

void CMemoryGame::ResetKeys()
{
    for (const auto& object : GetObjects())
    {
        if (IsKey(*object))
        {
            MoveSprite(*object, object->GetStartPosition().x, object->GetStartPosition().y);
            SetVisible(object.get(), true);
        }
    }
    if (m_animRoot)
    {
        // The old animations go before the relock ones are added to the same root; clearing later
        // would remove those too.
        m_animRoot->ClearChildren();
    }
    m_unlockAnims.clear();
    m_nextNumber = 1;
    // What was open shuts again where the player sees it, not in silence.
    if (m_relockAnimPrefix.NotEmpty())
    {
        for (const auto& [number, point] : m_openedLocks)
        {
            PlayLockAnimation(m_relockAnimPrefix, number, point);
        }
    }
    m_openedLocks.clear();
}

// Locks without a matching key are passed over, while several keys of one name must all be
// aligned. The number order is not checked here: Drop enforces it by sending the keys home after a
// wrong drop.
bool CMemoryGame::AllUnlocked()
{
    for (const auto& lock : GetObjects())
    {
        if (!IsLock(*lock))
        {
            continue;
        }
        const TString keyName = SwapFirst(*lock, "lock", "key");
        for (const auto& key : GetObjects())
        {
            if (key->GetListName() == keyName && !IsAligned(*lock, *key))
            {
                return false;
            }
        }
    }
    return true;
}

bool CMemoryGame::Update()
{
    // A last key without an animation file leaves no animation to wait for. A key still held is
    // not yet fitted, even over its lock: the game ends only after it is dropped.
    const bool waiting = !m_noUnlockYet && m_lastAnim && m_lastAnim->IsAnimating();
    if (!m_heldObject && AllUnlocked() && !waiting && !IsLevelCompleteLatched())
    {
        // The latch is set before the reward screen is asked for, so later updates do not ask
        // again.
        SetLevelCompleteLatch(true);
        ShowOutroConversation();
    }
    return CGameWindow::Update();
}

void CMemoryGame::Draw()
{
    // The scene is drawn first, so the lock animations appear over it.
    CPickableObjectGame::Draw();
    qlIRenderer* renderer = GetRenderer();
    const bool began = renderer && renderer->Begin2d();
    if (m_hilightObject && !m_hilightObject->IsFound())
    {
        m_hilightObject->Activate();
    }
    if (m_animRoot)
    {
        m_animRoot->Draw();
    }
    if (began)
    {
        renderer->End2d();
    }
}

void CMemoryGame::RebuildScene()
{
    FlushRendererFrame();
    if (m_heldObject)
    {
        // The reload replaces the objects, so a held key is let go first or the pointer would
        // dangle. This is a full drop: it can fit the key or send the keys home.
        Drop(*m_heldObject);
        m_heldObject = nullptr;
    }
    ReloadScene(true, true, true);
    SetRebuilding(false);
    PrepareScene();
}

void CMemoryGame::ShowOutroConversation()
{
    ShowRewardScreen(GetLevelName());
}

} // namespace HV50
