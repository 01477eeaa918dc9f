#pragma once

#include "game/framework/qlIBaseComponentWrapper.h"

namespace HV50
{

// A binding that is itself an engine object of class T; its component is null unless the binding
// stands for another engine object of that class.
template <typename T> class qlIComponentWrapper : public T, public qlIBaseComponentWrapper<T>
{
public:
    using T::T;
    ~qlIComponentWrapper() override = default;

    // The component when set, else the binding's own engine object.
    T* GetTarget() { return this->m_component ? this->m_component : static_cast<T*>(this); }
    const T* GetTarget() const { return this->m_component ? this->m_component : static_cast<const T*>(this); }
};

} // namespace HV50
