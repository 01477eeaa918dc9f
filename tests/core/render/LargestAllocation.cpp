/*
 * Finds the biggest single allocation made while a callback runs, through AddressSanitizer's
 * malloc hook; other builds just run the callback and report nothing. The hook fires on whichever
 * thread allocates and reaches the measuring function only through two atomics, a switch and a
 * running maximum. As all measurements share them, two must not overlap or nest.
 */
#include "tests/core/render/LargestAllocation.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define HV50_ALLOCATOR_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HV50_ALLOCATOR_HOOKS 1
#endif
#endif

#ifdef HV50_ALLOCATOR_HOOKS
// From the sanitizers' allocator interface, whose header not every compiler installs.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace HV50
{

#ifdef HV50_ALLOCATOR_HOOKS

namespace
{

std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};

void NoteAllocation(const volatile void* /*pointer*/, size_t size)
{
    if (!g_watching.load(std::memory_order_relaxed))
        return;
    size_t largest = g_largest.load(std::memory_order_relaxed);
    // A failed exchange reloads the maximum, so the loop ends once another thread has stored a
    // larger one: a 300 competing with a stored 500 gives up.
    while (size > largest && !g_largest.compare_exchange_weak(largest, size, std::memory_order_relaxed))
    {
    }
}

void IgnoreFree(const volatile void* /*pointer*/) {}

} // namespace

std::optional<size_t> LargestAllocationDuring(const std::function<void()>& work)
{
    // Being static, this installs the hooks once per process, however often measurements are made.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(NoteAllocation, IgnoreFree) != 0;
    if (!installed)
    {
        work();
        return std::nullopt;
    }
    g_largest = 0;
    g_watching = true;
    work();
    g_watching = false;
    return g_largest.load();
}

#else

std::optional<size_t> LargestAllocationDuring(const std::function<void()>& work)
{
    work();
    return std::nullopt;
}

#endif

} // namespace HV50
