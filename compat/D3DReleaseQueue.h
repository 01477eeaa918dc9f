#pragma once

// Device objects (GL names) of resources released on any thread, kept until the device's own
// thread deletes them. Resources hold the queue by shared pointer, so a resource may outlive
// its device.

#include <cstdint>
#include <mutex>
#include <vector>

namespace HV50
{

struct D3DDeviceObjects
{
    uint32_t texture = 0;
    uint32_t framebuffer = 0;
    uint32_t depthBuffer = 0; // made at the first draw that tests depth
    float depthValue = 0.0f;  // the depth everywhere until then (a new buffer reads as zero)
};

class D3DReleaseQueue
{
public:
    void Push(const D3DDeviceObjects& objects);
    std::vector<D3DDeviceObjects> Take();

private:
    std::mutex mutex_;
    std::vector<D3DDeviceObjects> released_;
};

} // namespace HV50
