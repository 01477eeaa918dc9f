#pragma once

#include "core/base/TString.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace HV50
{

class IPickableObjectOwner;
class qlCPickableObject;
class qlIWindow;
class qlCWindowKV;

// Presents newly collected inventory items one at a time in the full-screen pop-up made by
// "scripts/inventoryPopUp.lua": the item's picture and description, 2500 ms of game time each.
// Game time is the level timer's counted time, which stands still while the game is paused;
// without a level timer the platform clock stands in.
class CNewInventoryShow
{
public:
    static constexpr std::uint32_t kShowTime = 2500;

    // The scene's picture folder holds the item pictures; without a scene, the screen's game window
    // "hiddenObjectGame" is asked when an item is shown.
    explicit CNewInventoryShow(IPickableObjectOwner* scene = nullptr);
    ~CNewInventoryShow();
    CNewInventoryShow(const CNewInventoryShow&) = delete;
    CNewInventoryShow& operator=(const CNewInventoryShow&) = delete;

    // Opens the pop-up, or closes it and leaves no window of it behind.
    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    // Opens the pop-up on the first of the items; the others follow.
    void ShowItems(const std::vector<qlCPickableObject*>& items);
    // Adds an item to present; the caller opens a closed pop-up and shows it.
    void Queue(qlCPickableObject* item);
    // Presents the front item from gameTime on and takes it off the queue.
    void ShowNext(std::uint32_t gameTime);
    // The level timer's counted time; the platform clock when the screen has no level timer.
    std::uint32_t GameTime();
    // Every frame while open: the next item once the current one had its time; true on the frame
    // that closes the pop-up.
    bool Update();
    // Drops the waiting items; the pop-up closes when the current one's time is over.
    void Stop();

    std::size_t GetQueueLength() const { return m_queue.size(); }

private:
    TString PictureFolder();

    bool m_active = false;
    std::deque<qlCPickableObject*> m_queue;
    std::uint32_t m_shownAt = 0;
    std::shared_ptr<qlCWindowKV> m_description;
    std::shared_ptr<qlCWindowKV> m_image;
    std::shared_ptr<qlCWindowKV> m_background;
    // The window the script ran in; it goes with the pop-up.
    std::shared_ptr<qlIWindow> m_container;
    IPickableObjectOwner* m_scene;
    bool m_clockFallbackLogged = false;
};

// "inventory-<key>", else one of the generic "inventory1" to "inventory4".
TString InventoryDescription(const TString& itemKey);

} // namespace HV50
