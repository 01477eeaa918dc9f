/*
 * Numbers a thread on first use, with -1 marking one not yet numbered; relaxed order is enough
 * because fetch_add alone keeps numbers unique.
 */
#include "core/base/TThreadNumber.h"

#include <atomic>

namespace HV50
{

namespace
{
std::atomic<int> gNextThreadNumber{0};
thread_local int tThreadNumber = -1;
} // namespace

int InitThreadNumber()
{
    if (tThreadNumber < 0)
        tThreadNumber = gNextThreadNumber.fetch_add(1, std::memory_order_relaxed);
    return tThreadNumber;
}

int GetCurrentThreadNumber()
{
    return InitThreadNumber();
}

} // namespace HV50
