/*
 * Runs a find-the-pairs game on a layered scene. ScenePick turns a press into a hit, and
 * OnObjectFound marks the object and its partner as found, raises the counter, circles both and
 * tests for the end; OnSceneMouseDown handles a miss and feeds the click count in the cursor set,
 * whose mode can lock picking. Partners are never stored: they are looked up by list name each
 * time. The circles, the cross and the hint effects are kept apart from the scene's objects and
 * drawn over them. Setup takes two steps, Init and then PostChildrenInit, which supplies the clock
 * and the cursor set.
 */
#include "game/minigames/CSpotTheDifference.h"

#include "core/ui/TModalWindow.h"
#include "core/ui/TText.h"
#include "core/ui/TWindowManager.h"
#include "game/adventure/CHintTimer.h"
#include "game/adventure/LayeredDecorations.h"
#include "game/adventure/PlatformTime.h"
#include "game/adventure/qlCHints.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/app/CCursorSet.h"
#include "game/app/CTimer.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCMessageKV.h"
#include "game/framework/qlCTextKV.h"
#include "game/framework/qlIAnimatedSprite.h"
#include "game/framework/qlIAnimatedTexture.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIFxAnimTask.h"
#include "game/framework/qlIFxSprite.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIRenderer.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlIStringTable.h"
#include "game/minigames/SceneGameSupport.h"

