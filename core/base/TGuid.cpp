#include "core/base/TGuid.h"

#include "compat/SystemRandom.h"
#include "core/base/Log.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <unistd.h>

namespace HV50
{

namespace
{

std::atomic<TGuidRandomSource> g_source{&FillSystemRandom};

// splitmix64's finaliser: every bit of the input reaches every bit of the output.
std::uint64_t Mix(std::uint64_t value)
{
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ull;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebull;
    return value ^ (value >> 31);
}

// Bytes that still differ from call to call, process to process and start to start: the count of
// calls, the process, the clocks and where the stack lies, mixed.
void FillFallback(TGuid& guid)
{
    static std::atomic<std::uint64_t> s_calls{0};
    const std::uint64_t call = s_calls.fetch_add(1);
    const int onStack = 0;
    const std::uint64_t seed =
        Mix(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())) ^
        Mix(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) +
            (static_cast<std::uint64_t>(::getpid()) << 32)) ^
        Mix(reinterpret_cast<std::uintptr_t>(&onStack));
    for (std::size_t half = 0; half < 2; ++half)
    {
        const std::uint64_t bits = Mix(seed + (call * 2 + half + 1) * 0x9e3779b97f4a7c15ull);
        std::memcpy(guid.bytes + 8 * half, &bits, sizeof bits);
    }
}

} // namespace

void CreateGuid(TGuid& guid)
{
    if (!g_source.load()(guid.bytes, sizeof guid.bytes))
    {
        Log("CreateGuid: the system random source failed; the clocks and the process make the guid");
        FillFallback(guid);
    }
    // Version 4 (random) in the high nibble of the third word's high byte, variant 10xx after it.
    guid.bytes[7] = static_cast<std::uint8_t>((guid.bytes[7] & 0x0f) | 0x40);
    guid.bytes[8] = static_cast<std::uint8_t>((guid.bytes[8] & 0x3f) | 0x80);
}

TGuidRandomSource SetGuidRandomSource(TGuidRandomSource source)
{
    return g_source.exchange(source ? source : &FillSystemRandom);
}

TString CreateGuidString()
{
    TGuid guid;
    CreateGuid(guid);
    std::uint32_t words[4];
    for (int w = 0; w < 4; ++w)
    {
        const std::uint8_t* b = guid.bytes + 4 * w;
        words[w] = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    }
    return TString::Printf("%08x%08x%08x%08x", words[0], words[1], words[2], words[3]);
}

} // namespace HV50
