/*
 * Runs the atlas build: queued textures and animation frames become entries, the packer places
 * entries page by page, pixels are copied in, and each placed entry gets a proxy over its
 * rectangle. Animations create their frame textures last, once the page loop has made the frame
 * proxies. Entries leave the list only when placed or found too large, so a build that stops
 * during paging keeps the rest for a later call. Finished pages and their pixel copies sit in two
 * parallel lists under their own mutex, from which unload and restore work.
 */
#include "core/render/TTextureAtlasData.h"

#include "core/assets/AssetNames.h"
#include "core/assets/TLoader.h"
#include "core/base/Log.h"
#include "core/base/TMutexLock.h"
#include "core/render/DeviceLock.h"
#include "core/render/TAtlasPacker.h"
#include "core/render/TFramedTexture.h"
#include "core/render/TProxyTexture.h"
#include "core/render/TSurfaceTexture.h"
#include "core/render/TTextureImageInfo.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace HV50
{

namespace
{

// AddImage appends these options to plain picture names. MakeProxy takes them off again, so the
// proxy is found under the name callers ask for.
const char* const LoadingOptions = "slow,proxyload";

bool StopRequested()
{
    // Without a loader there is nobody to ask for a stop, so the build runs on.
    const TLoader* loader = TLoader::GetInstance();
    return loader != nullptr && loader->IsStopRequested();
}

// An entry back at 0, 0 with its own size, for packing again on a later page.
void ResetPlacement(TImageInfo& entry)
{
    // A turned entry has its sides swapped: a 30 x 10 picture occupies a box 10 wide and 30 high.
    // Swapping back gives 0, 0, 30, 10, which the packer may turn afresh.
    const bool turned = entry.rotated != 0;
    const std::int32_t width = turned ? entry.Height() : entry.Width();
    const std::int32_t height = turned ? entry.Width() : entry.Height();
    entry.x0 = 0;
    entry.y0 = 0;
    entry.x1 = width;
    entry.y1 = height;
    entry.rotated = 0;
}

void CopyRows(std::uint32_t* to, std::int32_t toPitch, const std::uint32_t* from, std::int32_t fromPitch,
              std::uint32_t width, std::uint32_t height)
{
    // Goes row by row because the two pitches can differ from the width and from each other.
    // Pitches count pixels, and widening the row to size_t keeps the offset from overflowing 32
    // bits.
    for (std::uint32_t row = 0; row < height; ++row)
        std::memcpy(to + static_cast<std::size_t>(row) * toPitch,
                    from + static_cast<std::size_t>(row) * fromPitch, width * sizeof(std::uint32_t));
}

} // namespace

TTextureAtlasData::TTextureAtlasData() = default;
TTextureAtlasData::~TTextureAtlasData() = default;

bool TTextureAtlasData::Process()
{
    TMutexLock lock(mutex);
    if (!BuildTextures())
        return false;
    if (StopRequested())
    {
        Log("TTextureAtlasData::Process: Error! Aborting the build!");
        return false;
    }
    // Ends because a successful BuildPage either removes the entries it placed or, when none fits,
    // clears the list; other outcomes return false and leave the loop.
    while (!images.empty())
    {
        const bool pageDone = BuildPage();
        Step(2, 3);
        if (!pageDone || StopRequested())
        {
            Log("TTextureAtlasData::Process: Error! Aborting the build!");
            return false;
        }
    }
    // Frames of pictures that fit no page have nothing to show.
    aliases.clear();
    // Comes after the page loop, so the proxies for the frame names exist before the animations
    // create their frame textures.
    while (!pendingAnimations.empty())
    {
        if (StopRequested())
            return false;
        // This copy keeps the animation alive between leaving the queue and joining the kept list.
        const std::shared_ptr<TFramedTexture> animation = pendingAnimations.front();
        pendingAnimations.pop_front();
        animation->CreateFrameTextures();
        keptAnimations.push_back(animation);
    }
    // Step stops short of the total, so this assignment is what brings the progress to 1.
    doneSteps = totalSteps.load();
    return true;
}

bool TTextureAtlasData::BuildTextures()
{
    while (!pendingTextures.empty())
    {
        const std::shared_ptr<TTexture> texture = pendingTextures.front();
        pendingTextures.pop_front();
        // Loads directly on the building thread and records the outcome itself, so a picture that
        // fails is marked and left out without ending the build.
        if (texture->GetLoadState() != TAsset::Loaded)
            texture->SetLoadState(texture->Load() ? TAsset::Loaded : TAsset::LoadFailed);
        if (texture->GetLoadState() != TAsset::Loaded || texture->GetWidth() == 0 ||
            texture->GetHeight() == 0)
            Log(TString::Printf("TTextureAtlasData::BuildTextures: No picture in [%s], left out.",
                                texture->GetName().c_str()));
        else
        {
            auto entry = std::make_unique<TTextureImageInfo>();
            entry->x1 = static_cast<std::int32_t>(texture->GetWidth());
            entry->y1 = static_cast<std::int32_t>(texture->GetHeight());
            entry->noRotate = texture->NoRotate() ? 1 : 0;
            entry->name = texture->GetName();
            entry->texture = texture;
            images.push_back(std::move(entry));
        }
        if (StopRequested())
        {
            Log("TTextureAtlasData::BuildTextures: Aborting the build!");
            return false;
        }
    }
    // The animations stay queued here because Process still needs them for their frame textures
    // after paging.
    for (const std::shared_ptr<TFramedTexture>& animation : pendingAnimations)
    {
        if (!AddAnimationEntries(*animation))
        {
            Log("TTextureAtlasData::BuildTextures: Aborting the build (second loop)!");
            return false;
        }
    }
    return true;
}

bool TTextureAtlasData::AddAnimationEntries(TFramedTexture& animation)
{
    if (animation.GetLoadState() != TAsset::Loaded)
        animation.SetLoadState(animation.Load() ? TAsset::Loaded : TAsset::LoadFailed);
    const std::shared_ptr<TTexture> sheet = animation.GetWholeImage();
    if (animation.GetLoadState() != TAsset::Loaded || sheet == nullptr)
        Log(TString::Printf("TTextureAtlasData::BuildTextures: No picture in [%s], left out.",
                            animation.GetName().c_str()));
    else
    {
        const std::int32_t count = animation.GetFrameCount();
        // AddImage counted the animation as a single picture, but each frame is a step: 12 frames
        // add 11 more.
        totalSteps += count - 1;
        // The first entry of each rectangle, by frame.
        std::vector<const TTextureImageInfo*> firsts;
        for (std::int32_t k = 0; k < count; ++k)
        {
            animation.SetFrame(k);
            const TRect rect = animation.GetFrameRect(k);
            auto entry = std::make_unique<TTextureImageInfo>();
            // The entry's box starts as the frame's size, while left to bottom remember where it
            // lies in the sheet: a frame from (64, 0) to (96, 48) packs as 32 x 48.
            entry->x1 = rect.right - rect.left;
            entry->y1 = rect.bottom - rect.top;
            entry->left = rect.left;
            entry->top = rect.top;
            entry->right = rect.right;
            entry->bottom = rect.bottom;
            entry->texture = sheet;
            entry->noRotate = animation.NoRotate() ? 1 : 0;
            entry->name = TFramedTexture::FrameName(animation.GetName(), k);
            entry->Validate();
            // Frames with equal rectangles are packed once. If frames 0 and 4 share one, frame 4
            // becomes an alias of frame 0's entry and takes no page space.
            const auto same =
                std::find_if(firsts.begin(), firsts.end(),
                             [&entry](const TTextureImageInfo* first)
                             {
                                 return first->left == entry->left && first->top == entry->top &&
                                        first->right == entry->right && first->bottom == entry->bottom;
                             });
            if (same != firsts.end())
                aliases.emplace_back(std::move(entry), *same);
            else
            {
                // The raw pointer stays valid after the move, and after any reordering of the
                // list, because the entry itself stays in place on the heap.
                firsts.push_back(entry.get());
                images.push_back(std::move(entry));
            }
        }
        // Each entry holds its own shared pointer to the sheet, so the texture object outlives
        // this release until the entries are copied.
        if (!animation.IsKeepSurface())
            animation.ReleaseWholeImage();
    }
    Step(1, 2);
    return !StopRequested();
}

bool TTextureAtlasData::BuildPage()
{
    // The packer reorders plain entries; the list owns them again right after.
    std::vector<TImageInfo*> entries;
    // Ownership passes to the raw pointers here, leaving only nulls in the list, so clearing it
    // below deletes no entry.
    for (std::unique_ptr<TTextureImageInfo>& image : images)
        entries.push_back(image.release());
    // On return the placed entries stand first, size.placed of them; the copy loop and the final
    // erase rely on that order.
    const TAtlasPacker::PageResult size = TAtlasPacker::PackPage(entries, StopRequested);
    images.clear();
    for (TImageInfo* entry : entries)
        images.emplace_back(static_cast<TTextureImageInfo*>(entry));
    Step(1, 2);

    // Null means one of two things: nothing fitted, or the build is stopping. The branch below
    // tells them apart by the placed count and the stop request.
    const std::shared_ptr<TTexture> page =
        size.placed > 0 && !StopRequested() ? CreatePage(size.width, size.height) : nullptr;
    if (page == nullptr)
    {
        // Packing may have moved or turned entries that now have no page, so they go back to their
        // own size before a later call packs them again.
        for (const std::unique_ptr<TTextureImageInfo>& image : images)
            ResetPlacement(*image);
        if (size.placed > 0 || StopRequested())
            return false;
        // Only what fits no page of the largest size is left; it can never be placed.
        for (const std::unique_ptr<TTextureImageInfo>& image : images)
            Log(TString::Printf(
                "TTextureAtlasData::BuildPage: [%s] (%d x %d) is larger than a page, left out.",
                image->name.c_str(), image->Width(), image->Height()));
        images.clear();
        return true;
    }

    std::int32_t done = 0;
    while (done < size.placed && !StopRequested())
    {
        TTextureImageInfo& entry = *images[static_cast<std::size_t>(done)];
        entry.Validate();
        CopyEntry(entry, page);
        MakeProxy(entry.name, entry, page);
        // Repeated frames show the same place under their own names.
        for (auto alias = aliases.begin(); alias != aliases.end();)
        {
            // Compared by address, since the alias was recorded with a pointer to the very entry
            // it repeats.
            if (alias->second != &entry)
            {
                ++alias;
                continue;
            }
            // The name comes from the alias but the rectangle from the placed entry, so both names
            // show the same pixels.
            MakeProxy(alias->first->name, entry, page);
            alias = aliases.erase(alias);
        }
        ++done;
        Step(1, 1);
    }
    // The page is kept even when the loop stopped early, because proxies already point into it.
    // With 10 placed and a stop after 6, six entries are erased, four are reset for another page,
    // and the result is false.
    KeepPage(page);
    for (std::size_t i = static_cast<std::size_t>(done); i < images.size(); ++i)
        ResetPlacement(*images[i]);
    images.erase(images.begin(), images.begin() + done);
    return done == size.placed;
}

void TTextureAtlasData::CopyEntry(TTextureImageInfo& entry, const std::shared_ptr<TTexture>& page)
{
    const bool turned = entry.rotated != 0;
    // The picture's own size, before any turn.
    const std::int32_t width = turned ? entry.Height() : entry.Width();
    const std::int32_t height = turned ? entry.Width() : entry.Height();
    // A right edge of 0 marks a whole picture; animation frames carry their rectangle in the
    // sheet.
    const TRect source = entry.right != 0 ? TRect(entry.left, entry.top, entry.right, entry.bottom)
                                          : TRect(0, 0, width, height);
    if (turned)
    {
        // Held over the whole turned copy, which keeps source and page locked at the same time.
        TDeviceLockScope deviceLock;
        CopyPixelsRotated(entry.x0, entry.y0, page, source, entry.texture);
    }
    else
        entry.texture->CopyTo(entry.x0, entry.y0, &source, page);
}

void TTextureAtlasData::CopyPixelsRotated(std::int32_t x, std::int32_t y,
                                          const std::shared_ptr<TTexture>& destination,
                                          const TRect& sourceRect, const std::shared_ptr<TTexture>& source)
{
    const TString badSource = TString::Printf(
        "TTextureAtlasData::CopyPixelsRotated given bad source rect. [%s]", source->GetName().c_str());
    const TString badDestination = TString::Printf(
        "TTextureAtlasData::CopyPixelsRotated given bad dest rect. [%s]", source->GetName().c_str());
    // Negative origins are refused outright, whereas overhang on the right or bottom is only
    // trimmed further down.
    if (sourceRect.left < 0 || sourceRect.top < 0 || x < 0 || y < 0)
    {
        Log(sourceRect.left < 0 || sourceRect.top < 0 ? badSource : badDestination);
        return;
    }
    std::uint32_t* from = nullptr;
    std::int32_t fromPitch = 0;
    if (!source->Lock(from, fromPitch, TTexture::LockReadOnly))
        return;
    std::int32_t w = sourceRect.right - sourceRect.left;
    std::int32_t h = sourceRect.bottom - sourceRect.top;
    const auto sourceWidth = static_cast<std::int32_t>(source->GetWidth());
    const auto sourceHeight = static_cast<std::int32_t>(source->GetHeight());
    const auto destinationWidth = static_cast<std::int32_t>(destination->GetWidth());
    const auto destinationHeight = static_cast<std::int32_t>(destination->GetHeight());
    if (sourceWidth < sourceRect.right)
    {
        Log(badSource);
        w = sourceWidth - sourceRect.left;
    }
    if (sourceHeight < sourceRect.bottom)
    {
        Log(badSource);
        h = sourceHeight - sourceRect.top;
    }
    // The turn swaps the axes, so w is checked against the page's height and h against its width:
    // a 30 x 10 source at (100, 50) needs columns 100 to 109 and rows 50 to 79.
    if (destinationHeight < y + w)
    {
        Log(badDestination);
        w = destinationHeight - y;
    }
    if (destinationWidth < x + h)
    {
        Log(badDestination);
        h = destinationWidth - x;
    }
    std::uint32_t* to = nullptr;
    std::int32_t toPitch = 0;
    // Trimming can leave nothing, in which case the page is not locked at all. The lock is
    // read-write because the page already holds other pictures around this rectangle.
    if (w > 0 && h > 0 && destination->Lock(to, toPitch, TTexture::LockReadWrite))
    {
        for (std::int32_t j = 0; j < h; ++j)
        {
            const std::uint32_t* row =
                from + static_cast<std::size_t>(sourceRect.top + j) * fromPitch + sourceRect.left;
            // Each source row becomes a column read from the bottom up. With w = 3 at (10, 20),
            // source pixel (0, 0) lands on (10, 22), (2, 0) on (10, 20) and (0, 1) on (11, 22).
            for (std::int32_t i = 0; i < w; ++i)
                to[static_cast<std::size_t>(y + w - 1 - i) * toPitch + x + j] = row[i];
        }
        destination->Unlock();
    }
    source->Unlock();
}

std::shared_ptr<TTexture> TTextureAtlasData::CreatePage(std::int32_t width, std::int32_t height)
{
    // Leaves with null only on a stop or a cancelled load; BuildPage then resets the entries and
    // reports failure, so they remain for a later call.
    for (;;)
    {
        std::shared_ptr<TTexture> page = TSurfaceTexture::CreateBlank(
            static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), true,
            TSurfaceTexture::KindPlain, true, true);
        // A device being reset cannot make textures; a cancelled load lets the reset go on.
        if (page != nullptr || StopRequested() || IsCancelledLoaderThread())
            return page;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TTextureAtlasData::MakeProxy(const TString& name, const TTextureImageInfo& entry,
                                  const std::shared_ptr<TTexture>& page)
{
    const std::shared_ptr<TProxyTexture> proxy =
        TProxyTexture::Create(RemoveAssetOptions(name, LoadingOptions), page,
                              TRect(entry.x0, entry.y0, entry.x1, entry.y1), entry.rotated != 0);
    // Holding the proxies here keeps them alive as long as the atlas data, whether or not anyone
    // has requested the picture yet.
    if (proxy != nullptr)
        proxies.push_back(proxy);
}

void TTextureAtlasData::KeepPage(const std::shared_ptr<TTexture>& page)
{
    const std::uint32_t width = page->GetWidth();
    const std::uint32_t height = page->GetHeight();
    // Starts as transparent black at full size, so the copy always matches the page's dimensions,
    // even if the page cannot be locked.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
    std::uint32_t* mapped = nullptr;
    std::int32_t pitch = 0;
    if (page->Lock(mapped, pitch, TTexture::LockReadOnly))
    {
        CopyRows(pixels.data(), static_cast<std::int32_t>(width), mapped, pitch, width, height);
        page->Unlock();
    }
    // Taken only after the page is unlocked, so the main thread never waits here on device work.
    // Both lists grow under one lock, which keeps index i referring to the same page in each.
    TMutexLock lock(pagesMutex);
    pages.push_back(page);
    pagePixels.push_back(std::move(pixels));
}

void TTextureAtlasData::RestorePages()
{
    TMutexLock lock(pagesMutex);
    for (std::size_t i = 0; i < pages.size(); ++i)
    {
        TTexture& page = *pages[i];
        // The storage must be rebuilt before it can be locked. A page that still cannot be locked
        // is skipped and the others are restored.
        page.Reload();
        std::uint32_t* mapped = nullptr;
        std::int32_t pitch = 0;
        if (!page.Lock(mapped, pitch, TTexture::LockWriteOnly))
            continue;
        const std::uint32_t width = page.GetWidth();
        CopyRows(mapped, pitch, pagePixels[i].data(), static_cast<std::int32_t>(width), width,
                 page.GetHeight());
        page.Unlock();
    }
}

void TTextureAtlasData::UnloadPages()
{
    TMutexLock lock(pagesMutex);
    // Only the device storage goes; the pixel copies stay for RestorePages.
    for (const std::shared_ptr<TTexture>& page : pages)
        page->Unload();
}

void TTextureAtlasData::Step(std::int32_t amount, std::int32_t margin)
{
    // The margin holds back room for later work. With a total of 10 and 4 done, Step(2, 3) gives
    // 6, since 6 < 7; a second one would give 8 and is dropped.
    if (doneSteps + amount < totalSteps - margin)
        doneSteps += amount;
}

} // namespace HV50
