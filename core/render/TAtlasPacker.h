#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace HV50
{

struct TImageInfo;

// Places pictures on atlas pages: a binary tree of free rectangles, split guillotine-fashion as
// pictures go in largest first, a picture that may be turned lying with its long side along the
// node side it nearly fills. Every split leaves one empty pixel column or row between
// neighbours, so filtering never bleeds one picture into the next.
class TAtlasPacker
{
public:
    static constexpr std::int32_t MaxPageSide = 2048;
    static constexpr std::int32_t MinPageSide = 32;
    static constexpr double GrowthFactor = 1.0594630943592953; // the twelfth root of 2

    struct PageResult
    {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t placed = 0;
    };

    // Chooses the size of the next page for the entries and packs them onto it: starts near
    // a square of their total area and grows the smaller side in small steps until every entry
    // fits or the page reaches the maximum side. The placed entries come first in the list.
    // `stopRequested` (may be empty) ends the growth early.
    static PageResult PackPage(std::vector<TImageInfo*>& entries, const std::function<bool()>& stopRequested);

    // Places as many entries as fit a width x height page, reorders the list so that the placed
    // ones come first (in tree order), the rejected ones after in the order they were rejected,
    // and returns the number placed.
    static std::int32_t Pack(std::int32_t width, std::int32_t height, std::vector<TImageInfo*>& entries);

    // The packing order: ascending (longer side, shorter side) for an entry that may be turned,
    // (height, width) for one that may not.
    static bool CompareEntries(const TImageInfo* a, const TImageInfo* b);

private:
    struct Node
    {
        std::int32_t x0 = 0;
        std::int32_t y0 = 0;
        std::int32_t x1 = 0;
        std::int32_t y1 = 0;
        std::unique_ptr<Node> left;
        std::unique_ptr<Node> right;
        TImageInfo* entry = nullptr;
    };

    static bool Insert(Node& node, TImageInfo& entry);
    // Gives the node two children cut at `cut` along x (or y) and inserts into the first; fails
    // when the node is narrower (lower) than the cut.
    static bool SplitX(Node& node, std::int32_t cut, TImageInfo& entry);
    static bool SplitY(Node& node, std::int32_t cut, TImageInfo& entry);
    static void Place(Node& node, TImageInfo& entry, bool rotated);
    static void CollectPlaced(const Node& node, std::vector<TImageInfo*>& out);
};

} // namespace HV50
