/*
 * Runs the pop-up that presents collected items one after another. ShowItems fills the queue,
 * opens the window and presents the first item; Update, called regularly, moves on when an item's
 * time is up and closes the window once the queue is empty. ShowNext and Update must measure with
 * the same clock, which GameTime supplies. The queue holds plain pointers, so the items have to
 * outlive their wait in it.
 */
#include "game/adventure/CNewInventoryShow.h"

#include "core/base/Log.h"
#include "core/ui/TImage.h"
#include "game/adventure/IPickableObjectOwner.h"
#include "game/adventure/InventoryNames.h"
#include "game/adventure/CPickableObjectGame.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/app/CTimer.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCImageKV.h"
#include "game/framework/qlCTextKV.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIScreen.h"
#include "game/framework/qlIStringTable.h"
#include "game/framework/qlIText.h"
#include "game/framework/qlIWindow.h"
#include "game/framework/qlIWindowManager.h"

namespace HV50
{

namespace
{

// A child without an engine window counts as absent, so callers may dereference GetEngineWindow on
// a non-null result.
std::shared_ptr<qlCWindowKV> ScreenChild(const char* name)
{
    qlIWindowManager* windows = GetWindowManager();
    const std::shared_ptr<qlIScreen> screen = windows ? windows->GetScreen() : nullptr;
    const std::shared_ptr<qlCWindowKV> child = screen ? screen->GetChild(name) : nullptr;
    return child && child->GetEngineWindow() ? child : nullptr;
}

std::shared_ptr<qlCWindowKV> PresentChild(const std::shared_ptr<qlIWindow>& window, const char* name)
{
    const std::shared_ptr<qlCWindowKV> child = window ? window->GetChild(name) : nullptr;
    return child && child->GetEngineWindow() ? child : nullptr;
}

void RemoveAndDestroy(const std::shared_ptr<qlIWindowBase>& window)
{
    qlIWindowManager* windows = GetWindowManager();
    if (!window || !windows || !window->GetEngineWindow())
    {
        return;
    }
    // Detached from its parent first, so that the parent does not keep a destroyed window among
    // its children.
    if (const std::shared_ptr<qlCWindowKV> parent = window->GetParent())
    {
        parent->RemoveChild(window);
    }
    windows->DestroyWindow(window);
}

} // namespace

TString InventoryDescription(const TString& itemKey)
{
    qlIPlatform* platform = GetPlatform();
    const std::shared_ptr<qlIStringTable> table = platform ? platform->CreateStringTable() : nullptr;
    if (!table)
    {
        return TString();
    }
    const TString text = table->GetString(TString("inventory-") + itemKey);
    if (text != table->GetMissingText())
    {
        return text;
    }
    // The two low random bits give 0 to 3, and the added 1 turns them into a valid suffix: a
    // random 6 leaves 2 and picks "inventory3".
    return table->GetString(TString::Printf("inventory%u", (platform->Random() & 3u) + 1u));
}

CNewInventoryShow::CNewInventoryShow(IPickableObjectOwner* scene) : m_scene(scene) {}

CNewInventoryShow::~CNewInventoryShow()
{
    m_queue.clear();
    m_description.reset();
    m_image.reset();
    m_background.reset();
}

void CNewInventoryShow::SetActive(bool active)
{
    if (!active)
    {
        m_active = false;
        // The screen's window of this name is removed as well as the container the script ran in.
        // Either may be absent, which RemoveAndDestroy accepts.
        RemoveAndDestroy(ScreenChild("inventoryPopUp"));
        RemoveAndDestroy(m_container);
        m_container.reset();
        m_description.reset();
        m_image.reset();
        m_background.reset();
        return;
    }
    // Set before the window is made, so the pop-up counts as active even if that fails; Update
    // still works through the queue and closes it.
    m_active = true;
    qlIEngineFactory* factory = GetEngineFactory();
    qlIWindowManager* windows = GetWindowManager();
    m_container = factory ? factory->CreateWindow() : nullptr;
    if (!m_container || !windows)
    {
        return;
    }
    windows->RunLuaString(m_container, "ReadFile('scripts/inventoryPopUp.lua')");
    m_container->SetSize(1024, 768);
    if (const std::shared_ptr<qlCWindowKV> game = ScreenChild("hiddenObjectGame"))
    {
        game->AddChild(m_container);
    }
    else
    {
        Log("The inventory pop-up has no game window to open in: it opens on the screen");
        if (const std::shared_ptr<qlIScreen> screen = windows->GetScreen())
        {
            screen->AddChild(m_container);
        }
    }
    // Any of these may be null if the script made no such window; ShowNext then skips that part.
    m_description = PresentChild(m_container, "description");
    m_image = PresentChild(m_container, "image");
    m_background = PresentChild(m_container, "backgroundimage");
}

void CNewInventoryShow::ShowItems(const std::vector<qlCPickableObject*>& items)
{
    // Replaces whatever was still waiting, whereas Queue appends.
    m_queue.assign(items.begin(), items.end());
    SetActive(true);
    ShowNext(GameTime());
}

void CNewInventoryShow::Queue(qlCPickableObject* item)
{
    m_queue.push_back(item);
}

TString CNewInventoryShow::PictureFolder()
{
    if (m_scene)
    {
        return PathFolder(m_scene->GetPictureName());
    }
    const std::shared_ptr<qlCWindowKV> window = ScreenChild("hiddenObjectGame");
    TWindow* engine = window ? window->GetEngineWindow() : nullptr;
    // The class is checked before the cast, because the window was found by name alone.
    if (engine && engine->IsKindOf(CPickableObjectGame::ClassId()))
    {
        return PathFolder(static_cast<CPickableObjectGame*>(engine)->GetPSDFile());
    }
    return TString();
}

void CNewInventoryShow::ShowNext(std::uint32_t gameTime)
{
    // Stamped before the checks below, so an empty queue or a null entry also starts a full
    // waiting period.
    m_shownAt = gameTime;
    if (m_queue.empty())
    {
        return;
    }
    qlCPickableObject* item = m_queue.front();
    m_queue.pop_front();
    if (!item)
    {
        return;
    }
    const TString key = InventoryItemKey(item->GetName());
    if (TWindow* engine = m_description ? m_description->GetEngineWindow() : nullptr)
    {
        if (const std::shared_ptr<qlIText> text = qlCTextKV::Create(engine))
        {
            text->SetText(InventoryDescription(key));
        }
    }
    TWindow* image = m_image ? m_image->GetEngineWindow() : nullptr;
    qlIEngineFactory* factory = GetEngineFactory();
    if (image && factory && image->IsKindOf(TImage::ClassId()))
    {
        // Folder and item key make the path: folder "a/b" and key "lamp" give "a/b/lamp".
        const TString path = TString::Printf("%s/%s", PictureFolder().c_str(), key.c_str());
        qlCImageKV(static_cast<TImage*>(image)).SetTexture(factory->LoadTexture(path), 1.0f);
    }
}

bool CNewInventoryShow::Update()
{
    // An item shown at 10000 stays until the time reaches 12500.
    if (GameTime() < m_shownAt + kShowTime)
    {
        return false;
    }
    // ShowNext takes an item off as it presents it, so an empty queue here means that the last
    // item has had its full time too.
    if (m_queue.empty())
    {
        SetActive(false);
        return true;
    }
    ShowNext(GameTime());
    return false;
}

void CNewInventoryShow::Stop()
{
    // m_shownAt is left alone, so the item on display keeps the rest of its time.
    m_queue.clear();
}

std::uint32_t CNewInventoryShow::GameTime()
{
    const std::shared_ptr<qlCWindowKV> timer = ScreenChild("Timer");
    std::uint32_t total = 0;
    // Needs both the window and a successful read; if either fails, the platform clock is used and
    // logged once per object.
    if (timer && CTimer::ReadCountedTotal(*timer->GetEngineWindow(), total))
    {
        return total;
    }
    // Without the level timer the pop-up would never move on, and every press stays blocked.
    if (!m_clockFallbackLogged)
    {
        Log("The inventory pop-up found no level timer: it runs on the platform clock");
        m_clockFallbackLogged = true;
    }
    qlIPlatform* platform = GetPlatform();
    return platform ? platform->GetTime() : 0;
}

} // namespace HV50
