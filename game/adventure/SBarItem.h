#pragma once

#include "core/base/TString.h"
#include "game/framework/qlV3d.h"

#include <memory>

namespace HV50
{

class CHiddenObjectGameGUI;
class qlCInventoryObject;
class qlISprite;

// One item on the HUD's inventory bar: the inventory object it stands for (not owned) and the
// sprite showing its picture, a child of the bar sprite.
struct SBarItem
{
    SBarItem(qlCInventoryObject* object, const std::shared_ptr<qlISprite>& barSprite);
    ~SBarItem();
    SBarItem(const SBarItem&) = delete;
    SBarItem& operator=(const SBarItem&) = delete;

    // Makes the sprite from the object's inventory picture and puts it on the bar sprite.
    void LoadPicture(const std::shared_ptr<qlISprite>& barSprite);
    // Whether the picture is the one of that object's name, or of its combined name.
    bool ShowsName(const qlCInventoryObject& shown) const;
    bool ShowsCombinedName(const qlCInventoryObject& shown) const;
    qlV3d GetPosition() const;
    // The combined name, else the name, without marker and group: inv-lens-frame gives frame.
    TString GetBaseKey() const;

    qlCInventoryObject* object;
    std::shared_ptr<qlISprite> sprite;
    bool held = false;
};

// A name without act, marker and group, with blanks for '-': the picture tests compare it.
TString NormaliseItemName(const TString& name);

// The held item combined with the clicked one: one stays as the combined item with its new
// picture, the other leaves the bar used up. False, with nothing changed, when they do not combine.
bool CombineBarItems(CHiddenObjectGameGUI& hud, SBarItem& held, SBarItem& clicked,
                     const std::shared_ptr<qlISprite>& barSprite);

} // namespace HV50
