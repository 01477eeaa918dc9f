#pragma once

#include <functional>

namespace HV50
{

// A puzzle never opens solved: the deal runs again while it leaves the puzzle solved. A puzzle
// that no deal can leave unsolved (a single piece that never turns, say) keeps its last deal
// after kMaxDeals tries, with a log line naming the game; the answer is then false.
constexpr int kMaxDeals = 64;
bool DealUnsolved(const char* game, const std::function<void()>& deal, const std::function<bool()>& isSolved);

} // namespace HV50
