/*
 * Turns a failing device result into a log line, after giving the installed hook its chance to
 * react to exhausted video memory.
 */
#include "core/base/ReportDxError.h"

#include "compat/D3DTypes.h"
#include "core/base/DxErrorText.h"
#include "core/base/Log.h"
#include "core/base/TStringFormatter.h"

#include <atomic>

namespace HV50
{

namespace
{

std::atomic<TOutOfVideoMemoryHook> outOfVideoMemoryHook{nullptr};

} // namespace

void SetOutOfVideoMemoryHook(TOutOfVideoMemoryHook hook)
{
    outOfVideoMemoryHook.store(hook);
}

void ReportDxError(std::int32_t result, const char* file, int line)
{
    if (result == D3DERR_OUTOFVIDEOMEMORY)
    {
        // Loads the hook once, so a concurrent change to null cannot fall between the test and the
        // call.
        if (TOutOfVideoMemoryHook hook = outOfVideoMemoryHook.load())
            hook();
    }
    Log(TStringFormatter::Format("DX Error: %s (0x%x), File %s, Line %d", DxErrorText(result),
                                 static_cast<unsigned>(result), file, line));
}

} // namespace HV50
