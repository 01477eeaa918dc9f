/*
 * Shows the name of an inventory bar item in a scripted label window with a stretched background
 * sprite behind it. The constructor builds both and leaves the window hidden; Show fills in,
 * places and reveals them, and Draw paints them while the window is visible. The window's
 * visibility flag is the one record of the shown state, so Show, Hide and IsShown all work on it.
 */
#include "game/adventure/CInventoryRollover.h"

#include "game/adventure/SBarItem.h"
#include "game/adventure/qlCInventoryObject.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCTextKV.h"
#include "game/framework/qlIDrawSpec.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIRenderer.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlIText.h"
#include "game/framework/qlIWindow.h"
#include "game/framework/qlIWindowManager.h"

namespace HV50
{

namespace
{

constexpr std::uint32_t kVisible = 0x200;
constexpr int kLabelTop = 642;
constexpr float kBackgroundY = 658.0f;
constexpr float kBackgroundWidth = 180.0f;

// A 2D block that ends, when it began, however the drawing inside is left.
class Block2d
{
public:
    // Relies on m_renderer being declared before m_began, because members are initialised in
    // declaration order.
    Block2d() : m_renderer(GetRenderer()), m_began(m_renderer && m_renderer->Begin2d()) {}
    ~Block2d()
    {
        if (m_began)
        {
            m_renderer->End2d();
        }
    }
    Block2d(const Block2d&) = delete;
    Block2d& operator=(const Block2d&) = delete;

private:
    qlIRenderer* m_renderer;
    bool m_began;
};

} // namespace

CInventoryRollover::CInventoryRollover()
{
    qlIEngineFactory* factory = GetEngineFactory();
    if (!factory)
    {
        return;
    }
    m_window = factory->CreateWindow();
    if (m_window)
    {
        m_window->SetPosition(0, 0);
        m_window->SetSize(1024, 768);
        if (qlIWindowManager* windows = GetWindowManager())
        {
            windows->RunScriptFile(m_window, "rollOver/rollOver.lua");
        }
        m_window->SetFlags(m_window->GetFlags() & ~kVisible);
    }
    m_background = factory->CreateSpriteFromTexture(factory->LoadTexture("rollOver/background"), 0);
}

CInventoryRollover::~CInventoryRollover()
{
    // The window was made through the engine factory and is handed back to the window manager
    // here; dropping the pointer alone would skip that call.
    qlIWindowManager* windows = GetWindowManager();
    if (m_window && windows)
    {
        windows->DestroyWindow(m_window);
    }
}

void CInventoryRollover::Show(const SBarItem& item)
{
    const std::shared_ptr<qlCWindowKV> child = m_window ? m_window->GetChild("rolloverTxt") : nullptr;
    TWindow* engine = child ? child->GetEngineWindow() : nullptr;
    const std::shared_ptr<qlIText> label = engine ? qlCTextKV::Create(engine) : nullptr;
    if (!label || !item.object)
    {
        return;
    }
    const TString name = item.object->GetListName();
    // Compared before SetText overwrites the old text. The result matters just for a label already
    // on screen; a hidden one is placed anew even if its text is the same, as the item may be
    // elsewhere.
    const bool changed = label->GetText().Compare(name) != 0;
    label->SetText(name);
    if (!IsShown())
    {
        m_window->SetFlags(m_window->GetFlags() | kVisible);
    }
    else if (!changed)
    {
        return;
    }
    // Read after SetText, so that a width that follows the text is the current one.
    const int width = child->GetWidth();
    const float x = item.GetPosition().x;
    // The window is placed by its left edge: an item at x 500 and a text 120 wide give 440. The
    // background takes x itself and is scaled by 120 / 180, about 0.67.
    m_window->SetPosition(static_cast<int>(x) - width / 2, kLabelTop);
    if (m_background)
    {
        qlV3d position(x, kBackgroundY, 1.0f);
        m_background->SetPosition(&position);
        if (const std::shared_ptr<qlIDrawSpec> spec = m_background->GetDrawSpec())
        {
            spec->SetScale(static_cast<float>(width) / kBackgroundWidth, 1.0f);
        }
    }
}

void CInventoryRollover::Hide()
{
    if (m_window)
    {
        m_window->SetFlags(m_window->GetFlags() & ~kVisible);
    }
}

bool CInventoryRollover::IsShown() const
{
    return m_window && (m_window->GetFlags() & kVisible) != 0;
}

void CInventoryRollover::Draw()
{
    if (!IsShown())
    {
        return;
    }
    if (m_background)
    {
        // The braces end the 2D block before DrawTree runs, and the background comes first so that
        // the text lies over it.
        Block2d block;
        m_background->Draw();
    }
    m_window->DrawTree();
}

} // namespace HV50
