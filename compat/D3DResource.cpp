/*
 * Counts references atomically and numbers objects from 1.
 */
#include "compat/D3DResource.h"

namespace HV50
{

namespace
{
std::atomic<uint32_t> nextSerial{1};
}

D3DResource::D3DResource() : serial_(nextSerial.fetch_add(1)) {}

uint32_t D3DResource::AddRef()
{
    return references_.fetch_add(1) + 1;
}

uint32_t D3DResource::Release()
{
    // fetch_sub returns the old count, so a single caller sees 0; the local outlives the delete.
    const uint32_t left = references_.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

} // namespace HV50
