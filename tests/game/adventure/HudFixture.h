#pragma once

#include "core/ui/TText.h"
#include "game/adventure/CHiddenObjectGameGUI.h"
#include "game/adventure/SceneObjectFactory.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/app/GameStartup.h"
#include "tests/game/adventure/LevelWindowFixture.h"
#include "tests/game/adventure/SceneFixture.h"
#include "tests/game/framework/kit/FakePrefsDB.h"
#include "tests/game/framework/kit/FakeSprite.h"
#include "tests/game/framework/kit/FakeTexture.h"

#include <memory>
#include <string>

namespace HV50
{

// A screen holding the hidden-object game's holder ("sceneImage" with its "hiddenObjectGame") and,
// once opened, the HUD; the dialogue scripts in small; an application object over the fakes'
// preferences; and a scene without a window whose objects the tests add.
class HudFixture : public LevelWindowFixture
{
protected:
    void SetUp() override
    {
        LevelWindowFixture::SetUp();
        CreateGameApplication();
        m_windows->RegisterWindowType("HiddenGUI", &CHiddenObjectGameGUI::Create);
        Assets({
            {"scripts/holder.lua", "MakeDialog{Window{name = 'sceneImage', x = 0, y = 0, w = 1024, h = 768, "
                                   "Window{name = 'hiddenObjectGame', x = 0, y = 0, w = 1024, h = 768}}}"},
            {"scripts/hiddenGUI.lua",
             "MakeDialog{HiddenGUI{name = 'HiddenGUI', x = 0, y = 0, w = 1024, h = 768, stride = 4, width = 170}}"},
            {"scripts/hintDialogue/hintDialogue.lua",
             "MakeDialog{Text{name = 'description', label = '', x = 100, y = 100, w = 400, h = 100}}"},
            {"scripts/hintDialogue/tutorialDialogue.lua",
             "MakeDialog{Text{name = 'description', label = '', x = 100, y = 100, w = 400, h = 100}}"},
            {"scripts/conversation.lua", "MakeDialog{Window{name = 'Dialogue', x = 0, y = 0, w = 10, h = 10}}"},
            {"scripts/popup.lua", "MakeDialog{Window{name = 'inventoryPopUp', x = 0, y = 0, w = 10, h = 10}}"},
        });
        RunFile("scripts/holder.lua");
        m_scene = std::make_unique<TestScene>();
    }
    void TearDown() override
    {
        // The scene's tutorial stores the tutorial mode in the application's preferences.
        m_scene.reset();
        DestroyGameApplication();
        LevelWindowFixture::TearDown();
    }

    CHiddenObjectGameGUI* OpenHud()
    {
        RunFile("scripts/hiddenGUI.lua");
        return FindWindow<CHiddenObjectGameGUI>("HiddenGUI");
    }

    // Appends an object of the layer's kind (a plain pick object for kinds still to come) with a
    // 10 x 10 opaque sprite centred on (x, y).
    qlCPickableObject& Add(const char* layerName, std::uint16_t subScene = 0, int x = 0, int y = 0)
    {
        std::unique_ptr<qlCPickableObject> object = CreateSceneObject(layerName, m_scene.get(), subScene);
        if (!object)
        {
            object = std::make_unique<qlCPickableObject>(layerName, m_scene.get(), subScene);
        }
        auto sprite = std::make_shared<FakeSprite>(std::make_shared<FakeTexture>("find/object.png", 10, 10), 0);
        qlV3d position(static_cast<float>(x), static_cast<float>(y), 0.0f);
        sprite->SetPosition(&position);
        object->SetSprite(sprite);
        object->SetEnabled(true);
        m_scene->GetObjects().push_back(std::move(object));
        return *m_scene->GetObjects().back();
    }

    // The text window the named dialogue shows; null when the dialogue is not open.
    TText* DialogueText(const char* dialogue)
    {
        TWindow* window = Find(dialogue);
        TWindow* text = window ? window->FindChild("description", -1) : nullptr;
        return text && text->IsKindOf(TText::ClassId()) ? static_cast<TText*>(text) : nullptr;
    }
    bool DialogueOpen(const char* dialogue)
    {
        m_windows->ProcessDeferredDestroy();
        return Find(dialogue) != nullptr;
    }

    FakePrefsDB& Prefs() { return *m_factory.prefs; }
    int Pref(const char* key) { return Prefs().GetInt(key, 0, -2); }

    std::unique_ptr<TestScene> m_scene;
};

} // namespace HV50
