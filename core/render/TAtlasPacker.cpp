/*
 * Finds a page size for a set of pictures and gives each one that fits its rectangle on that page.
 * PackPage estimates a size from the total area, then calls Pack with a fresh tree for each larger
 * size until it can stop. Pack feeds the pictures to Insert from the largest down, and Insert
 * splits free nodes until one matches the picture exactly. The results live in the caller's
 * TImageInfo objects, which the tree only points to, so they must outlive the call and are changed
 * by it.
 */
#include "core/render/TAtlasPacker.h"

#include "core/render/TImageInfo.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace HV50
{

namespace
{

std::int32_t SmallestPowerOfTwoNotBelow(std::int32_t value)
{
    // Starting at 2 gives a non-zero width even for an empty list, so PackPage can divide by it.
    std::int32_t power = 2;
    while (power < value)
        power *= 2;
    return power;
}

std::int32_t Grow(std::int32_t side)
{
    // Rounding would stall the growth at 8 or below, since 8 gives 8.48 and so 8 again.
    // MinPageSide keeps sides above that: 32 grows to 34, then 36.
    const double grown = std::round(static_cast<double>(side) * TAtlasPacker::GrowthFactor);
    return static_cast<std::int32_t>(std::min<double>(grown, TAtlasPacker::MaxPageSide));
}

// Gives every entry turned by an earlier attempt its own size again.
void TurnBack(std::vector<TImageInfo*>& entries)
{
    for (TImageInfo* entry : entries)
        if (entry->rotated != 0)
        {
            std::swap(entry->x0, entry->y0);
            std::swap(entry->x1, entry->y1);
            entry->rotated = 0;
        }
}

} // namespace

TAtlasPacker::PageResult TAtlasPacker::PackPage(std::vector<TImageInfo*>& entries,
                                                const std::function<bool()>& stopRequested)
{
    std::int64_t area = 0;
    std::int32_t largestSide = 0;
    for (const TImageInfo* entry : entries)
    {
        // Widened before multiplying, because 512 pictures of 2048 x 2048 already exceed 32 bits.
        area += static_cast<std::int64_t>(entry->Width()) * entry->Height();
        largestSide = std::max({largestSide, entry->Width(), entry->Height()});
    }

    PageResult page;
    const auto side = static_cast<std::int64_t>(std::llround(std::sqrt(static_cast<double>(area))));
    // The page must be at least as wide as the longest side, or a long thin picture could start on
    // a page too narrow for it.
    const std::int64_t width = std::max<std::int64_t>(side, largestSide);
    if (width > MaxPageSide)
    {
        page.width = MaxPageSide;
        page.height = MaxPageSide;
    }
    else
    {
        page.width = SmallestPowerOfTwoNotBelow(static_cast<std::int32_t>(width));
        // The height is what the area still needs at that width. One 100 x 100 picture starts at
        // 128 x 78, then grows in height through 83, 88, 93 and 99 to 105, where it fits.
        page.height = static_cast<std::int32_t>(std::min<std::int64_t>(area / page.width, MaxPageSide));
    }
    page.width = std::max(page.width, MinPageSide);
    page.height = std::max(page.height, MinPageSide);

    const auto count = static_cast<std::int32_t>(entries.size());
    for (;;)
    {
        page.placed = Pack(page.width, page.height, entries);
        // Tested after packing, so even an early stop returns a packed page. Returning before
        // TurnBack keeps the final rectangles and rotated flags.
        if (page.placed == count || page.height >= MaxPageSide || (stopRequested && stopRequested()))
            return page;
        if (page.height < page.width)
            page.height = Grow(page.height);
        else
            page.width = Grow(page.width);
        // Place stored turned rectangles in the entries. Left that way, a turned picture would
        // match a node as if upright on the next attempt and lose its rotated flag.
        TurnBack(entries);
    }
}

std::int32_t TAtlasPacker::Pack(std::int32_t width, std::int32_t height, std::vector<TImageInfo*>& entries)
{
    Node root;
    root.x1 = width;
    root.y1 = height;

    std::vector<TImageInfo*> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(), CompareEntries);
    std::vector<TImageInfo*> rejected;
    // The sort is ascending, so walking it backwards inserts the largest first; among equal keys
    // the later entry goes first.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
        if (!Insert(root, **it))
            rejected.push_back(*it);

    entries.clear();
    CollectPlaced(root, entries);
    const auto placed = static_cast<std::int32_t>(entries.size());
    entries.insert(entries.end(), rejected.begin(), rejected.end());
    return placed;
}

