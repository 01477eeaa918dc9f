// Game-state plug-ins that must not load: built once exporting only "CreateHandler"
// (HV50_PLUGIN_CREATE_ONLY), which notes any call in the environment, and once whose
// "CreateHandler" makes no object.
#include "core/state/TGameStateHandler.h"

#include <cstdlib>

extern "C" __attribute__((visibility("default"))) HV50::TGameStateHandler* CreateHandler()
{
    setenv("HV50_BROKEN_PLUGIN_CALLED", "1", 1);
    return nullptr;
}

#ifndef HV50_PLUGIN_CREATE_ONLY
extern "C" __attribute__((visibility("default"))) void DestroyHandler(HV50::TGameStateHandler* handler)
{
    delete handler;
}
#endif
