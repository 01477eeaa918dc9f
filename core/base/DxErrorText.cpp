#include "core/base/DxErrorText.h"

#include <string>

namespace HV50
{

namespace
{

struct TDxError
{
    uint32_t code;
    const char* name;
    const char* description;
};

// The results the device and sound back ends report. DirectSound's aliases of the generic
// COM codes (DSERR_GENERIC is E_FAIL, DSERR_INVALIDPARAM is E_INVALIDARG, ...) appear under
// their generic names.
constexpr TDxError kDxErrors[] = {
    {0x00000000, "S_OK", "The call succeeded."},
    {0x00000001, "S_FALSE", "The call succeeded with nothing to do."},
    {0x80004001, "E_NOTIMPL", "The function is not implemented."},
    {0x80004002, "E_NOINTERFACE", "The interface is not supported."},
    {0x80004003, "E_POINTER", "A pointer argument is not valid."},
    {0x80004005, "E_FAIL", "The call failed for an unspecified reason."},
    {0x80070005, "E_ACCESSDENIED", "Access was denied."},
    {0x8007000E, "E_OUTOFMEMORY", "Not enough memory to complete the call."},
    {0x80070057, "E_INVALIDARG", "An argument is not valid."},
    {0x8000FFFF, "E_UNEXPECTED", "An unexpected failure occurred."},
    {0x0876086F, "D3DOK_NOAUTOGEN", "The format cannot generate mipmaps automatically."},
    {0x8876017C, "D3DERR_OUTOFVIDEOMEMORY", "Not enough video memory to complete the call."},
    {0x8876021C, "D3DERR_WASSTILLDRAWING", "The device is still drawing from this surface."},
    {0x88760818, "D3DERR_WRONGTEXTUREFORMAT", "The pixel format of the texture surface is not valid."},
    {0x88760819, "D3DERR_UNSUPPORTEDCOLOROPERATION", "The device does not support a colour blending operation."},
    {0x8876081A, "D3DERR_UNSUPPORTEDCOLORARG", "The device does not support a colour blending argument."},
    {0x8876081B, "D3DERR_UNSUPPORTEDALPHAOPERATION", "The device does not support an alpha blending operation."},
    {0x8876081C, "D3DERR_UNSUPPORTEDALPHAARG", "The device does not support an alpha blending argument."},
    {0x8876081D, "D3DERR_TOOMANYOPERATIONS", "The device cannot do this many texture operations in one pass."},
    {0x8876081E, "D3DERR_CONFLICTINGTEXTUREFILTER", "The current texture filters cannot be used together."},
    {0x8876081F, "D3DERR_UNSUPPORTEDFACTORVALUE", "The device does not support the texture factor value."},
    {0x88760822, "D3DERR_CONFLICTINGRENDERSTATE", "The current render states cannot be used together."},
    {0x88760823, "D3DERR_UNSUPPORTEDTEXTUREFILTER", "The device does not support the texture filter."},
    {0x88760826, "D3DERR_CONFLICTINGTEXTUREPALETTE", "The current textures cannot be used together."},
    {0x88760827, "D3DERR_DRIVERINTERNALERROR", "The driver reported an internal error."},
    {0x88760866, "D3DERR_NOTFOUND", "The requested item was not found."},
    {0x88760867, "D3DERR_MOREDATA", "There is more data than the buffer can hold."},
    {0x88760868, "D3DERR_DEVICELOST", "The device was lost and cannot be reset yet."},
    {0x88760869, "D3DERR_DEVICENOTRESET", "The device was lost and can be reset now."},
    {0x8876086A, "D3DERR_NOTAVAILABLE", "The device does not support the queried technique."},
    {0x8876086B, "D3DERR_INVALIDDEVICE", "The requested device type is not valid."},
    {0x8876086C, "D3DERR_INVALIDCALL", "The call is not valid, for example a parameter has a bad value."},
    {0x8876086D, "D3DERR_DRIVERINVALIDCALL", "The driver rejected the call."},
    {0x8878000A, "DSERR_ALLOCATED", "The sound resources are in use by another caller."},
    {0x8878001E, "DSERR_CONTROLUNAVAIL", "The buffer does not have the requested control."},
    {0x88780032, "DSERR_INVALIDCALL", "The call is not valid in the object's current state."},
    {0x88780046, "DSERR_PRIOLEVELNEEDED", "The cooperative level is too low for the call."},
    {0x88780064, "DSERR_BADFORMAT", "The wave format is not supported."},
    {0x88780078, "DSERR_NODRIVER", "No sound driver is available."},
    {0x88780082, "DSERR_ALREADYINITIALIZED", "The object is already initialised."},
    {0x88780096, "DSERR_BUFFERLOST", "The buffer memory was lost and must be restored."},
    {0x887800A0, "DSERR_OTHERAPPHASPRIO", "Another application has a higher priority level."},
    {0x887800AA, "DSERR_UNINITIALIZED", "The object has not been initialised."},
    {0x887800B4, "DSERR_BUFFERTOOSMALL", "The buffer is too small for the effect."},
};

} // namespace

const char* DxErrorText(int32_t result)
{
    thread_local std::string text;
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
