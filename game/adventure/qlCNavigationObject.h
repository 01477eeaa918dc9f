#pragma once

#include "game/adventure/qlCPickableObject.h"

namespace HV50
{

class qlIWindowStyle;

// An exit layer ("navN-" ... "navNW-"): clicking it completes the level towards the level it
// leads to, read from the level table under the exit's list name. It points in a compass
// direction, for the exit cursor; it is never listed, hidden or found.
class qlCNavigationObject : public qlCPickableObject
{
public:
    enum Direction
    {
        North,
        NorthEast,
        East,
        SouthEast,
        South,
        SouthWest,
        West,
        NorthWest,
        None,
    };

    qlCNavigationObject(const TString& layerName, IPickableObjectOwner* owner, std::uint16_t subScene);

    bool MatchesLayerName(const TString& layerName) override;
    void CopyState(const qlCPickableObject& other) override;
    // The target runs from " targ " up to the record's "End", so it may hold blanks.
    void LoadState(TString& text) override;
    // The base record, then " targ " and the target.
    void SaveState(TString& text) override;
    bool IsListItem() override;
    bool CanDeactivate() override;
    bool IsFindable() override;
    // Leaves the level for the target, unless the current sub-scene has its own find list;
    // picked either way.
    bool MarkFound(qlPoint* point) override;

    // The level table's string under the list name with its blanks as '_'; empty when missing.
    void ReadTarget(qlIWindowStyle& levelStyle);

    const TString& GetTarget() const { return m_target; }
    int GetDirection() const { return m_direction; }

private:
    // From the first name segment, or the second when the first names a scene ("scn").
    void ParseDirection();

    TString m_target;
    int m_direction = None;
};

// Whether the layer name carries one of the eight exit markers.
bool IsNavigationLayerName(const TString& layerName);

std::unique_ptr<qlCPickableObject> MakeNavigationObject(const TString& layerName, IPickableObjectOwner* owner,
                                                        std::uint16_t subScene);

} // namespace HV50
