#pragma once

// An asynchronous device query. Neither device offers one (CreateQuery answers
// D3DERR_NOTAVAILABLE); the interface lets the engine's statistics code stand as written.

#include "compat/D3DResource.h"
#include "compat/D3DTypes.h"

#include <cstdint>

namespace HV50
{

class D3DQuery : public D3DResource
{
public:
    virtual D3DResult Issue(uint32_t flags) = 0;
    // D3D_S_FALSE while the answer is not ready.
    virtual D3DResult GetData(void* data, uint32_t size, uint32_t flags) = 0;
};

} // namespace HV50
