// The HUD's inventory bar: items in a row centred on x 512, held with the pointer, used on the
// scene, combined with one another, and named by the rollover.

#include "game/adventure/CHiddenObjectGameGUI.h"

#include "game/adventure/CInventoryRollover.h"
#include "game/adventure/CPickableScene.h"
#include "game/adventure/InventoryNames.h"
#include "game/adventure/SBarItem.h"
#include "game/adventure/SceneObjectNames.h"
#include "game/adventure/qlCInventoryObject.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCTextKV.h"
#include "game/framework/qlIModalWindow.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlIStringTable.h"
#include "game/framework/qlIText.h"
#include "game/framework/qlIWindowManager.h"

#include <algorithm>
#include <cmath>

namespace HV50
{

namespace
{

constexpr float kBarCentre = 512.0f;
constexpr float kBarStep = 90.0f;
constexpr float kBarY = 713.0f;
constexpr std::uint8_t kBarLayer = 1;
constexpr std::uint8_t kHeldLayer = 2;

// Item names as the masks ask for them: '_' and '-' both read as blanks.
TString ComparableItemName(TString name)
{
    name.Replace("_", " ", TStringFlags::All);
    name.Replace("-", " ", TStringFlags::All);
    return name;
}

// Tells a missing entry by comparing the answer with the table's own missing text. Without a
// platform or a table the label itself comes back, also reported as missing, so there is still
// some text to show.
TString LookUp(const TString& label, bool& missing)
{
    qlIPlatform* platform = GetPlatform();
    const std::shared_ptr<qlIStringTable> table = platform ? platform->CreateStringTable() : nullptr;
    if (!table)
    {
        missing = true;
        return label;
    }
    const TString text = table->GetString(label);
    missing = text == table->GetMissingText();
    return text;
}

// The text window "description" of an open tip dialogue; null when none is open.
std::shared_ptr<qlIText> OpenHintDescription()
{
    qlIWindowManager* windows = GetWindowManager();
    const std::shared_ptr<qlIModalWindow> top = windows ? windows->GetTopModal() : nullptr;
    const std::shared_ptr<qlCWindowKV> dialogue = top ? top->GetChild("hintDialogue") : nullptr;
    if (!dialogue || !dialogue->GetEngineWindow())
    {
        return nullptr;
    }
    const std::shared_ptr<qlCWindowKV> description = dialogue->GetChild("description");
    TWindow* engine = description ? description->GetEngineWindow() : nullptr;
    return engine ? qlCTextKV::Create(engine) : nullptr;
}

} // namespace

void CHiddenObjectGameGUI::AddBarItem(qlCInventoryObject* item)
{
    if (!item)
    {
        return;
    }
    m_barItems.push_back(std::make_unique<SBarItem>(item, m_barSprite));
    // The row stays centred, so one more item moves all the others left by half a step, 45.
    LayoutBar();
}

// Detaches the object's sprite from the scene, marks the object used and drops its bar item. The
// remaining items keep their old places until LayoutBar runs, which is left to the caller.
void CHiddenObjectGameGUI::RemoveBarItem(qlCInventoryObject* object, CPickableScene* scene)
{
    const auto found = std::find_if(m_barItems.begin(), m_barItems.end(),
                                    [object](const auto& item) { return item->object == object; });
    if (found == m_barItems.end())
    {
        return;
    }
    if (object->GetSprite())
    {
        if (scene && scene->GetSceneSprite())
        {
            scene->GetSceneSprite()->RemoveChild(object->GetSprite());
        }
        object->SetEnabled(false);
    }
    object->SetUsed(true);
    if (m_barSprite && (*found)->sprite)
    {
        m_barSprite->RemoveChild((*found)->sprite);
    }
    // Destroys the SBarItem, so a pointer to it from GetHeldItem is invalid from here on.
    m_barItems.erase(found);
}

bool CHiddenObjectGameGUI::RemoveHeldItemByName(const TString& name, CPickableScene* scene)
{
    // Both sides are normalised, so a mask that asks for old_key finds the item whose key is
    // old-key.
    const TString wanted = ComparableItemName(name);
    for (const auto& item : m_barItems)
    {
        if (item->held && ComparableItemName(item->GetBaseKey()) == wanted)
        {
            // The removal erases from the vector being walked, so the loop must not go on after
            // it; the method lays out the bar and returns.
            RemoveBarItem(item->object, scene);
            LayoutBar();
            return true;
        }
    }
    return false;
}

// Swaps only the object pointer of the first matching bar item; its place, its sprite and its held
// state stay as they are.
void CHiddenObjectGameGUI::ReplaceBarObject(qlCInventoryObject* item)
{
    if (!item)
    {
        return;
    }
    for (const auto& barItem : m_barItems)
    {
        if (barItem->ShowsName(*item) || barItem->ShowsCombinedName(*item))
        {
            barItem->object = item;
            return;
        }
    }
}

SBarItem* CHiddenObjectGameGUI::GetHeldItem()
{
    for (const auto& item : m_barItems)
    {
        if (item->held)
        {
            return item.get();
        }
    }
    return nullptr;
}

// Compares the full object name, unlike RemoveHeldItemByName, which compares keys. The sprite
// moves to the pointer at once instead of waiting in its slot for the next pointer move.
void CHiddenObjectGameGUI::HoldItemByName(const TString& name)
{
    CGameApplication* game = GetGameApplication();
    const qlPoint pointer = game ? game->GetPointerPosition() : qlPoint();
    for (const auto& item : m_barItems)
    {
        if (item->object && item->object->GetName() == name && item->sprite)
        {
            item->held = true;
            item->sprite->SetLayer(kHeldLayer);
            qlV3d position(static_cast<float>(pointer.x), static_cast<float>(pointer.y), 1.0f);
            item->sprite->SetPosition(&position);
        }
    }
}

std::vector<qlCInventoryObject*> CHiddenObjectGameGUI::BarObjects() const
{
    std::vector<qlCInventoryObject*> objects;
    for (const auto& item : m_barItems)
    {
        if (item->object)
        {
            objects.push_back(item->object);
        }
    }
    return objects;
}

void CHiddenObjectGameGUI::LayoutBar()
{
    LayoutBarAndTestDrop();
}

bool CHiddenObjectGameGUI::LayoutBarAndTestDrop()
{
    const float count = static_cast<float>(m_barItems.size());
    // Three items start at 512 - 2 * 45 = 422 and stand at 422, 512 and 602; two stand at 467 and
    // 557.
    const float first = kBarCentre - (count - 1.0f) * kBarStep * 0.5f;
    bool dropped = false;
    for (std::size_t k = 0; k < m_barItems.size(); ++k)
    {
        SBarItem& item = *m_barItems[k];
        // An item without a sprite is not placed but still takes up its slot, since k counts it.
        if (!item.sprite)
        {
            continue;
        }
        qlV3d slot(first + static_cast<float>(k) * kBarStep, kBarY, 1.0f);
        if (item.held)
        {
            // Read before SetPosition below snaps the sprite to its slot, which would lose the
            // place where the item was let go.
            const qlV3d at = item.sprite->GetPosition();
            const float half = kBarStep * 0.5f;
            // The item counts as dropped when it lies less than 45 from its own slot on both axes:
            // for a slot at x 512, between 467 and 557 across and between 668 and 758 down.
            dropped = dropped || (std::fabs(at.x - slot.x) < half && std::fabs(at.y - slot.y) < half);
        }
        item.sprite->SetPosition(&slot);
    }
    return dropped;
}

// Ends the hold and sends the item back to its slot. The can't-use message appears only when the
// item was let go away from both its slot and the bar, and the caller did not ask for quiet.
void CHiddenObjectGameGUI::UseHeldItem(qlCPickableObject* target, const qlPoint& point, bool quiet)
{
    for (const auto& item : m_barItems)
    {
        if (!item->held)
        {
            continue;
        }
        // Must come before held is cleared, because the drop test looks only at held items.
        const bool dropped = LayoutBarAndTestDrop();
        if (!dropped && !quiet && !IsOverBar(point))
        {
            ShowCantUseMessage(target, item->object);
        }
        item->held = false;
        if (item->sprite)
        {
            item->sprite->SetLayer(kBarLayer);
        }
    }
}

// Looks for a text written for this pair first and falls back to a general one. The pair's label
// puts the target first: target part door and item part knife ask for door-knife.
void CHiddenObjectGameGUI::ShowCantUseMessage(qlCPickableObject* target, qlCInventoryObject* item)
{
    TString message;
    // Starts as true so that a null target or item goes straight to the general message.
    bool missing = true;
    if (target && item)
    {
        const TString itemPart = InventoryItemKey(StripActSegment(item->GetName()));
        const TString targetPart = LastNameSegment(target->GetName());
        message = LookUp(targetPart + "-" + itemPart, missing);
    }
    if (missing)
    {
        qlIPlatform* platform = GetPlatform();
        // The low two bits give 0 to 3 and the added one makes that cantUse1 to cantUse4; without
        // a platform it is cantUse1.
        const unsigned pick = ((platform ? platform->Random() : 0u) & 3u) + 1u;
        message = LookUp(TString::Printf("cantUse%u", pick), missing);
    }
    // A tip dialogue that is already open gets the new text instead of a second dialogue being
    // shown.
    if (const std::shared_ptr<qlIText> open = OpenHintDescription())
    {
        open->SetText(message);
        return;
    }
    ShowHintDialogue(message);
}

// Answers true only when the press hit a bar item that is not held. Such a press either combines
// the held item with the clicked one or makes the clicked one the held item.
bool CHiddenObjectGameGUI::OnMouseDown(qlPoint* point)
{
    if (!point)
    {
        return false;
    }
    SBarItem* held = GetHeldItem();
    SBarItem* clicked = nullptr;
    for (const auto& item : m_barItems)
    {
        // The held item is skipped because its sprite can lie under the pointer and would take the
        // hit meant for the item below.
        if (!item->held && item->sprite && item->sprite->HitTest(point, -1))
        {
            clicked = item.get();
            break;
        }
    }
    if (!clicked)
    {
        return false;
    }
    if (m_rollover)
    {
        m_rollover->Hide();
    }
    if (held && CombineBarItems(*this, *held, *clicked, m_barSprite))
    {
        return true;
    }
    // Puts back the item held so far, quietly because changing items is no failed use. It has to
    // run before clicked is marked held, as it releases every held item.
    UseHeldItem(clicked->object, *point, true);
    clicked->held = true;
    if (clicked->sprite)
    {
        clicked->sprite->SetLayer(kHeldLayer);
    }
    return true;
}

void CHiddenObjectGameGUI::UpdateBarRollover(const qlPoint& point)
{
    // HitTest takes a pointer to a non-const point, so it is given a copy.
    qlPoint at = point;
    for (const auto& item : m_barItems)
    {
        if (item->sprite && item->sprite->HitTest(&at, -1))
        {
            ResetCursor();
            if (m_rollover)
            {
                m_rollover->Show(*item);
            }
            return;
        }
    }
    if (m_rollover)
    {
        m_rollover->Hide();
    }
}

// Unlike RemoveBarItem, this neither marks the objects used nor disables them; only the bar's own
// items and sprites go, and the find list is cleared with them.
void CHiddenObjectGameGUI::ClearBar()
{
    for (const auto& item : m_barItems)
    {
        if (m_barSprite && item->sprite)
        {
            m_barSprite->RemoveChild(item->sprite);
        }
    }
    m_barItems.clear();
    ClearList();
}

} // namespace HV50
