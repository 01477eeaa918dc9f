/*
 * Handles exit layers from name to level change. The constructor reads the compass direction from
 * the layer name, ReadTarget or LoadState supplies the target level, and MarkFound passes that
 * target to the owning game window. The target must therefore be set before the exit is clicked.
 */
#include "game/adventure/qlCNavigationObject.h"

#include "game/adventure/CGameWindow.h"
#include "game/adventure/CPickableScene.h"
#include "game/adventure/ObjectRecord.h"
#include "game/adventure/SceneObjectNames.h"
#include "game/framework/qlIWindowStyle.h"

namespace HV50
{
namespace
{

// The closing dash keeps the markers apart: "navN-" does not occur in "navNE-attic".
constexpr const char* kMarkers[] = {"navN-", "navNE-", "navE-", "navSE-", "navS-", "navSW-", "navW-", "navNW-"};
constexpr char kTargetField[] = " targ ";

char32_t CharOrZero(const TString& text, int index)
{
    // A one-letter direction such as "navE" has no index 4, so reading past the end yields zero.
    return index < text.Length() ? text.CharAt(index) : U'\0';
}

} // namespace

bool IsNavigationLayerName(const TString& layerName)
{
    for (const char* marker : kMarkers)
    {
        if (ContainsMarker(layerName, marker))
            return true;
    }
    return false;
}

qlCNavigationObject::qlCNavigationObject(const TString& layerName, IPickableObjectOwner* owner,
                                         std::uint16_t subScene)
    : qlCPickableObject(layerName, owner, subScene)
{
    ParseDirection();
}

bool qlCNavigationObject::MatchesLayerName(const TString& layerName)
{
    return IsNavigationLayerName(layerName);
}

void qlCNavigationObject::CopyState(const qlCPickableObject& other)
{
    qlCPickableObject::CopyState(other);
    if (const auto* exit = dynamic_cast<const qlCNavigationObject*>(&other))
        m_target = exit->m_target;
}

void qlCNavigationObject::LoadState(TString& text)
{
    const ObjectRecord record = ObjectRecord::Find(text, GetName());
    // Without a record both the target and the base state stay untouched.
    if (!record.IsFound())
        return;
    const TString fields = record.GetFields();
    const int target = fields.Find(kTargetField);
    // sizeof counts the terminating zero, hence the - 1: with " targ " found at 4, the target
    // starts at 10.
    if (target >= 0)
        m_target = fields.Substr(target + static_cast<int>(sizeof(kTargetField)) - 1);
    qlCPickableObject::LoadState(text);
}

void qlCNavigationObject::SaveState(TString& text)
{
    qlCPickableObject::SaveState(text);
    // The target goes last because it is read back up to the end of the fields.
    text += kTargetField;
    text += m_target;
}

bool qlCNavigationObject::IsListItem()
{
    return false;
}

bool qlCNavigationObject::CanDeactivate()
{
    return true;
}

bool qlCNavigationObject::IsFindable()
{
    return false;
}

bool qlCNavigationObject::MarkFound(qlPoint* /*point*/)
{
    const auto* scene = dynamic_cast<CPickableScene*>(GetOwner());
    // While the list flag is set the click counts as handled but the level goes on.
    if (scene && scene->IsListFlagSet())
        return true;
    if (auto* level = dynamic_cast<CGameWindow*>(GetOwner()))
        level->CompleteLevelTo(m_target);
    return true;
}

void qlCNavigationObject::ReadTarget(qlIWindowStyle& levelStyle)
{
    TString key = GetListName();
    // Table keys carry no blanks, so a list name "old gate" is looked up as "old_gate".
    key.Replace(" ", "_", TStringFlags::All);
    m_target = levelStyle.GetString(key);
}

void qlCNavigationObject::ParseDirection()
{
    // In "scn2-navNW-attic" the first segment names a scene, so "navNW" is used; index 3 is 'N'
    // and index 4 is 'W', giving NorthWest.
    TString marker = NameSegment(0, GetName());
    if (marker.Find("scn") >= 0)
        marker = NameSegment(1, GetName());
    const char32_t compass = CharOrZero(marker, 3);
    const char32_t second = CharOrZero(marker, 4);
    switch (compass)
    {
    case U'W':
        m_direction = West;
        break;
    case U'E':
        m_direction = East;
        break;
    case U'N':
        m_direction = second == U'W' ? NorthWest : second == U'E' ? NorthEast : North;
        break;
    case U'S':
        m_direction = second == U'W' ? SouthWest : second == U'E' ? SouthEast : South;
        break;
    // With no compass letter the direction keeps its initial None.
    default:
        break;
    }
}

std::unique_ptr<qlCPickableObject> MakeNavigationObject(const TString& layerName, IPickableObjectOwner* owner,
                                                        std::uint16_t subScene)
{
    return std::make_unique<qlCNavigationObject>(layerName, owner, subScene);
}

} // namespace HV50
