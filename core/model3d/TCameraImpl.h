#pragma once

#include "core/model3d/TCamera.h"

#include <memory>

namespace HV50
{

class TCameraImpl : public TCamera
{
public:
    static const void* ClassId();

    // Identity matrix.
    explicit TCameraImpl(const TString& name) : TCamera(name) {}
    static std::shared_ptr<TCameraImpl> Create(const TString& name);
    // The matrix exactly as stored; an absent one is all zeros. The caller publishes the camera.
    static std::shared_ptr<TCameraImpl> CreateFromMessage(const TString& baseName,
                                                          const HvProtoBuf::Camera& message);

    const char* GetClassName() const override { return "TCameraImpl"; }
    bool IsKindOf(const void* classId) const override;
    bool Load() override { return GetLoadState() == Loaded; }

    const TMat4& GetMatrix() const override { return m_matrix; }
    void SetMatrix(const TMat4& matrix) override { m_matrix = matrix; }
    void SaveToMessage(HvProtoBuf::Camera& message) const override;

private:
    TMat4 m_matrix;
};

} // namespace HV50
