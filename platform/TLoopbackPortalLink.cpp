/*
 * Posts to the game's own window, if there is one, sign-extending lParam so that 0xFFFFFFFF
 * arrives as -1.
 */
#include "platform/TLoopbackPortalLink.h"

#include "compat/DeviceFramework.h"
#include "compat/MessageQueue.h"
#include "compat/WinMessages.h"

namespace HV50
{

void TLoopbackPortalLink::Post(std::uint32_t wParam, std::uint32_t lParam)
{
    if (HWND window = DeviceFramework::Instance().GetHWND())
        PostMessage(window, WM_USER, wParam, static_cast<LPARAM>(static_cast<std::int32_t>(lParam)));
}

} // namespace HV50
