#pragma once

#include "core/assets/TAsset.h"
#include "core/base/TString.h"

#include <memory>

namespace HV50
{

// An asset describing motion over time; a running animation is a separate object. Built by its
// reader, never loaded by itself.
class TAnimation : public TAsset
{
public:
    static const void* ClassId();

    explicit TAnimation(const TString& name) : m_name(name) {}

    const char* GetClassName() const override { return "TAnimation"; }
    // Also true for whatever the source asset is.
    bool IsKindOf(const void* classId) const override;
    bool IsA(const void* classId) const override;

    // The asset an animation stands for; none by default.
    virtual std::shared_ptr<TAsset> GetSourceAsset() const { return nullptr; }
    // The total running time in seconds.
    virtual float GetDuration() const = 0;
    // Only the skeletal animation writes a scene message.
    virtual void SaveToMessage() {}

    const TString& GetName() const { return m_name; }

private:
    TString m_name;
};

} // namespace HV50
