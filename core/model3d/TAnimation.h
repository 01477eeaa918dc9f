#pragma once

#include "core/assets/TAsset.h"
#include "core/base/TString.h"

namespace HV50
{

// The part of an animation asset that a container's animation list needs: an asset with a
// name of its own. The animation area's full base class takes this one's place.
class TAnimation : public TAsset
{
public:
    const TString& GetName() const { return m_name; }

protected:
    explicit TAnimation(const TString& name) : m_name(name) {}

private:
    TString m_name;
};

} // namespace HV50
