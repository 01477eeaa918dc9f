#pragma once

#include "core/base/TString.h"
#include "core/render/TTexture.h"

namespace HV50
{

// A texture that answers its name; nothing is drawn.
class NamedTexture final : public TTexture
{
public:
    explicit NamedTexture(const char* name) : m_name(name) {}
    TString GetName() const override { return m_name; }

private:
    TString m_name;
};

} // namespace HV50
