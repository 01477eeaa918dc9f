/*
 * Keeps a mask in the scene for as long as its trigger text has anything left in it. The text is
 * read from the level style, may be replaced by a saved record, and shrinks each time a cleared
 * inventory mask is reported through NotifyListMasks. When it becomes empty the sprite is hidden
 * and OnPick refuses to place the mask again. Triggers must be read before loading, since reading
 * overwrites what a record restored.
 */
#include "game/adventure/qlCPrerequisteListMaskObject.h"

#include "game/adventure/ObjectRecord.h"
#include "game/adventure/SceneObjectNames.h"
#include "game/adventure/qlCPrerequisteInventoryMaskObject.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlIWindowStyle.h"

namespace HV50
{

namespace
{

constexpr char kTrigger[] = " trig ";
// Stands for an empty trigger text in a record. A level text of exactly this word would load as
// cleared.
constexpr char kNoTriggers[] = "empty";

} // namespace

bool qlCPrerequisteListMaskObject::MatchesLayerName(const TString& layerName)
{
    return ContainsMarker(layerName, "mmask-");
}

void qlCPrerequisteListMaskObject::CopyState(const qlCPickableObject& other)
{
    qlCSceneObject::CopyState(other);
    if (const auto* mask = dynamic_cast<const qlCPrerequisteListMaskObject*>(&other))
    {
        m_triggers = mask->m_triggers;
    }
}

void qlCPrerequisteListMaskObject::LoadState(TString& text)
{
    const ObjectRecord record = ObjectRecord::Find(text, GetName());
    if (!record.IsFound())
    {
        return;
    }
    const TString fields = record.GetFields();
    // The search gives the position behind the marker: in " 1 0 trig empty" that is 10, so the
    // rest is "empty". A record without the marker leaves the current triggers unchanged.
    const int start = fields.Find(kTrigger, TStringFlags::After);
    if (start >= 0)
    {
        const TString triggers = fields.Substr(start);
        if (triggers == kNoTriggers)
        {
            m_triggers = TString();
            HideSprite();
        }
        else
        {
            m_triggers = triggers;
        }
    }
    // This must come last, because the base class cuts the record out of text once its flags are
    // read.
    qlCSceneObject::LoadState(text);
}

void qlCPrerequisteListMaskObject::SaveState(TString& text)
{
    qlCSceneObject::SaveState(text);
    text += kTrigger;
    text += m_triggers.NotEmpty() ? m_triggers : TString(kNoTriggers);
}

bool qlCPrerequisteListMaskObject::HitTest(qlPoint* point, int alphaThreshold)
{
    // Brings back the hit test that qlCSceneObject switches off, so the mask can cover what lies
    // beneath it.
    return GetSprite() && IsEnabled() && GetSprite()->HitTest(point, alphaThreshold);
}

bool qlCPrerequisteListMaskObject::OnPick(const std::shared_ptr<qlISprite>& parentSprite, bool /*force*/,
                                          const TString& actName)
{
    if (!MatchesAct(actName) || !IsInCurrentSubScene() || m_triggers.IsEmpty())
    {
        return false;
    }
    AddSpriteTo(parentSprite);
    return true;
}

void qlCPrerequisteListMaskObject::ReadTriggers(qlIWindowStyle* levelStyle)
{
    // Without a level style the text becomes empty, and OnPick then keeps the mask out of the
    // scene.
    m_triggers = levelStyle ? levelStyle->GetString(GetListName()) : TString();
}

void qlCPrerequisteListMaskObject::ClearTrigger(qlCPickableObject& picked)
{
    if (!dynamic_cast<qlCPrerequisteInventoryMaskObject*>(&picked))
    {
        return;
    }
    const TString segment = LastNameSegment(picked.GetName());
    // This is a plain substring search and one match is erased. With triggers "doorgate", clearing
    // "pre-golden_key-door" leaves "gate", and clearing a mask ending in "gate" leaves nothing and
    // hides the sprite. Separators in the text would stay behind and keep the mask up.
    const int at = m_triggers.Find(segment);
    if (segment.IsEmpty() || at < 0)
    {
        return;
    }
    m_triggers.Erase(at, segment.Length());
    if (m_triggers.IsEmpty())
    {
        HideSprite();
    }
}

void qlCPrerequisteListMaskObject::HideSprite()
{
    if (GetSprite())
    {
        GetSprite()->SetVisible(false);
    }
}

void ReadListMaskTriggers(CPickableScene::ObjectList& objects, qlIWindowStyle* levelStyle)
{
    for (const auto& object : objects)
    {
        if (auto* mask = dynamic_cast<qlCPrerequisteListMaskObject*>(object.get()))
        {
            mask->ReadTriggers(levelStyle);
        }
    }
}

void NotifyListMasks(CPickableScene::ObjectList& objects, qlCPickableObject& picked)
{
    for (const auto& object : objects)
    {
        if (auto* mask = dynamic_cast<qlCPrerequisteListMaskObject*>(object.get()))
        {
            mask->ClearTrigger(picked);
        }
    }
}

} // namespace HV50
