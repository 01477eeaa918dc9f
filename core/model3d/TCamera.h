#pragma once

#include "core/assets/TAsset.h"
#include "core/base/TMat4.h"
#include "core/base/TString.h"
#include "core/model3d/schema/camera.pb.h"

namespace HV50
{

// A named 4x4 matrix exported with a scene, in the renderer's row-vector layout. The engine
// keeps and hands it out; it never sets the renderer's transforms from it.
class TCamera : public TAsset
{
public:
    static const void* ClassId();

    const char* GetClassName() const override { return "TCamera"; }
    bool IsKindOf(const void* classId) const override;
    bool IsA(const void* classId) const override { return IsKindOf(classId); }
    bool Load() override = 0;

    virtual const TMat4& GetMatrix() const = 0;
    virtual void SetMatrix(const TMat4& matrix) = 0;
    virtual void SaveToMessage(HvProtoBuf::Camera& message) const = 0;

    const TString& GetName() const { return m_name; }

protected:
    // Cameras are complete when constructed.
    explicit TCamera(const TString& name);

private:
    TString m_name;
};

} // namespace HV50
