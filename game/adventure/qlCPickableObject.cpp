/*
 * Holds the shared life of a scene layer: its name is split and looked up once at construction,
 * then placement, hit-testing, finding and saving all work from three flags. A successful OnPick
 * puts the sprite under the parent and enables the object if it is active. HitTest answers only
 * for an enabled object not yet found, so placement has to come before clicks. MarkFound hides the
 * sprite and sets found, which in turn blocks further hits and unforced placement.
 */
#include "game/adventure/qlCPickableObject.h"

#include "game/adventure/IPickableObjectOwner.h"
#include "game/adventure/ObjectRecord.h"
#include "game/adventure/SceneObjectNames.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIDrawSpec.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlIStringTable.h"

#include <cmath>

namespace HV50
{

namespace
{

// 2 pi as a float.
constexpr float kFullTurn = 6.2831854820251465f;
constexpr float kFullTurnTolerance = 0.001f;

// Gives the display name for a layer. With no platform, no string table or no entry for the name,
// the default list name is built from the layer name instead, so the missing-text marker never
// becomes the list name.
TString LookUpListName(const TString& name)
{
    qlIPlatform* platform = GetPlatform();
    const std::shared_ptr<qlIStringTable> table = platform ? platform->CreateStringTable() : nullptr;
    if (!table)
    {
        return MakeDefaultListName(name);
    }
    const TString text = table->GetString(name);
    return text == table->GetMissingText() ? MakeDefaultListName(name) : text;
}

const char* FlagText(bool flag)
{
    return flag ? " 1" : " 0";
}

} // namespace

qlCPickableObject::qlCPickableObject(const TString& layerName, IPickableObjectOwner* owner,
                                     std::uint16_t subScene)
    : m_owner(owner), m_subScene(subScene), m_name(layerName)
{
    // The tag is taken from the full name before the act segment is cut off. The list name is
    // looked up last because it must use the shortened name.
    if (ContainsMarker(m_name, "act"))
    {
        m_actTag = NameSegment(0, m_name);
        m_name = StripActSegment(m_name);
    }
    m_listName = LookUpListName(m_name);
}

bool qlCPickableObject::MatchesLayerName(const TString& layerName)
{
    return ContainsMarker(layerName, "pick-");
}

void qlCPickableObject::CopyState(const qlCPickableObject& other)
{
    // Name, sprite, sub-scene and start position stay those of this object. The rotation is copied
    // as a number only; the sprite is not turned here.
    m_enabled = other.m_enabled;
    m_found = other.m_found;
    m_active = other.m_active;
    m_rotation = other.m_rotation;
}

void qlCPickableObject::LoadState(TString& text)
{
    const ObjectRecord record = ObjectRecord::Find(text, m_name);
    // Positions 1 and 3 fit the text SaveState writes after the name: in " 1 0" the active flag is
    // at 1 and the found flag at 3.
    const std::optional<bool> active = record.FlagAt(1);
    const std::optional<bool> found = record.FlagAt(3);
    // Both flags are checked before either is assigned, so a damaged record cannot leave the
    // object half restored.
    if (!active || !found)
    {
        return;
    }
    m_active = *active;
    m_found = *found;
    record.EraseFrom(text);
}

void qlCPickableObject::SaveState(TString& text)
{
    // An active object not yet found is written as its name followed by " 1 0". LoadState depends
    // on this order and on the single blanks.
    text += m_name;
    text += FlagText(m_active);
    text += FlagText(m_found);
}

bool qlCPickableObject::HitTest(qlPoint* point, int alphaThreshold)
{
    return m_sprite && !m_found && m_enabled && m_sprite->HitTest(point, alphaThreshold);
}

bool qlCPickableObject::OnPick(const std::shared_ptr<qlISprite>& parentSprite, bool force,
                               const TString& actName)
{
    // An act mismatch counts only when both names are given. An empty actName therefore lets a
    // tagged object through here, whereas MatchesAct refuses it.
    if (actName.NotEmpty() && m_actTag.NotEmpty() && actName != m_actTag)
    {
        return false;
    }
    if (!IsInCurrentSubScene())
    {
        return false;
    }
    // Force skips the sprite and found checks only; the act and sub-scene tests above still apply.
    if (!force && (!m_sprite || m_found))
    {
        return false;
    }
    AddSpriteTo(parentSprite);
    return true;
}

bool qlCPickableObject::IsListItem()
{
    return true;
}

void qlCPickableObject::PlayFoundSound()
{
    if (m_owner)
    {
        m_owner->PlaySoundEffect("audio/sfx/find.ogg");
    }
}

TString qlCPickableObject::GetListName()
{
    return m_listName;
}

bool qlCPickableObject::CanDeactivate()
{
    return true;
}

bool qlCPickableObject::IsFindable()
{
    return true;
}

bool qlCPickableObject::MarkFound(qlPoint* /*point*/)
{
    PlayFoundSound();
    if (m_sprite)
    {
        m_sprite->SetVisible(false);
    }
    m_found = true;
    return true;
}

bool qlCPickableObject::IsInCurrentSubScene()
{
    // Sub-scene 0 belongs to every sub-scene and needs no owner. Any other number without an owner
    // is never current.
    return m_subScene == 0 || (m_owner && m_subScene == m_owner->GetCurrentSubScene());
}

void qlCPickableObject::Activate() {}

bool qlCPickableObject::MatchesAct(const TString& actName) const
{
    return m_actTag.IsEmpty() || m_actTag == actName;
}

qlV3d qlCPickableObject::GetSpritePosition()
{
    return m_sprite ? m_sprite->GetPosition() : qlV3d();
}

bool qlCPickableObject::IsAtStartPosition()
{
    const qlV3d position = GetSpritePosition();
    return position.x == m_startPosition.x && position.y == m_startPosition.y;
}

std::shared_ptr<qlITexture> qlCPickableObject::GetSpriteTexture()
{
    return m_sprite ? m_sprite->GetTexture() : nullptr;
}

qlCColourKV qlCPickableObject::GetSpriteColour()
{
    const std::shared_ptr<qlIDrawSpec> spec = m_sprite ? m_sprite->GetDrawSpec() : nullptr;
    return spec ? spec->GetColour() : qlCColourKV();
}

void qlCPickableObject::SetSpriteColour(const qlCColourKV& colour)
{
    if (const std::shared_ptr<qlIDrawSpec> spec = m_sprite ? m_sprite->GetDrawSpec() : nullptr)
    {
        spec->SetColour(colour);
    }
}

void qlCPickableObject::SetSpriteScale(float scale)
{
    if (const std::shared_ptr<qlIDrawSpec> spec = m_sprite ? m_sprite->GetDrawSpec() : nullptr)
    {
        spec->SetScale(scale, scale);
    }
}

void qlCPickableObject::Rotate(float angle)
{
    // Only a sum close to one full turn is wrapped. Four turns of 1.5707964f add up to about
    // 6.2831855, inside the tolerance, so 2 pi is subtracted and 0 remains; the second branch does
    // the same for negative turns. A sum outside both windows, such as 7.0, is kept as it is.
    m_rotation += angle;
    if (std::fabs(m_rotation - kFullTurn) < kFullTurnTolerance)
    {
        m_rotation -= kFullTurn;
    }
    else if (std::fabs(m_rotation + kFullTurn) <= kFullTurnTolerance)
    {
        m_rotation += kFullTurn;
    }
    if (m_sprite)
    {
        m_sprite->SetRotation(m_rotation);
    }
}

void qlCPickableObject::SetRotation(float angle)
{
    m_rotation = angle;
    if (m_sprite)
    {
        m_sprite->SetRotation(m_rotation);
    }
}

void qlCPickableObject::AddSpriteTo(const std::shared_ptr<qlISprite>& parentSprite)
{
    // A forced placement of an object without a sprite (or without a parent) adds nothing.
    if (m_sprite && parentSprite)
    {
        parentSprite->AddChild(m_sprite);
    }
    // Placement only ever switches enabled on. An inactive object keeps its earlier value, so its
    // sprite can be in the scene without taking clicks.
    if (m_active)
    {
        m_enabled = true;
    }
}

} // namespace HV50
