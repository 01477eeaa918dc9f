#pragma once

namespace HV50
{

// Holds, without owning, the engine object a binding forwards to (its component).
template <typename T> class qlIBaseComponentWrapper
{
public:
    explicit qlIBaseComponentWrapper(T* component = nullptr) : m_component(component) {}
    virtual ~qlIBaseComponentWrapper() = default;

    T* GetComponentPointer() const { return m_component; }
    void SetComponentPointer(T* component) { m_component = component; }

protected:
    T* m_component;
};

} // namespace HV50
