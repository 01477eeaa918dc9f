/*
 * Keeps a camera's matrix in memory and converts camera and scene-file message into each other.
 * Kind checks climb from this class through its bases, so a camera made here also passes as a
 * TCamera.
 */
#include "core/model3d/TCameraImpl.h"

#include "core/model3d/MessageConversions.h"

namespace HV50
{

const void* TCameraImpl::ClassId()
{
    // Only the address serves as the id: each class has its own static, so the addresses differ.
    static const char id = 0;
    return &id;
}

std::shared_ptr<TCameraImpl> TCameraImpl::Create(const TString& name)
{
    return std::make_shared<TCameraImpl>(name);
}

std::shared_ptr<TCameraImpl> TCameraImpl::CreateFromMessage(const TString& baseName,
                                                            const HvProtoBuf::Camera& message)
{
    std::shared_ptr<TCameraImpl> camera =
        Create(TString(message.name().data(), static_cast<int>(message.name().size())));
    camera->SetMatrix(Mat4FromMessage(message.matrix()));
    return camera;
}

bool TCameraImpl::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TCamera::IsKindOf(classId);
}

void TCameraImpl::SaveToMessage(HvProtoBuf::Camera& message) const
{
    message.set_name(GetName().c_str(), static_cast<size_t>(GetName().ByteLength()));
    Mat4ToMessage(m_matrix, *message.mutable_matrix());
}

} // namespace HV50