namespace HV50
{

namespace
{

constexpr char kCircle[] = "diff/circle.xml";
constexpr char kCross[] = "diff/cross.xml";
constexpr char kHintEffect[] = "fx/hints/hint.lua";
constexpr char kCorrectSound[] = "audio/sfx/correct.ogg";
constexpr char kWrongSound[] = "audio/sfx/wrong.ogg";
constexpr char kCounter[] = "remainingDiffs";

// An animated sprite of the file on the clock, at frame 0; null when it cannot be made.
std::shared_ptr<qlIAnimatedSprite> LoadMark(const char* file, const std::shared_ptr<qlIClock>& clock)
{
    qlIEngineFactory* factory = GetEngineFactory();
    std::shared_ptr<qlIAnimatedSprite> sprite = factory->CreateAnimatedSprite(0);
    std::shared_ptr<qlIAnimatedTexture> texture = factory->LoadAnimatedTexture(file);
    // Either part missing gives null, so callers have to test the mark before they use it.
    if (!sprite || !texture)
    {
        return nullptr;
    }
    sprite->SetTexture(texture);
    sprite->SetClock(clock);
    return sprite;
}

// Starts the mark's animation from its first frame at the point.
void PlayMarkAt(qlIAnimatedSprite& mark, float x, float y)
{
    qlV3d position(x, y, 1.0f);
    mark.SetPosition(&position);
    // The miss mark is one sprite played again for each miss, so it has to be rewound here;
    // otherwise a new miss could carry on from the frame the last one reached.
    if (const std::shared_ptr<qlIAnimatedTexture> texture = mark.GetAnimatedTexture())
    {
        texture->SetFrame(0);
    }
    mark.PlayAnimation();
}

std::shared_ptr<qlIFxSprite> MakeHintEffect(const std::shared_ptr<qlIClock>& clock)
{
    std::shared_ptr<qlIFxSprite> effect = GetEngineFactory()->CreateFxSprite(kHintEffect, 1);
    if (effect && effect->GetAnimTask())
    {
        // The effect runs on the caller's clock, the same one the marks use.
        effect->GetAnimTask()->SetClock(clock);
    }
    return effect;
}

void PointEffectAt(qlIFxSprite* effect, qlCPickableObject& object)
{
    if (!effect)
    {
        return;
    }
    qlV3d locus = object.GetSpritePosition();
    locus.z = 1.0f;
    effect->SetLocus(&locus);
    // The same effect serves hint after hint, so it is restarted at each new place.
    effect->Restart();
}

// The recharge rule of the hint timer, without starting a recharge: an unset interval counts as
// the base interval, and each use adds a step up to the longest.
void LengthenRecharge(CHintTimer& timer)
{
    // The cap is tested for equality, so the longest interval has to be the base plus a whole
    // number of steps; otherwise the interval would step past it and keep growing.
    if (timer.interval == CHintTimer::kLongestInterval)
    {
        return;
    }
    // An unset interval gets the base and a step in the same call, so the first use already leaves
    // it one step above the base.
    if (timer.interval == 0)
    {
        timer.interval = CHintTimer::kBaseInterval;
    }
    timer.interval += CHintTimer::kIntervalStep;
}

// Only the objects the scene counts can be halves of a difference: not exits or carried items.
bool IsDifference(qlCPickableObject& object)
{
    return CPickableScene::IsCountedKind(object) && object.IsActive() && object.IsFindable();
}

} // namespace

CSpotTheDifference::~CSpotTheDifference()
{
    // The cursor set was made with a reference to this window, so it goes first, while the
    // window's members still exist.
    m_cursorSet.reset();
    SaveProgress();
}

TWindow* CSpotTheDifference::Create()
{
    return new CSpotTheDifference();
}

const void* CSpotTheDifference::ClassId()
{
    return reinterpret_cast<const void*>(&CSpotTheDifference::Create);
}

bool CSpotTheDifference::IsKindOf(const void* classId) const
{
    return classId == ClassId() || CPickableObjectGame::IsKindOf(classId);
}

TString CSpotTheDifference::PartnerName(const TString& listName)
{
    if (listName.IsEmpty())
    {
        return "a";
    }
    // "lamp_a" has length 6, so last is 5 and "lamp_" gains a "b"; "lamp_b" turns back into
    // "lamp_a". Any other ending is replaced by "a" as well: "box1" gives "boxa", whose own
    // partner is "boxb", so the rule works both ways just for names ending in "a" or "b".
    const int last = listName.Length() - 1;
    const bool isA = listName.Substr(last) == "a";
    return listName.Substr(0, last) + (isA ? "b" : "a");
}

qlCPickableObject* CSpotTheDifference::FindPartner(qlCPickableObject& object)
{
    const TString name = PartnerName(object.GetListName());
    for (const auto& candidate : GetObjects())
    {
        // The name alone decides: an inactive or already found object is still returned as a
        // partner.
        if (candidate.get() != &object && candidate->GetListName() == name)
        {
            return candidate.get();
        }
    }
    return nullptr;
}

void CSpotTheDifference::Init(qlIWindowStyle* style)
{
    CPickableObjectGame::Init(style);
    qlIEngineFactory* factory = GetEngineFactory();
    // A sprite on a 0 by 0 texture shows nothing itself; it is the parent node that lets one Draw
    // call paint all the circles.
    m_marksRoot = factory->CreateSpriteFromTexture(factory->CreateTexture(0, 0), 1);
    // The cross gets no clock yet; PostChildrenInit sets it.
    m_missMark = LoadMark(kCross, nullptr);
}

void CSpotTheDifference::PostChildrenInit(qlIWindowStyle* style)
{
    CPickableObjectGame::PostChildrenInit(style);
    Animate(0, 1);
    // The counter's text window is a child, so it is filled in after the base class has finished
    // with the children.
    UpdateCounter();
    m_hintEffect1 = MakeHintEffect(GetAnimClock());
    m_hintEffect2 = MakeHintEffect(GetAnimClock());
    if (m_missMark)
    {
        m_missMark->SetClock(GetAnimClock());
    }
    if (TWindow* parent = TWindow::GetParent())
    {
        parent->SetSize(1024, 768);
    }
    m_cursorSet = std::make_unique<CCursorSet>(*this);
}

int CSpotTheDifference::CountDifferences()
{
    int alone = 0;
    for (const auto& object : GetObjects())
    {
        if (IsDifference(*object) && !FindPartner(*object))
        {
            ++alone;
        }
    }
    // A pair adds two to the object count and a lone object one, so lone ones are added again
    // before halving. With 7 objects, 3 pairs and 1 alone, this gives (7 + 1) / 2 = 4.
    return (CountObjects(false) + alone) / 2;
}

void CSpotTheDifference::UpdateCounter()
{
    const std::shared_ptr<qlCWindowKV> child = GetChild(kCounter);
    TWindow* window = child ? child->GetEngineWindow() : nullptr;
    // A level without this child, or with one that is not a text window, simply shows no counter.
    if (!window || !window->IsKindOf(TText::ClassId()))
    {
        return;
    }
    const std::shared_ptr<qlIStringTable> strings = GetPlatform()->CreateStringTable();
    const TString differences = strings ? strings->GetString("differences") : TString();
    const TString of = strings ? strings->GetString("of") : TString();
    // With 2 of 5 found the numbers are 2 and 5, each after its word from the string table.
    // Without a table the words are empty and the numbers still show.
    qlCTextKV::Create(window)->SetText(
        TString::Printf("%s %d %s %d", differences.c_str(), m_foundCount, of.c_str(), CountDifferences()));
}

bool CSpotTheDifference::IsInputEnabled() const
{
    return !m_cursorSet || m_cursorSet->mode != CCursorSet::kCrazy;
}

bool CSpotTheDifference::Update()
{
    if (m_cursorSet)
    {
        m_cursorSet->Update();
    }
    // Calls CGameWindow directly, so any update step that CPickableObjectGame has of its own is
    // passed over.
    return CGameWindow::Update();
}

bool CSpotTheDifference::OnMouseDown(qlPoint* point)
{
    // The window manager offers presses to this tracked window before the window under the
    // pointer. A press over another window (the hint button) is that window's, not a miss.
    TWindow* under = point ? WindowUnder(*point) : nullptr;
    // When no window is found under the pointer the press counts as ours. Otherwise the loop
    // climbs the parents, so a press on a child of this window is ours too.
    bool ours = under == nullptr;
    for (TWindow* window = under; window && !ours; window = window->GetParent())
    {
        ours = window == this;
    }
    if (!ours)
    {
        return false;
    }
    const bool taken = CPickableObjectGame::OnMouseDown(point);
    // Left untaken, a press over this window itself would be offered to it a second time.
    return taken || (under == this && !IsDialogueOpen());
}

TWindow* CSpotTheDifference::WindowUnder(const qlPoint& point)
{
    TWindowManager* windows = TWindowManager::Instance();
    TModalWindow* top = windows ? windows->GetTopModal() : nullptr;
    if (!top)
    {
        return nullptr;
    }
    // The point is local to this window, while the search wants it local to the top modal window,
    // so it goes by way of screen coordinates.
    const TPoint screen = LocalToScreen(TPoint(point.x, point.y));
    return top->FindWindowAt(top->ScreenToLocal(screen), -1);
}

bool CSpotTheDifference::ScenePick(ObjectList& objects, const qlPoint& point)
{
    if (!IsInputEnabled())
    {
        return false;
    }
    qlPoint at = point;
    qlCPickableObject* hit =
        FindTopMost(objects, [&at](qlCPickableObject& object) { return object.HitTest(&at, -1); });
    if (!hit)
    {
        return false;
    }
    MoveToEnd(objects, hit);
    // A hit on an object found earlier still returns true; OnObjectFound ignores it, so it adds
    // nothing to the count.
    OnObjectFound(hit, point);
    return true;
}

void CSpotTheDifference::OnSceneMouseDown(const qlPoint& point)
{
    if (m_missMark)
    {
        PlayMarkAt(*m_missMark, static_cast<float>(point.x), static_cast<float>(point.y));
    }
    if (m_cursorSet)
    {
        m_cursorSet->clickTime = PlatformNow();
        // At kMaxMisses the count stops rising, but clickTime above still moves on with each
        // further miss.
        if (m_cursorSet->clickCount < kMaxMisses)
        {
            ++m_cursorSet->clickCount;
        }
    }
    PlaySoundEffect(kWrongSound);
}

void CSpotTheDifference::AddCircle(qlCPickableObject& object)
{
    std::shared_ptr<qlIAnimatedSprite> circle = LoadMark(kCircle, GetAnimClock());
    // An object without a sprite has no place to put a circle, so it is counted as found but left
    // unmarked.
    if (!circle || !object.GetSprite())
    {
        return;
    }
    const qlV3d at = object.GetSpritePosition();
    PlayMarkAt(*circle, at.x, at.y);
    if (const std::shared_ptr<qlISprite> node = SpriteFromAnimatedSprite(circle); node && m_marksRoot)
    {
        m_marksRoot->AddChild(node);
    }
    m_circles.push_back(circle);
}

void CSpotTheDifference::OnObjectFound(qlCPickableObject* object, const qlPoint& /*point*/)
{
    // Both halves are marked found together, so this test also stops the second half from counting
    // the same difference again.
    if (!object || object->IsFound())
    {
        return;
    }
    qlCPickableObject* partner = FindPartner(*object);
    object->SetFound(true);
    if (partner)
    {
        partner->SetFound(true);
    }
    ++m_foundCount;
    UpdateCounter();
    if (partner)
    {
        AddCircle(*partner);
    }
    AddCircle(*object);
    PlaySoundEffect(kCorrectSound);
    m_lastFoundTime = PlatformNow();
    if (AllFound() && !IsLevelCompleteLatched())
    {
        SetLevelCompleteLatch(true);
        ShowOutroConversation();
    }
}

bool CSpotTheDifference::AllFound()
{
    // Two ways to be done: enough differences counted, or no object left with a visible sprite.
    if (m_foundCount >= CountDifferences())
    {
        return true;
    }
    for (const auto& object : GetObjects())
    {
        if (object->GetSprite() && object->GetSprite()->IsVisible())
        {
            return false;
        }
    }
    return true;
}

bool CSpotTheDifference::ShowHint()
{
    if (CTimer* timer = FindTimerWindow())
    {
        LengthenRecharge(timer->GetHintTimer());
    }
    // A copy: the hint must not be thrown off by the list changing under it.
    std::vector<qlCPickableObject*> objects;
    for (const auto& object : GetObjects())
    {
        objects.push_back(object.get());
    }
    qlCPickableObject* target = nullptr;
    for (qlCPickableObject* object : objects)
    {
        if (!object->IsFound() && object->IsFindable())
        {
            target = object;
            break;
        }
    }
    if (!target)
    {
        return false;
    }
    m_hintShowing = true;
    m_hintStart = PlatformNow();
    PointEffectAt(m_hintEffect1.get(), *target);
    qlCPickableObject* partner = FindPartner(*target);
    // Without a partner the second effect keeps its place from an earlier hint, so Draw needs this
    // flag to leave it out.
    m_hintOnPartner = partner != nullptr;
    if (partner)
    {
        PointEffectAt(m_hintEffect2.get(), *partner);
    }
    if (qlCHints* hints = qlCHints::FindOnScreen())
    {
        hints->StartRecharge();
    }
    return true;
}

bool CSpotTheDifference::OnMessage(std::shared_ptr<qlCMessageKV> message)
{
    // The hint runs for this message alone, and with nothing left to point at the message is
    // reported as not handled.
    return message && message->GetName() == "ShowHint" && ShowHint();
}

void CSpotTheDifference::Draw()
{
    CPickableObjectGame::Draw();
    qlIRenderer* renderer = GetRenderer();
    // Remembered so that End2d is called just when Begin2d succeeded.
    const bool began = renderer && renderer->Begin2d();
    if (m_marksRoot)
    {
        m_marksRoot->Draw();
    }
    if (m_missMark && m_missMark->IsAnimating())
    {
        m_missMark->Draw();
    }
    if (m_hintShowing)
    {
        // An effect without a partner stays off the drawing.
        if (m_hintEffect1)
        {
            m_hintEffect1->Draw();
        }
        if (m_hintEffect2 && m_hintOnPartner)
        {
            m_hintEffect2->Draw();
        }
        // Tested after drawing, so the frame that reaches the limit still shows the hint: one
        // started at 10000 is last drawn in the first frame at or after 14000.
        if (PlatformNow() - m_hintStart >= kHintShowMs)
        {
            m_hintShowing = false;
        }
    }
    if (began)
    {
        renderer->End2d();
    }
}

void CSpotTheDifference::PostDraw()
{
    if (qlCHints* hints = qlCHints::FindOnScreen())
    {
        hints->DrawOverlay();
    }
    // Drawn after the hint overlay so that the cursor lies on top of it.
    if (m_cursorSet)
    {
        m_cursorSet->Draw();
    }
}

void CSpotTheDifference::RebuildScene()
{
    FlushRendererFrame();
    ReloadScene(true, true, true);
    // Cleared after the reload, so the window counts as rebuilding until its scene is back.
    SetRebuilding(false);
}

void CSpotTheDifference::ShowOutroConversation()
{
    ShowRewardScreen(GetLevelName());
}

} // namespace HV50
