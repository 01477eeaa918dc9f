#pragma once

#include "core/ui/TScreen.h"
#include "core/ui/TWindow.h"
#include "core/ui/TWindowManager.h"
#include "game/adventure/InventoryHud.h"
#include "game/adventure/qlCInventoryObject.h"
#include "tests/game/adventure/SceneFixture.h"
#include "tests/game/framework/kit/ScreenBuilder.h"

#include <memory>
#include <string>
#include <vector>

namespace HV50
{

// The HUD as the items and masks see it: a bar of items, one held item name and a record of the
// hint texts and bar replacements.
class FakeInventoryHud : public TWindow, public IInventoryHud
{
public:
    void AddBarItem(qlCInventoryObject* item) override { bar.push_back(item); }
    bool RemoveHeldItemByName(const TString& name, CPickableScene* scene) override
    {
        askedNames.emplace_back(name.c_str());
        askedScene = scene;
        if (held.IsEmpty() || name != held)
        {
            return false;
        }
        held = TString();
        return true;
    }
    void ReplaceBarObject(qlCInventoryObject* item) override { replaced.push_back(item); }
    void ShowHintDialogue(const TString& text) override { hints.emplace_back(text.c_str()); }
    std::vector<qlCInventoryObject*> BarObjects() const override { return bar; }

    std::vector<qlCInventoryObject*> bar;
    TString held;
    std::vector<std::string> askedNames;
    CPickableScene* askedScene = nullptr;
    std::vector<qlCInventoryObject*> replaced;
    std::vector<std::string> hints;
};

// A scene fixture whose screen holds the fake HUD as "HiddenGUI", and the string table's texts.
class InventoryFixture : public SceneFixture
{
protected:
    InventoryFixture()
    {
        fakes.platform.CreateStringTable();
        TScreen* screen = BuildScreen(windows, {});
        hud = new FakeInventoryHud();
        hud->SetName("HiddenGUI");
        screen->AddChild(hud, true);
    }
    ~InventoryFixture() override { windows.Shutdown(); }

    void SetString(const char* label, const char* text) { fakes.platform.strings->texts[label] = text; }
    qlCInventoryObject& Item(const char* name) { return dynamic_cast<qlCInventoryObject&>(Object(name)); }
    std::map<TString, TString>& Carried() { return GetGameApplication()->GetProgress().inventory; }

    TWindowManager windows;
    FakeInventoryHud* hud = nullptr;
};

} // namespace HV50
