#pragma once

// Base of every object a drawing device hands out: counted references in the manner of the
// device interface the engine was written against. A new object holds one reference; the
// last Release deletes it. AddRef and Release may be called from any thread.

#include <atomic>
#include <cstdint>

namespace HV50
{

class D3DResource
{
public:
    D3DResource(const D3DResource&) = delete;
    D3DResource& operator=(const D3DResource&) = delete;

    uint32_t AddRef();
    uint32_t Release();

    // A number unique among the objects of one process, used to name objects in call logs.
    uint32_t GetSerial() const { return serial_; }

protected:
    D3DResource();
    virtual ~D3DResource() = default;

private:
    std::atomic<uint32_t> references_{1};
    uint32_t serial_;
};

// Points the slot at the object, holding a reference to it and releasing the one held before.
template <typename T> void Assign(T*& slot, T* value)
{
    if (value != nullptr)
        value->AddRef();
    if (slot != nullptr)
        slot->Release();
    slot = value;
}

} // namespace HV50
