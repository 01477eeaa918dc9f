/*
 * Draws the level's HUD and carries the mouse to the cursor, the held item and the bar. One mode
 * flag decides what the bar shows: the find list's text labels with the panel beneath them, or the
 * bar sprite with the carried items. Draw paints the panel and PostDraw the layers that belong on
 * top, including the game's hint layer. The level sets the mode, clears the list and fills it, in
 * that order. The pointer to the level is not owned and can become null while the HUD lives, so it
 * is tested before use.
 */
#include "game/adventure/CHiddenObjectGameGUI.h"

#include "game/adventure/CPickableObjectGame.h"
#include "game/adventure/CTutorialController.h"
#include "game/adventure/CursorChoice.h"
#include "game/adventure/FindListLabels.h"
#include "game/adventure/CHiddenObjectGameGUIInventory.h"
#include "game/adventure/CInventoryRollover.h"
#include "game/adventure/SBarItem.h"
#include "game/adventure/LayeredDecorations.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/app/CCursorSet.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCTextKV.h"
#include "game/framework/qlIAnimTask.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIModalWindow.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIRenderer.h"
#include "game/framework/qlIScreen.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlIText.h"
#include "game/framework/qlIWindowManager.h"
#include "game/framework/qlIWindowStyle.h"


namespace HV50
{
namespace
{

constexpr char kLabelFont[] = "fonts/comicsans.mvec";
constexpr int kLabelFontSize = 18;
constexpr int kLabelHeight = 90;
constexpr int kListTop = 685;
constexpr int kListRowStep = 20;
constexpr char kHintDialogueScript[] = "scripts/hintDialogue/hintDialogue.lua";
constexpr char kTutorialDialogueScript[] = "scripts/hintDialogue/tutorialDialogue.lua";

// The window of that name below the top modal window; null when there is none.
std::shared_ptr<qlCWindowKV> TopModalChild(const char* name)
{
    qlIWindowManager* windows = GetWindowManager();
    const std::shared_ptr<qlIModalWindow> top = windows ? windows->GetTopModal() : nullptr;
    // The search starts at the topmost modal window, so a dialogue under another modal is not
    // found. A binding with no engine window counts as missing.
    const std::shared_ptr<qlCWindowKV> child = top ? top->GetChild(name) : nullptr;
    return child && child->GetEngineWindow() ? child : nullptr;
}

bool ScreenHasChild(const char* name)
{
    qlIWindowManager* windows = GetWindowManager();
    const std::shared_ptr<qlIScreen> screen = windows ? windows->GetScreen() : nullptr;
    const std::shared_ptr<qlCWindowKV> child = screen ? screen->GetChild(name) : nullptr;
    return child && child->GetEngineWindow();
}

// Keeps a 2D block open for a scope and ends it only if its own Begin2d succeeded, so a block
// opened by someone else is left open. Copying is forbidden because two copies would end the same
// block twice.
class RendererBlock
{
public:
    RendererBlock() : m_renderer(GetRenderer()), m_began(m_renderer && m_renderer->Begin2d()) {}
    ~RendererBlock()
    {
        if (m_began)
        {
            m_renderer->End2d();
        }
    }
    RendererBlock(const RendererBlock&) = delete;
    RendererBlock& operator=(const RendererBlock&) = delete;

private:
    // Must stay declared before m_began: members are initialised in this order, and m_began's
    // initialiser uses the renderer.
    qlIRenderer* m_renderer;
    bool m_began;
};

// Every HUD in existence, for ForgetGame.
std::vector<CHiddenObjectGameGUI*>& LiveHuds()
{
    static std::vector<CHiddenObjectGameGUI*> huds;
    return huds;
}

} // namespace

void CHiddenObjectGameGUI::ForgetGame(const CPickableObjectGame* game)
{
    // Called from the level's destructor. Only HUDs still tied to that level are changed; one
    // already given to the next level keeps its pointer.
    for (CHiddenObjectGameGUI* hud : LiveHuds())
        if (hud->m_game == game)
            hud->m_game = nullptr;
}

CHiddenObjectGameGUI::CHiddenObjectGameGUI()
{
    LiveHuds().push_back(this);
}

CHiddenObjectGameGUI::~CHiddenObjectGameGUI()
{
    // Leaves the registry first, so that ForgetGame can no longer reach a HUD that is being taken
    // apart.
    std::erase(LiveHuds(), this);
    // The Lua hintDialogueclose stays set but no longer reaches this window.
    m_hintDialogueClose.Release();
    m_rollover.reset();
    m_inventoryPanel.reset();
    m_cursorSet.reset();
    // The labels are still this window's children and go with it; handing them to the window
    // manager now could outlive it when the whole tree is torn down.
    m_listLabels.clear();
    ClearBar();
    m_barSprite.reset();
    m_decorationSprite.reset();
}

TWindow* CHiddenObjectGameGUI::Create()
{
    return new CHiddenObjectGameGUI();
}

const void* CHiddenObjectGameGUI::ClassId()
{
    return reinterpret_cast<const void*>(&CHiddenObjectGameGUI::Create);
}

bool CHiddenObjectGameGUI::IsKindOf(const void* classId) const
{
    return classId == ClassId() || qlCWindowKV::IsKindOf(classId);
}

// Searches the screen on each call, so no caller has to keep a pointer to a HUD that may be
// replaced. Null is a normal result, also when the child of that name is of another class.
CHiddenObjectGameGUI* CHiddenObjectGameGUI::Find()
{
    qlIWindowManager* windows = GetWindowManager();
    const std::shared_ptr<qlIScreen> screen = windows ? windows->GetScreen() : nullptr;
    const std::shared_ptr<qlCWindowKV> child = screen ? screen->GetChild("HiddenGUI") : nullptr;
    TWindow* window = child ? child->GetEngineWindow() : nullptr;
    return window && window->IsKindOf(ClassId()) ? static_cast<CHiddenObjectGameGUI*>(window) : nullptr;
}

void CHiddenObjectGameGUI::PostChildrenInit(qlIWindowStyle* style)
{
    Animate(0, 1);
    m_hintDialogueClose.Bind("hintDialogueclose", [this] { OnLuaHintDialogueClose(); });
    qlIEngineFactory* factory = GetEngineFactory();
    m_barSprite = factory->CreateSprite();
    m_decorationSprite = factory->CreateSprite();
    if (style && m_decorationSprite)
    {
        const std::shared_ptr<qlIAnimTask> task = GetAnimTask();
        // Without an animation task the clock stays null and is passed on as such to both loaders.
        const std::shared_ptr<qlIClock> clock = task ? task->GetClock() : nullptr;
        LoadLayeredAnimTextures(*style, *m_decorationSprite, clock);
        LoadLayeredParticles(*style, *m_decorationSprite, clock);
    }
    // Only Draw shows the panel, in list mode and under the find list: as a child of the decoration
    // sprite, which is drawn after the labels, it would cover them.
    m_inventoryPanel = std::make_unique<CHiddenObjectGameGUIInventory>(*this, nullptr);
    m_rollover = std::make_unique<CInventoryRollover>();
    if (style)
    {
        // A zero in the style keeps the member's present value. For the stride this matters,
        // because FillList divides by it.
        if (const int stride = style->GetInt("stride"))
        {
            m_listStride = stride;
        }
        if (const int width = style->GetInt("width"))
        {
            m_labelWidth = width;
        }
    }
}

bool CHiddenObjectGameGUI::Update()
{
    if (m_cursorSet)
    {
        m_cursorSet->Update();
    }
    return true;
}

void CHiddenObjectGameGUI::Draw()
{
    if (!m_listMode || !m_inventoryPanel)
    {
        return;
    }
    RendererBlock block;
    m_inventoryPanel->Draw();
}

void CHiddenObjectGameGUI::PostDraw()
{
    {
        // The inner braces end the 2D block before the cursor and the rollover are drawn. These
        // come last and so lie above the bar, hints, tutorial step and decoration.
        RendererBlock block;
        if (!m_listMode && m_barSprite)
        {
            m_barSprite->Draw();
        }
        if (m_game)
        {
            m_game->DrawHintLayer();
            if (CTutorialController* tutorial = m_game->GetTutorialController())
            {
                tutorial->DrawStep();
            }
        }
        if (m_decorationSprite)
        {
            m_decorationSprite->Draw();
        }
    }
    if (m_cursorSet)
    {
        m_cursorSet->Draw();
    }
    if (m_rollover)
    {
        m_rollover->Draw();
    }
}

void CHiddenObjectGameGUI::CreateCursorSet()
{
    // The cursors run on the game's clock; a HUD without its game uses its own.
    qlIWindow& owner = m_game ? static_cast<qlIWindow&>(*m_game) : static_cast<qlIWindow&>(*this);
    m_cursorSet = std::make_unique<CCursorSet>(owner);
}

void CHiddenObjectGameGUI::ResetCursor()
{
    // OnMouseMove calls this for each move while a dialogue is open. The test for the default mode
    // keeps the system cursor from being switched on again each time.
    if (!m_cursorSet || m_cursorSet->mode == CCursorSet::kDefault)
    {
        return;
    }
    GetPlatform()->ShowSystemCursor(true);
    m_cursorSet->mode = CCursorSet::kDefault;
    m_cursorSet->direction = CCursorSet::kNoDirection;
}

void CHiddenObjectGameGUI::OnMouseMove(const qlPoint& point)
{
    // An open conversation takes the pointer over: the held item stays where it is, and neither
    // the cursor choice nor the rollover is updated.
    if (ScreenHasChild("Dialogue"))
    {
        ResetCursor();
        return;
    }
    if (SBarItem* held = GetHeldItem(); held && held->sprite)
    {
        qlV3d position(static_cast<float>(point.x), static_cast<float>(point.y), 1.0f);
        held->sprite->SetPosition(&position);
    }
    if (m_game)
    {
        UpdateCursor(*this, *m_game, point);
    }
    // The rollover belongs to the items on the bar, so it is skipped in list mode and while an
    // item is being carried.
    if (!m_listMode && !GetHeldItem())
    {
        UpdateBarRollover(point);
    }
}

void CHiddenObjectGameGUI::ClearList()
{
    qlIWindowManager* windows = GetWindowManager();
    // Each label is unlinked from this window before it is destroyed. The vector is emptied after
    // the loop, because the loop runs over it.
    for (const std::shared_ptr<qlIText>& label : m_listLabels)
    {
        RemoveChild(label);
        if (windows)
        {
            windows->DestroyWindow(label);
        }
    }
    m_listLabels.clear();
}

void CHiddenObjectGameGUI::FillList(ObjectList& objects, std::size_t from, std::size_t to)
{
    // Adds to the labels already there, so the caller clears the list first. Outside list mode
    // nothing is made.
    if (!m_listMode)
    {
        return;
    }
    const std::vector<TFindListLabel> labels = MakeFindListLabels(objects, from, to);
    for (std::size_t i = 0; i < labels.size(); ++i)
    {
        // A label turns grey when its allFound flag is set and is yellow until then.
        const qlCColourKV colour =
            labels[i].allFound ? qlCColourKV(0.5f, 0.5f, 0.5f, 1.0f) : qlCColourKV(1.0f, 0.9f, 0.0f, 1.0f);
        std::shared_ptr<qlIText> label = qlCTextKV::Create(nullptr);
        label->CreateText(labels[i].text, m_labelWidth, kLabelHeight, 1, kLabelFont, kLabelFontSize, colour);
        const int index = static_cast<int>(i);
        // Columns count from 1, which leaves one label width free on the left; rows come from an
        // integer division. With a stride of 4 and a width of 200, index 5 gives x = 200 * 2 = 400
        // and y = 1 * 20 + 685 = 705.
        label->SetPosition(m_labelWidth * (index % m_listStride + 1), index / m_listStride * kListRowStep + kListTop);
        AddChild(label);
        // Moved into the vector only after AddChild, because the moved-from pointer is null.
        m_listLabels.push_back(std::move(label));
    }
    if (qlIWindowManager* windows = GetWindowManager())
    {
        windows->Invalidate();
    }
}

bool CHiddenObjectGameGUI::GetListLabelCentre(const TString& name, qlPoint& centre)
{
    for (const std::shared_ptr<qlIText>& label : m_listLabels)
    {
        // The label's text goes through FindListLabelName before the comparison, and the first
        // match wins. A label at (400, 705) that measures 200 by 90 gives the centre (500, 750).
        // Without a match the output is left untouched.
        if (FindListLabelName(label->GetText()) == name)
        {
            const qlPoint position = label->GetPosition();
            centre = qlPoint(position.x + label->GetWidth() / 2, position.y + label->GetHeight() / 2);
            return true;
        }
    }
    return false;
}

void CHiddenObjectGameGUI::SetListLabelColour(const TString& name, const qlCColourKV& colour)
{
    // Unlike GetListLabelCentre this does not stop at the first match, so several labels with the
    // same name change together.
    for (const std::shared_ptr<qlIText>& label : m_listLabels)
    {
        if (FindListLabelName(label->GetText()) == name)
        {
            // SetColour is given a pointer to a local copy, since the parameter itself is const.
            qlCColourKV copy = colour;
            label->SetColour(&copy);
        }
    }
}

void CHiddenObjectGameGUI::ShowDialogue(const char* name, const char* script, const TString& text)
{
    // The dialogue lies beside the game's holder, under the game's modal window.
    const std::shared_ptr<qlCWindowKV> game = TopModalChild("hiddenObjectGame");
    const std::shared_ptr<qlCWindowKV> holder = game ? game->GetParent() : nullptr;
    // The new window's parent is two steps above the game window. If a step is missing, the method
    // returns before anything is created.
    const std::shared_ptr<qlCWindowKV> home = holder ? holder->GetParent() : nullptr;
    if (!home || !home->GetEngineWindow())
    {
        return;
    }
    const std::shared_ptr<qlIWindow> window = GetEngineFactory()->CreateWindow();
    // Named, so that closing it takes the whole dialogue away, not only what its script made.
    window->SetName(name);
    window->SetPosition(0, 0);
    window->SetSize(1024, 768);
    // The script fills the window before it is added to its parent, so the dialogue appears with
    // its content in place.
    GetWindowManager()->RunScriptFile(window, script);
    home->AddChild(window);
    const std::shared_ptr<qlCWindowKV> description = window->GetChild("description");
    TWindow* engine = description ? description->GetEngineWindow() : nullptr;
    // The text goes into the script's description child. If the script makes none, the dialogue
    // still opens with what the script put there.
    if (const std::shared_ptr<qlIText> label = engine ? qlCTextKV::Create(engine) : nullptr)
    {
        label->SetText(text);
    }
}

void CHiddenObjectGameGUI::ShowHintDialogue(const TString& text)
{
    ShowDialogue("hintDialogue", kHintDialogueScript, text);
}

void CHiddenObjectGameGUI::ShowTutorialDialogue(const TString& text)
{
    ShowDialogue("tutorialDialogue", kTutorialDialogueScript, text);
}

void CHiddenObjectGameGUI::CloseDialogue(const char* name)
{
    // Returns when no such dialogue is found, so closing twice does no harm. The local pointer
    // keeps the binding alive between its removal from the parent and DestroyWindow.
    const std::shared_ptr<qlCWindowKV> dialogue = TopModalChild(name);
    if (!dialogue)
    {
        return;
    }
    if (const std::shared_ptr<qlCWindowKV> parent = dialogue->GetParent())
    {
        parent->RemoveChild(dialogue);
    }
    GetWindowManager()->DestroyWindow(dialogue);
}

void CHiddenObjectGameGUI::CloseHintDialogue()
{
    CloseDialogue("hintDialogue");
}

void CHiddenObjectGameGUI::CloseTutorialDialogue()
{
    CloseDialogue("tutorialDialogue");
}

void CHiddenObjectGameGUI::OnLuaHintDialogueClose()
{
    // Despite the Lua function's name, the window taken away here is the tutorial dialogue. It is
    // closed before the controller is told, so a next step that opens a dialogue does not have it
    // closed again. Without a game, closing is all that happens.
    CloseTutorialDialogue();
    if (CTutorialController* tutorial = m_game ? m_game->GetTutorialController() : nullptr)
    {
        tutorial->OnStepRead();
    }
}

} // namespace HV50
