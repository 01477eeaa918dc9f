#pragma once

#include "core/base/TMutex.h"
#include "core/base/TRect.h"
#include "core/base/TString.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace HV50
{

class TFramedTexture;
class TProxyTexture;
class TTexture;
struct TTextureImageInfo;

// The working state of a texture atlas: the pictures queued for it, the entries still to be
// placed, the pages made so far with a copy of their pixels, and the proxies that show each
// picture on its page. The build runs on the loader thread under `mutex`.
class TTextureAtlasData
{
public:
    TTextureAtlasData();
    ~TTextureAtlasData();
    TTextureAtlasData(const TTextureAtlasData&) = delete;
    TTextureAtlasData& operator=(const TTextureAtlasData&) = delete;

    // The whole build: entries, then pages until every entry is placed. False when the loader
    // was asked to stop (or the load was cancelled) before the end; a later call continues.
    bool Process();
    // Makes an entry of every queued texture and of every frame of every queued animation,
    // loading them first when needed.
    bool BuildTextures();
    // Packs the next page, copies its pictures in and makes their proxies.
    bool BuildPage();
    // Copies the source rectangle to (x, y) of the destination turned a quarter turn
    // counter-clockwise: source pixel (left + i, top + j) lands on (x + j, y + w - 1 - i), w the
    // rectangle's width. Parts reaching past either texture are cut off (logged).
    static void CopyPixelsRotated(std::int32_t x, std::int32_t y,
                                  const std::shared_ptr<TTexture>& destination, const TRect& sourceRect,
                                  const std::shared_ptr<TTexture>& source);

    // After a device loss: rebuilds every page and writes its kept pixels back.
    void RestorePages();
    void UnloadPages();

    std::deque<std::shared_ptr<TTexture>> pendingTextures;
    // Animations queued for the atlas; their frames are packed one by one.
    std::deque<std::shared_ptr<TFramedTexture>> pendingAnimations;
    // Animations whose frames now show atlas proxies, kept alive with the atlas.
    std::vector<std::shared_ptr<TFramedTexture>> keptAnimations;
    std::vector<std::shared_ptr<TProxyTexture>> proxies;
    std::vector<std::unique_ptr<TTextureImageInfo>> images;
    // Animation frames whose rectangle repeats an earlier frame of the same animation, with the
    // entry they show: they get a proxy of their own over that entry's place.
    std::vector<std::pair<std::unique_ptr<TTextureImageInfo>, const TTextureImageInfo*>> aliases;
    std::vector<std::shared_ptr<TTexture>> pages;
    std::vector<std::vector<std::uint32_t>> pagePixels; // width x height pixels per page
    TMutex mutex;
    // Guards pages and their pixel copies for the main thread's unload and restore, which may
    // run during a build. Never held while waiting for the device lock on the loader thread.
    TMutex pagesMutex;
    std::atomic<std::int32_t> totalSteps{0};
    std::atomic<std::int32_t> doneSteps{0};
    std::atomic<bool> built{false};

private:
    // doneSteps += amount while that keeps it below totalSteps - margin.
    void Step(std::int32_t amount, std::int32_t margin);
    // The entries of every frame of the animation; false when the build is to stop.
    bool AddAnimationEntries(TFramedTexture& animation);
    // Copies one placed entry's pixels to the page.
    static void CopyEntry(TTextureImageInfo& entry, const std::shared_ptr<TTexture>& page);
    // A page of the size; retried every millisecond while the device cannot make it.
    static std::shared_ptr<TTexture> CreatePage(std::int32_t width, std::int32_t height);
    // A proxy over the place of a placed entry, registered under the name without the loading
    // options.
    void MakeProxy(const TString& name, const TTextureImageInfo& entry,
                   const std::shared_ptr<TTexture>& page);
    // Adds the page and a copy of its pixels.
    void KeepPage(const std::shared_ptr<TTexture>& page);
};

} // namespace HV50
