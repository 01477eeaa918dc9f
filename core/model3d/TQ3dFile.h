#pragma once

#include "core/model3d/TContainerFileImpl.h"

#include <optional>

namespace HV50
{

// The container of a ".q3d" scene file: one serialized HvProtoBuf.Q3dFile message.
class TQ3dFile : public TContainerFileImpl
{
public:
    static const void* ClassId();

    explicit TQ3dFile(const TString& fileName) : m_fileName(fileName) {}

    const char* GetClassName() const override { return "TQ3dFile"; }
    bool IsKindOf(const void* classId) const override;
    // Reads and parses the file, builds its cameras, meshes and skins into the lists and
    // publishes them. The file is read once: later calls answer the first result and leave the
    // lists alone. An entry its builder refuses is left out; a file that does not parse builds
    // nothing.
    bool Load() override;
    TString GetFileName() const override { return m_fileName; }

private:
    bool ReadAndBuild();

    TString m_fileName;
    // The result of the one load attempt, once made.
    std::optional<bool> m_loadResult;
};

} // namespace HV50
