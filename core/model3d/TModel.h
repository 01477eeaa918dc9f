#pragma once

#include "core/assets/TAsset.h"
#include "core/base/TString.h"

namespace HV50
{

// A named arrangement of meshes drawn with their effects. The model builders fill the
// container's model list; until they exist the list stays empty.
class TModel : public TAsset
{
public:
    const TString& GetName() const { return m_name; }

protected:
    explicit TModel(const TString& name) : m_name(name) {}

private:
    TString m_name;
};

} // namespace HV50
