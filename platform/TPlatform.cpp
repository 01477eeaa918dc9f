/*
 * Gives the engine one object to call and passes most calls straight on to the platform data it
 * owns. The constructor publishes the object; the data has to be attached before most methods are
 * called, since only a few of them check for it. Attaching also installs the settings hook, a
 * plain function that finds the data through the published instance. The longest path is the
 * display-mode change, which brings the loader, the root window, the device and the renderer into
 * line in a fixed order.
 */
#include "platform/TPlatform.h"

#include "compat/Clipboard.h"
#include "compat/MessageQueue.h"
#include "compat/UrlOpener.h"
#include "core/assets/TLoader.h"
#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/base/ReportDxError.h"
#include "core/render/TKvMiniVecDraw.h"
#include "core/render/TRenderer.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TTexture.h"
#include "core/ui/TScreen.h"
#include "core/ui/TWindowManager.h"
#include "platform/TKeyCodes.h"
#include "platform/TPlatformData.h"

#include <chrono>
#include <thread>

namespace HV50
{

namespace
{

// Set by the constructor and cleared by the destructor of the same object; the object made last
// holds the place.
TPlatform* g_instance = nullptr;

void ForwardSetting(const TString& name, const TString& value)
{
    if (g_instance && g_instance->GetPlatformData())
        g_instance->GetPlatformData()->OnSettingChanged(name, value);
}

} // namespace

TPlatform::TPlatform()
{
    g_instance = this;
    SetOutOfVideoMemoryHook(&TPlatform::OnOutOfVideoMemory);
}

TPlatform::~TPlatform()
{
    // Only the published object takes the hooks down, so destroying another one leaves the live
    // one's hooks in place.
    if (g_instance == this)
    {
        SetSettingHook(nullptr);
        SetOutOfVideoMemoryHook(nullptr);
        g_instance = nullptr;
    }
    // For the published object the hooks are off by now, so a setting changed while the data is
    // being destroyed no longer reaches it.
    m_data.reset();
}

TPlatform* TPlatform::GetInstance()
{
    return g_instance;
}

void TPlatform::AttachPlatformData(std::unique_ptr<TPlatformData> data)
{
    m_data = std::move(data);
    // Attaching null takes the hook off again.
    SetSettingHook(m_data ? &ForwardSetting : nullptr);
}

TWindowManager* TPlatform::GetWindowManager() const
{
    return m_data ? m_data->GetWindowManager() : nullptr;
}

TAssetManager* TPlatform::GetAssetManager() const
{
    return m_data->GetAssetManager();
}

TStringTable* TPlatform::GetStringTable() const
{
    return m_data->GetStringTable();
}

TTaskList* TPlatform::GetTaskList() const
{
    return &m_data->GetTaskList();
}

void TPlatform::AddTask(TTask* task)
{
    m_data->GetTaskList().Add(task);
}

void TPlatform::RemoveTask(TTask* task)
{
    m_data->GetTaskList().Remove(task);
}

void TPlatform::SetDisplayMode(int width, int height, bool fullScreen, bool letterbox, int multisampleLevel)
{
    TRenderer& renderer = TRenderer::GetInstance();
    // Stops the load in progress before the device changes; the device reset cancels once more,
    // for a load begun in between.
    if (TLoader* loader = TLoader::GetInstance())
        loader->CancelCurrent();
    TWindowManager* windowManager = m_data->GetWindowManager();
    // The root window has to exist before ApplyDisplayMode, whose mouse-mode step takes the view
    // centre from the root's rectangle.
    if (windowManager && !windowManager->GetRootWindow())
    {
        auto* screen = new TScreen;
        windowManager->SetRootWindow(screen);
        screen->SetSize(width, height);
    }
    m_data->ApplyDisplayMode(width, height, fullScreen, letterbox, multisampleLevel);
    renderer.SetOption("initcache", "1");
    renderer.SetOption("width", TString::Printf("%d", width));
    renderer.SetOption("height", TString::Printf("%d", height));
    // The pop and the push belong together: they exchange the full-size rectangle and keep the
    // clip stack at its depth.
    renderer.PopClipRect();
    renderer.PushClipRect(TRect(0, 0, width, height));
    // Made here, outside any frame, the rasteriser can draw its calibration; every later device
    // reset calibrates it again.
    TKvMiniVecDraw::GetInstance();
    // From here on a device reset calibrates the text; on the first call the reset inside
    // ApplyDisplayMode ran with this flag still unset.
    m_data->SetTextRasteriserMade();
}

bool TPlatform::SetFullScreen(bool fullScreen)
{
    return m_data->SetFullScreen(fullScreen);
}

bool TPlatform::FitsWindowed() const
{
    return m_data->FitsWindowed(m_data->GetRequestedWidth(), m_data->GetRequestedHeight());
}

bool TPlatform::IsFullScreen() const
{
    return m_data->IsFullScreen();
}

bool TPlatform::SetLetterbox(bool on)
{
    return m_data->SetLetterbox(on);
}

bool TPlatform::IsLetterbox() const
{
    return m_data->IsLetterbox();
}

void TPlatform::GetDisplayMode(int* width, int* height, bool* fullScreen, bool* letterbox,
                               int* multisampleLevel) const
{
    m_data->GetDisplayMode(width, height, fullScreen, letterbox, multisampleLevel);
}

void TPlatform::SetViewMode(int mode)
{
    m_data->SetViewMode(mode);
}

int TPlatform::GetViewMode() const
{
    return m_data->GetViewMode();
}

TPoint TPlatform::GetViewOffset() const
{
    return m_data->GetViewOffset();
}

std::uint32_t TPlatform::GetTimer() const
{
    return m_data->GetTimer();
}

void TPlatform::Sleep(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void TPlatform::SetCursor(const std::shared_ptr<TTexture>& texture, int hotSpotX, int hotSpotY)
{
    // Waits for the load, because the data hands the image to the renderer at once.
    if (texture && texture->GetLoadState() == TAsset::NotLoaded)
        texture->LoadAndWait();
    m_data->SetCursor(texture, hotSpotX, hotSpotY);
}

void TPlatform::ShowCursor(bool visible)
{
    m_data->ShowCursor(visible);
}

void TPlatform::SetDialogBoxMode(bool on)
{
    m_data->SetDialogBoxMode(on);
}

bool TPlatform::IsDeviceValid() const
{
    // Without a renderer implementation the device counts as not valid.
    TRendererImpl* impl = TRendererImpl::GetInstance();
    return impl && impl->IsDeviceValid();
}

bool TPlatform::OpenUrl(const TString& address)
{
    if (m_data->IsHosted())
    {
        // A host's own program ("-host=") is never started: only the desktop browser opens links.
        Log(TString::Printf("OpenUrl: hosted mode opens no links (%s)", address.c_str()));
        return false;
    }
    return UrlOpener::OpenUrl(address.c_str());
}

bool TPlatform::StringToClipboard(const TString& text)
{
    return Clipboard::SetText(text.c_str());
}

TString TPlatform::GetClipboardString()
{
    return TString(Clipboard::GetText().c_str());
}

TString TPlatform::GetKeyName(int keyCode)
{
    switch (keyCode)
    {
    case kKeyEnter:
        return "Enter";
    case kKeyEscape:
        return "Escape";
    case kKeyTab:
        return "Tab";
    case kKeyBackspace:
        return "Backspace";
    case kKeyUp:
        return "Up";
    case kKeyDown:
        return "Down";
    case kKeyLeft:
        return "Left";
    case kKeyRight:
        return "Right";
    case kKeyPaste:
        return "Paste";
    case kKeyPageUp:
        return "PageUp";
    case kKeyPageDown:
        return "PageDown";
    case kKeyShift:
        return "ShiftKey";
    case kKeyControl:
        return "ControlKey";
    case kKeyAlt:
        return "AltKey";
    case kKeyDelete:
        return "Delete";
    default:
        break;
    }
    // The function keys have consecutive codes: kKeyF1 + 4 gives "F5".
    if (keyCode >= kKeyF1 && keyCode <= kKeyF12)
        return TString::Printf("F%d", keyCode - kKeyF1 + 1);
    // Other codes are taken as a character: 65 gives "A".
    return TString(static_cast<char32_t>(keyCode));
}

float TPlatform::RandFloat()
{
    return m_data->GetRandom().RandomFloat();
}

int TPlatform::RandRange(int a, int b)
{
    return RandomRange(m_data->GetRandom(), a, b);
}

void TPlatform::Exit(int exitCode)
{
    // Only posts the request; the caller runs on until the main loop sees it.
    PostQuitMessage(exitCode);
}

void TPlatform::DrainEventQueue()
{
    if (m_data)
        m_data->GetWindowProcedure().DrainEventQueue();
}

void PollSleep()
{
    // Twenty polls a second at most.
    TPlatform::Sleep(50);
}

} // namespace HV50
