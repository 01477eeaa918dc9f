#pragma once

#include "core/base/TString.h"
#include "game/adventure/CLuaGlobalHandle.h"
#include "game/adventure/InventoryHud.h"
#include "game/framework/qlCColourKV.h"
#include "game/framework/qlCWindowKV.h"
#include "game/framework/qlPoint.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace HV50
{

class CCursorSet;
class CHiddenObjectGameGUIInventory;
class CInventoryRollover;
class CPickableObjectGame;
class CPickableScene;
class qlCInventoryObject;
class qlCPickableObject;
class qlIText;
class qlISprite;
struct SBarItem;

// The heads-up display of the hidden-object game: the bottom band of the screen with the
// inventory bar, the find list of a list scene, its decorations, the tip and tutorial dialogues
// and the game's cursor set. It draws the game's hint layer and the current tutorial step above
// itself. Presses it does not take go on to the game below it.
class CHiddenObjectGameGUI : public qlCWindowKV, public IInventoryHud
{
public:
    using ObjectList = std::vector<std::unique_ptr<qlCPickableObject>>;

    static constexpr int kBarBandTop = 700;

    CHiddenObjectGameGUI();
    ~CHiddenObjectGameGUI() override;
    CHiddenObjectGameGUI(const CHiddenObjectGameGUI&) = delete;
    CHiddenObjectGameGUI& operator=(const CHiddenObjectGameGUI&) = delete;

    static TWindow* Create();
    static const void* ClassId();
    const char* GetClassName() const override { return "CHiddenObjectGameGUI"; }
    bool IsKindOf(const void* classId) const override;
    // The screen's "HiddenGUI" when it is a HUD; null otherwise.
    static CHiddenObjectGameGUI* Find();

    // Window hooks.
    bool OnMouseDown(qlPoint* point) override;
    bool Update() override;
    void PostChildrenInit(qlIWindowStyle* style) override;
    void Draw() override;
    void PostDraw() override;
    using qlCWindowKV::Draw;
    using qlCWindowKV::OnMouseDown;
    using qlCWindowKV::OnMouseMove;
    using qlCWindowKV::PostChildrenInit;

    // The game binds itself when it has made the HUD, and a game that ends leaves every HUD bound
    // to it, since a script may end either window first.
    void SetGame(CPickableObjectGame* game) { m_game = game; }
    static void ForgetGame(const CPickableObjectGame* game);
    CPickableObjectGame* GetGame() const { return m_game; }
    void SetListMode(bool on) { m_listMode = on; }
    bool IsListMode() const { return m_listMode; }
    int GetListStride() const { return m_listStride; }
    int GetLabelWidth() const { return m_labelWidth; }

    // Cursor.
    void CreateCursorSet();
    CCursorSet* GetCursorSet() const { return m_cursorSet.get(); }
    // Back to the system pointer (mode 1, no direction).
    void ResetCursor();
    // Every pointer move over the game: the held item follows, the game's cursor is chosen, the
    // bar rollover follows outside list scenes.
    void OnMouseMove(const qlPoint& point);
    bool IsOverBar(const qlPoint& point) const { return point.y > kBarBandTop; }

    // Find list.
    void ClearList();
    // One label per list name of the list items in objects [from, to).
    void FillList(ObjectList& objects, std::size_t from, std::size_t to);
    // The centre of the label of that list name.
    bool GetListLabelCentre(const TString& name, qlPoint& centre);
    void SetListLabelColour(const TString& name, const qlCColourKV& colour);
    const std::vector<std::shared_ptr<qlIText>>& GetListLabels() const { return m_listLabels; }

    // Dialogues: full-screen windows made by a script beside the game's holder.
    void ShowHintDialogue(const TString& text) override;
    void ShowTutorialDialogue(const TString& text);
    void CloseHintDialogue();
    void CloseTutorialDialogue();
    // The Lua hintDialogueclose: closes the tutorial dialogue only.
    void OnLuaHintDialogueClose();

    // Inventory bar: the held item follows the pointer; presses on the bar hold items.
    SBarItem* GetHeldItem();
    void UpdateBarRollover(const qlPoint& point);
    // Takes every item off the bar and empties the find list.
    void ClearBar();
    void AddBarItem(qlCInventoryObject* item) override;
    // Takes the object's item off the bar, marking the object used; no new layout.
    void RemoveBarItem(qlCInventoryObject* object, CPickableScene* scene);
    bool RemoveHeldItemByName(const TString& name, CPickableScene* scene) override;
    std::vector<qlCInventoryObject*> BarObjects() const override;
    void ReplaceBarObject(qlCInventoryObject* item) override;
    // Every item of that object name is held and moves to the pointer.
    void HoldItemByName(const TString& name);
    void LayoutBar();
    // Lays the bar out; true when a held item was dropped within half a step of its slot.
    bool LayoutBarAndTestDrop();
    // The held item goes back to the bar; off the bar, away from its slot, unless quiet, the
    // player hears why the target did not take it.
    void UseHeldItem(qlCPickableObject* target, const qlPoint& point, bool quiet);
    void ShowCantUseMessage(qlCPickableObject* target, qlCInventoryObject* item);
    const std::vector<std::unique_ptr<SBarItem>>& GetBarItems() const { return m_barItems; }
    CInventoryRollover* GetRollover() const { return m_rollover.get(); }
    CHiddenObjectGameGUIInventory* GetInventoryPanel() const { return m_inventoryPanel.get(); }

    const std::shared_ptr<qlISprite>& GetDecorationSprite() const { return m_decorationSprite; }
    const std::shared_ptr<qlISprite>& GetBarSprite() const { return m_barSprite; }

private:
    void ShowDialogue(const char* name, const char* script, const TString& text);
    void CloseDialogue(const char* name);

    int m_listStride = 4;
    int m_labelWidth = 170;
    std::unique_ptr<CInventoryRollover> m_rollover;
    std::unique_ptr<CHiddenObjectGameGUIInventory> m_inventoryPanel;
    CPickableObjectGame* m_game = nullptr;
    std::unique_ptr<CCursorSet> m_cursorSet;
    bool m_listMode = false;
    std::vector<std::unique_ptr<SBarItem>> m_barItems;
    std::vector<std::shared_ptr<qlIText>> m_listLabels;
    std::shared_ptr<qlISprite> m_decorationSprite;
    std::shared_ptr<qlISprite> m_barSprite;
    CLuaGlobalHandle m_hintDialogueClose;
};

} // namespace HV50
