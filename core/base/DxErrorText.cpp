/*
 * Turns a result code into readable text of the form "name: description" by a linear search of a
 * fixed table. A code that is not in the table gets a general text, so the caller receives a valid
 * string either way.
 */
#include "core/base/DxErrorText.h"

#include <string>

namespace HV50
{

namespace
{

struct TDxError
{
    // Unsigned, because the failure codes have the top bit set and would not fit a signed 32-bit
    // value in this braced list.
    uint32_t code;
    const char* name;
    const char* description;
};

// Every result the device and sound stand-ins report. A code both report (out of memory) has
// one name.
constexpr TDxError kDxErrors[] = {
    {0x00000000, "S_OK", "The call succeeded."},
    {0x00000001, "S_FALSE", "The call succeeded with nothing to do."},
    {0x8007000E, "E_OUTOFMEMORY", "Not enough memory to complete the call."},
    {0x8876017C, "D3DERR_OUTOFVIDEOMEMORY", "Not enough video memory to complete the call."},
    {0x8876021C, "D3DERR_WASSTILLDRAWING", "The device is still drawing from this surface."},
    {0x88760866, "D3DERR_NOTFOUND", "The requested item was not found."},
    {0x88760868, "D3DERR_DEVICELOST", "The device was lost and cannot be reset yet."},
    {0x88760869, "D3DERR_DEVICENOTRESET", "The device was lost and can be reset now."},
    {0x8876086A, "D3DERR_NOTAVAILABLE", "The device does not support the queried technique."},
    {0x8876086C, "D3DERR_INVALIDCALL", "The call is not valid, for example a parameter has a bad value."},
    {0x80070057, "DSERR_INVALIDPARAM", "An invalid parameter was passed to the call."},
    {0x80040110, "DSERR_NOAGGREGATION", "The object does not support aggregation."},
    {0x8878001E, "DSERR_CONTROLUNAVAIL", "The buffer does not have the requested control."},
    {0x88780032, "DSERR_INVALIDCALL", "The call is not valid in the object's current state."},
    {0x88780064, "DSERR_BADFORMAT", "The wave format is not supported."},
    {0x88780078, "DSERR_NODRIVER", "No sound driver is available."},
};

} // namespace

const char* DxErrorText(int32_t result)
{
    // Each thread has its own buffer, so calls on different threads do not disturb each other. The
    // returned pointer holds until the same thread calls again or ends; copy the text to keep it
    // longer.
    thread_local std::string text;
    // Failures arrive as negative numbers: -2005530516 becomes 0x8876086C and matches
    // "D3DERR_INVALIDCALL".
    const uint32_t code = static_cast<uint32_t>(result);
    text = "Unknown: Unknown result code.";
    for (const TDxError& error : kDxErrors)
    {
        if (error.code == code)
        {
            text = std::string(error.name) + ": " + error.description;
            break;
        }
    }
    return text.c_str();
}

} // namespace HV50
