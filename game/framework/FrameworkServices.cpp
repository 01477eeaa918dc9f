/*
 * Decides which binding answers each service getter. An installed override comes first; after it
 * the factory and the platform answer their stub while stub mode is set, and the window manager
 * and the renderer go straight to the engine binding. The choice is made anew at each call, so a
 * platform pointer kept from stub mode still refers to the stub after the mode is cleared.
 */
#include "game/framework/FrameworkServices.h"

#include "game/framework/qlCEngineFactoryZT.h"
#include "game/framework/qlCKorvaneEngineFactory.h"
#include "game/framework/qlCPlatformKV.h"
#include "game/framework/qlCPlatformZT.h"
#include "game/framework/qlCRendererKV.h"
#include "game/framework/qlCWindowManagerKV.h"

namespace HV50
{

namespace
{

bool s_stubMode = true;
qlServiceOverrides s_overrides;

} // namespace

qlIEngineFactory* GetEngineFactory()
{
    if (s_overrides.factory)
    {
        return s_overrides.factory;
    }
    if (s_stubMode)
    {
        static qlCEngineFactoryZT stub;
        return &stub;
    }
    static qlCKorvaneEngineFactory engine;
    return &engine;
}

qlIPlatform* GetPlatform()
{
    if (s_overrides.platform)
    {
        return s_overrides.platform;
    }
    if (s_stubMode)
    {
        static qlCPlatformZT stub;
        return &stub;
    }
    static qlCPlatformKV engine;
    return &engine;
}

qlIWindowManager* GetWindowManager()
{
    if (s_overrides.windowManager)
    {
        return s_overrides.windowManager;
    }
    static qlCWindowManagerKV engine;
    return &engine;
}

qlIRenderer* GetRenderer()
{
    if (s_overrides.renderer)
    {
        return s_overrides.renderer;
    }
    static qlCRendererKV engine;
    return &engine;
}

bool IsFrameworkStubMode()
{
    return s_stubMode;
}

void ClearFrameworkStubMode()
{
    s_stubMode = false;
}

// The whole set is replaced, so a null member also drops an earlier override. Passing the answer
// back in restores the former state. The set holds plain pointers, so an installed service has to
// outlive its installation.
qlServiceOverrides SetServiceOverrides(const qlServiceOverrides& overrides)
{
    const qlServiceOverrides previous = s_overrides;
    s_overrides = overrides;
    return previous;
}

const qlServiceOverrides& GetServiceOverrides()
{
    return s_overrides;
}

} // namespace HV50