bool TAtlasPacker::CompareEntries(const TImageInfo* a, const TImageInfo* b)
{
    const auto key = [](const TImageInfo* entry)
    {
        const std::int32_t w = entry->Width();
        const std::int32_t h = entry->Height();
        // A turnable 50 x 10 picture gets the key (50, 10), and one that may not turn gets (10,
        // 50), so its height decides first.
        return entry->noRotate != 0 ? std::pair(h, w) : std::pair(std::max(w, h), std::min(w, h));
    };
    return key(a) < key(b);
}

bool TAtlasPacker::Insert(Node& node, TImageInfo& entry)
{
    const std::int32_t w = entry.Width();
    const std::int32_t h = entry.Height();
    const std::int32_t longSide = std::max(w, h);
    const std::int32_t shortSide = std::min(w, h);
    const std::int32_t nw = node.x1 - node.x0;
    const std::int32_t nh = node.y1 - node.y0;

    // A quick rejection for whole subtrees. For a turnable picture it checks the long side alone;
    // the short side is checked by the splits further down.
    const bool mayFit = entry.noRotate != 0 ? nw >= w && nh >= h : nw >= longSide || nh >= longSide;
    if (!mayFit)
        return false;
    if (node.left != nullptr)
        return Insert(*node.left, entry) || Insert(*node.right, entry);
    if (node.entry != nullptr)
        return false;
    if (w == nw && h == nh)
    {
        Place(node, entry, false);
        return true;
    }
    // Cuts first along the axis with more space left over. A 40 x 30 picture in a 100 x 50 node
    // leaves 60 and 20, so x is cut at 40, then y at 30.
    if (entry.noRotate != 0)
        return nh - h < nw - w ? SplitX(node, w, entry) : SplitY(node, h, entry);
    if (w == nh && h == nw)
    {
        Place(node, entry, true);
        return true;
    }
    // One side already matches, so a single cut at the short side makes the exact node.
    if (nw == longSide)
        return SplitY(node, shortSide, entry);
    if (nh == longSide)
        return SplitX(node, shortSide, entry);
    // The long side goes along a node side it fills by more than 60 percent, else along the
    // longer node side.
    if (longSide < nw && nw * 6 / 10 < longSide)
        return SplitX(node, longSide, entry);
    if (longSide < nh && nh * 6 / 10 < longSide)
        return SplitY(node, longSide, entry);
    // A 50 x 20 picture in a 100 x 200 node fills neither side enough, so y is cut at 50; the next
    // step cuts x at 20 and the picture lies turned in 20 x 50.
    return nw >= nh ? SplitX(node, longSide, entry) : SplitY(node, longSide, entry);
}

bool TAtlasPacker::SplitX(Node& node, std::int32_t cut, TImageInfo& entry)
{
    // Failing before the children exist leaves the node whole for smaller pictures.
    if (node.x1 - node.x0 < cut)
        return false;
    node.left = std::make_unique<Node>();
    node.right = std::make_unique<Node>();
    *node.left = Node{node.x0, node.y0, node.x0 + cut, node.y1, nullptr, nullptr, nullptr};
    *node.right = Node{node.x0 + cut + 1, node.y0, node.x1, node.y1, nullptr, nullptr, nullptr};
    // The first child has exactly the cut width; the second keeps the rest. Cutting 100 at 70
    // gives 0 to 70 and 71 to 100, with column 70 left empty.
    return Insert(*node.left, entry);
}

bool TAtlasPacker::SplitY(Node& node, std::int32_t cut, TImageInfo& entry)
{
    if (node.y1 - node.y0 < cut)
        return false;
    node.left = std::make_unique<Node>();
    node.right = std::make_unique<Node>();
    *node.left = Node{node.x0, node.y0, node.x1, node.y0 + cut, nullptr, nullptr, nullptr};
    *node.right = Node{node.x0, node.y0 + cut + 1, node.x1, node.y1, nullptr, nullptr, nullptr};
    return Insert(*node.left, entry);
}

void TAtlasPacker::Place(Node& node, TImageInfo& entry, bool rotated)
{
    // Insert calls this on an exact match, upright or turned, so the node's rectangle can be
    // copied as the picture's own.
    node.entry = &entry;
    entry.x0 = node.x0;
    entry.y0 = node.y0;
    entry.x1 = node.x1;
    entry.y1 = node.y1;
    entry.rotated = rotated ? 1 : 0;
}

void TAtlasPacker::CollectPlaced(const Node& node, std::vector<TImageInfo*>& out)
{
    if (node.entry != nullptr)
        out.push_back(node.entry);
    if (node.left != nullptr)
        CollectPlaced(*node.left, out);
    if (node.right != nullptr)
        CollectPlaced(*node.right, out);
}

} // namespace HV50
