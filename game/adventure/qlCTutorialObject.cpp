/*
 * Shows a one-time tutorial message over a scene, fades it in and out and records in the player's
 * preferences that it was seen. The layer name drives it: one segment gives the arrow direction,
 * the next the kind of tutorial and the last the text. Show places the sprite, opens the dialogue
 * and may start an effect at the hint button. UpdatePulse then animates it each time it is called,
 * until Dismiss marks it found and takes it away.
 */
#include "game/adventure/qlCTutorialObject.h"

#include "game/adventure/CEphemeralSprite.h"
#include "game/adventure/CHiddenObjectGameGUI.h"
#include "game/adventure/CPickableScene.h"
#include "game/adventure/PlatformTime.h"
#include "game/adventure/SceneObjectNames.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "game/app/GameStrings.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIAnimTask.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIFxSprite.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIPrefsDB.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlIStringTable.h"
#include "game/framework/qlIWindow.h"

namespace HV50
{
namespace
{

// MarkShown and WasShown must pass the same player value, or a stored flag would not be read back.
constexpr int kCurrentPlayer = -2;
constexpr char kHintEffect[] = "fx/hints/hint.lua";
// Where the hint button lies on the HUD.
constexpr qlPoint kHintButton{948, 712};

// Ties the text looked for in a layer name to the preference that remembers this kind of tutorial.
struct TTutorialKind
{
    const char* kind;
    const char* preferenceKey;
};

// Tried in this order: "subH" must be met before "sub".
constexpr TTutorialKind kKinds[] = {
    {GameStrings::kHint, GameStrings::kHintTutorial},
    {GameStrings::kReq, GameStrings::kHOGTutorial},
    {GameStrings::kSubH, GameStrings::kHOGSubSceneTutorial},
    {GameStrings::kSub, GameStrings::kSubSceneTutorial},
    {GameStrings::kInv, GameStrings::kInvTutorial},
};

// Returns a borrowed pointer, null when there is no application or database; callers use it at
// once and do not keep it.
qlIPrefsDB* Preferences()
{
    CGameApplication* game = GetGameApplication();
    return game ? game->GetPrefsDB().get() : nullptr;
}

// Without a string table the result is empty, so the dialogue would open with no text.
TString LookUp(const TString& key)
{
    qlIPlatform* platform = GetPlatform();
    const std::shared_ptr<qlIStringTable> strings = platform ? platform->CreateStringTable() : nullptr;
    return strings ? strings->GetString(key) : TString();
}

// The marker segment of a layer name ("tutW" in tutW-hint-button), looking past a "scn" segment.
TString MarkerSegment(const TString& name)
{
    const TString first = NameSegment(0, name);
    return first.Find("scn") >= 0 ? NameSegment(1, name) : first;
}

} // namespace

qlCTutorialObject::qlCTutorialObject(const TString& layerName, IPickableObjectOwner* owner, std::uint16_t subScene)
    : qlCMessageObject(layerName, owner, subScene)
{
    // Full opacity at 0, fully transparent at 800 and full again at 1600. UpdatePulse reads this
    // curve for the alpha of the sprite colour.
    m_pulse.AddKey(0, 1.0f);
    m_pulse.AddKey(800, 0.0f);
    m_pulse.AddKey(1600, 1.0f);
    if (qlIEngineFactory* factory = GetEngineFactory())
    {
        m_overlay = factory->CreateSprite();
    }
    const TString marker = MarkerSegment(GetName());
    // The direction letter follows the three letters of "tut": "tutW" gives 'W' and so kWest. A
    // plain "tut" has no fourth character and keeps the direction it started with.
    if (marker.Length() > 3)
    {
        switch (marker.Substr(3, 1).c_str()[0])
        {
        case 'W':
            m_direction = kWest;
            break;
        case 'E':
            m_direction = kEast;
            break;
        case 'N':
            m_direction = kNorth;
            break;
        case 'S':
            m_direction = kSouth;
            break;
        default:
            break;
        }
    }
}

// Defined here, where CEphemeralSprite is a complete type, as deleting m_hintEffect requires.
qlCTutorialObject::~qlCTutorialObject() = default;

bool qlCTutorialObject::MatchesLayerName(const TString& layerName)
{
    for (const char* marker : {"tut-", "tutN-", "tutE-", "tutS-", "tutW-"})
    {
        if (ContainsMarker(layerName, marker))
        {
            return true;
        }
    }
    return false;
}

bool qlCTutorialObject::MarkFound(qlPoint* /*point*/)
{
    // A click never picks a tutorial; it ends through Dismiss.
    return false;
}

bool qlCTutorialObject::MatchesTutorialKind(const TString& kind)
{
    // In "tutW-hint-button" segment 1 is "hint". The kind may be just a part of the segment, which
    // is why a "subH" layer needs the extra test below to keep it from passing as "sub".
    const TString segment = NameSegment(1, GetName());
    if (kind == GameStrings::kSub && segment == GameStrings::kSubH)
    {
        return false;
    }
    return segment.Find(kind) >= 0;
}

const char* qlCTutorialObject::GetPreferenceKey()
{
    for (const TTutorialKind& row : kKinds)
    {
        if (MatchesTutorialKind(row.kind))
        {
            return row.preferenceKey;
        }
    }
    // A layer of no known kind has no key, so MarkShown stores nothing for it and WasShown stays
    // false.
    return nullptr;
}

void qlCTutorialObject::MarkShown()
{
    const char* key = GetPreferenceKey();
    qlIPrefsDB* prefs = Preferences();
    if (key && prefs)
    {
        prefs->SetInt(key, 1, kCurrentPlayer, true);
    }
}

bool qlCTutorialObject::WasShown()
{
    qlIPrefsDB* prefs = Preferences();
    if (!prefs)
    {
        return false;
    }
    for (const TTutorialKind& row : kKinds)
    {
        // Unlike GetPreferenceKey this does not stop at the first matching kind; a stored 1 for
        // any matching row is enough. A key never written reads as 0.
        if (MatchesTutorialKind(row.kind) && prefs->GetInt(row.preferenceKey, 0, kCurrentPlayer) == 1)
        {
            return true;
        }
    }
    return false;
}

void qlCTutorialObject::Show(CPickableScene& scene)
{
    // The result is ignored: the dialogue opens and the tutorial is recorded as shown even if the
    // placement is refused.
    OnPick(scene.GetSceneSprite(), true, scene.GetActName());
    if (CHiddenObjectGameGUI* hud = CHiddenObjectGameGUI::Find())
    {
        // The text key uses the last name segment, so "tutW-hint-button" asks for
        // "tutorial-button".
        hud->ShowTutorialDialogue(LookUp(TString::Printf("%s%s", "tutorial-", LastNameSegment(GetName()).c_str())));
    }
    MarkShown();
    m_shownAt = PlatformNow();
    ShowHintEffect();
}

void qlCTutorialObject::ShowHintEffect()
{
    if (!MatchesTutorialKind(GameStrings::kHint))
    {
        return;
    }
    qlIEngineFactory* factory = GetEngineFactory();
    std::shared_ptr<qlIFxSprite> effect = factory ? factory->CreateFxSprite(kHintEffect, 1) : nullptr;
    // The effect runs on the clock of the scene window's animation.
    auto* window = dynamic_cast<qlIWindow*>(GetOwner());
    const std::shared_ptr<qlIAnimTask> task = window ? window->GetAnimTask() : nullptr;
    // The effect and this object share m_overlay: the effect works with it and UpdatePulse draws
    // it. Without a window or animation task the clock passed is null.
    m_hintEffect = std::make_unique<CEphemeralSprite>(std::move(effect), m_overlay, task ? task->GetClock() : nullptr);
    m_hintEffect->Start(kHintButton);
}

void qlCTutorialObject::Dismiss()
{
    // Found is set first, since it is what makes UpdatePulse stop fading and drawing.
    SetFound(true);
    if (const std::shared_ptr<qlISprite>& sprite = GetSprite())
    {
        sprite->SetVisible(false);
        if (const std::shared_ptr<qlISprite> scene = GetOwner() ? GetOwner()->GetSceneSprite() : nullptr)
        {
            // Show added the sprite to the scene sprite, so it is removed from there. This object
            // still holds its own reference, which keeps the sprite alive after the removal.
            scene->RemoveChild(sprite);
        }
        SetEnabled(false);
    }
    if (CHiddenObjectGameGUI* hud = CHiddenObjectGameGUI::Find())
    {
        hud->CloseTutorialDialogue();
    }
    MarkShown();
}

bool qlCTutorialObject::UpdatePulse()
{
    if (IsFound())
    {
        return true;
    }
    if (GetSprite())
    {
        // The colour is read back and only its alpha replaced, so the tint of the sprite survives
        // the fading.
        qlCColourKV colour = GetSpriteColour();
        colour.a = m_pulse.ValueAt(static_cast<int>(PlatformNow()));
        SetSpriteColour(colour);
    }
    if (m_hintEffect)
    {
        // The effect is updated before the overlay is drawn, so the drawing follows this call's
        // update.
        m_hintEffect->Update();
    }
    if (m_overlay)
    {
        m_overlay->Draw();
    }
    return true;
}

} // namespace HV50
