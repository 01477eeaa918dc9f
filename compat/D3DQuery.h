#pragma once

// An asynchronous device query. The OpenGL device offers none (CreateQuery answers
// D3DERR_NOTAVAILABLE); the recording device offers the resource-manager query when a test gives
// it figures.

#include "compat/D3DResource.h"
#include "compat/D3DTypes.h"

#include <cstdint>

namespace HV50
{

// The resource manager's figures for one resource type.
struct D3DResourceStats
{
    uint32_t thrashing; // a boolean
    uint32_t approxBytesDownloaded;
    uint32_t numEvicts;
    uint32_t numVidCreates;
    uint32_t lastPriority;
    uint32_t numUsed;
    uint32_t numUsedInVidMem;
    uint32_t workingSet;
    uint32_t workingSetBytes;
    uint32_t totalManaged;
    uint32_t totalBytes;
};

// The answer of the resource-manager query: one entry per resource type, indexed by the type.
struct D3DDevInfoResourceManager
{
    D3DResourceStats stats[8];
};
static_assert(sizeof(D3DDevInfoResourceManager) == 352);

class D3DQuery : public D3DResource
{
public:
    virtual D3DResult Issue(uint32_t flags) = 0;
    // D3D_S_FALSE while the answer is not ready.
    virtual D3DResult GetData(void* data, uint32_t size, uint32_t flags) = 0;
};

} // namespace HV50
