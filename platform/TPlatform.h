#pragma once

#include "core/base/TPoint.h"
#include "core/base/TString.h"
#include "core/ui/TTaskList.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class TAssetManager;
class TPlatformData;
class TStringTable;
class TTask;
class TTexture;
class TWindowManager;

// The engine's one way to the platform: display mode, timer, window manager, asset manager,
// string table, task lists, cursor, clipboard, web links, random numbers and exit. The main entry
// makes it, attaches the platform data and destroys it at shutdown. Main thread only, except
// GetTimer and Sleep.
class TPlatform
{
public:
    // Published as the instance at once; the platform data follows with AttachPlatformData.
    TPlatform();
    // Detaches the setting hook, unpublishes the instance and deletes the platform data.
    ~TPlatform();
    TPlatform(const TPlatform&) = delete;
    TPlatform& operator=(const TPlatform&) = delete;

    static TPlatform* GetInstance();

    // From now on settings changes reach the platform data.
    void AttachPlatformData(std::unique_ptr<TPlatformData> data);
    TPlatformData* GetPlatformData() const { return m_data.get(); }

    // Null without platform data.
    TWindowManager* GetWindowManager() const;
    TAssetManager* GetAssetManager() const;
    TStringTable* GetStringTable() const;

    TTaskList* GetTaskList() const;
    void AddTask(TTask* task);
    void RemoveTask(TTask* task);
    // Tasks run once after every device reset.
    void AddTextureListener(TTask* task) { m_textureListeners.Add(task); }
    void RemoveTextureListener(TTask* task) { m_textureListeners.Remove(task); }
    TTaskList& GetTextureListeners() { return m_textureListeners; }

    // Makes the root window on first use, applies the mode and sets the renderer's size and clip.
    void SetDisplayMode(int width, int height, bool fullScreen, bool letterbox, int multisampleLevel);
    bool SetFullScreen(bool fullScreen);
    // Whether the current game size fits the desktop as a framed window.
    bool FitsWindowed() const;
    bool IsFullScreen() const;
    bool SetLetterbox(bool on);
    bool IsLetterbox() const;
    // Each output only when given.
    void GetDisplayMode(int* width, int* height, bool* fullScreen, bool* letterbox,
                        int* multisampleLevel) const;
    // 1: the pointer is held at the view centre and moves are reported as deltas.
    void SetViewMode(int mode);
    int GetViewMode() const;
    TPoint GetViewOffset() const;

    std::uint32_t GetTimer() const;
    static void Sleep(std::uint32_t milliseconds);

    // Loads a cursor texture that is not loaded yet before showing it; null is the built-in one.
    void SetCursor(const std::shared_ptr<TTexture>& texture, int hotSpotX, int hotSpotY);
    void ShowCursor(bool visible);
    void SetDialogBoxMode(bool on);
    bool IsDeviceValid() const;
    // Called when a device call runs out of video memory; nothing to do on this platform.
    static void OnOutOfVideoMemory() {}

    // Only http:// and https:// addresses are opened, in the desktop's browser.
    bool OpenUrl(const TString& address);
    // UTF-8 text both ways.
    static bool StringToClipboard(const TString& text);
    static TString GetClipboardString();
    static TString GetKeyName(int keyCode);

    float RandFloat();
    // From a to b inclusive.
    int RandRange(int a, int b);

    // Ends the main loop with the exit code.
    static void Exit(int exitCode);
    void DrainEventQueue();

private:
    std::unique_ptr<TPlatformData> m_data;
    TTaskList m_textureListeners;
};

// The pause between two polls of a running web request.
void PollSleep();

} // namespace HV50
