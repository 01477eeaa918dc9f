/*
 * Writes a sound device result to the log as text and as its raw code, cast to unsigned for the
 * hexadecimal format.
 */
#include "core/sound/LogDxError.h"

#include "core/base/DxErrorText.h"
#include "core/base/Log.h"
#include "core/base/TString.h"

namespace HV50
{

void LogDxError(DSResult result, const char* fileTag, int line)
{
    Log(TString::Printf("DX Error: %s (0x%x), File %s, Line %d", DxErrorText(result),
                        static_cast<unsigned>(result), fileTag, line));
}

} // namespace HV50
