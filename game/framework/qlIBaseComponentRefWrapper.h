#pragma once

#include <utility>

namespace HV50
{

// Holds one share of a shared engine object (P is the shared pointer type).
template <typename P> class qlIBaseComponentRefWrapper
{
public:
    explicit qlIBaseComponentRefWrapper(P component = P()) : m_component(std::move(component)) {}
    virtual ~qlIBaseComponentRefWrapper() = default;

protected:
    P m_component;
};

} // namespace HV50
