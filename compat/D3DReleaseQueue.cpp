/*
 * Collects released GL names under a mutex and hands them over in one batch, oldest first.
 */
#include "compat/D3DReleaseQueue.h"

namespace HV50
{

void D3DReleaseQueue::Push(const D3DDeviceObjects& objects)
{
    if (objects.texture == 0 && objects.framebuffer == 0 && objects.depthBuffer == 0)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    released_.push_back(objects);
}

std::vector<D3DDeviceObjects> D3DReleaseQueue::Take()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<D3DDeviceObjects> taken;
    // Swapping empties the queue, so each entry is handed out once.
    taken.swap(released_);
    return taken;
}

} // namespace HV50
