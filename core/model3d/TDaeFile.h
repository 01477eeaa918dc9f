#pragma once

#include "core/model3d/TContainerFileImpl.h"

#include <optional>

namespace HV50
{

// The container of a COLLADA 1.4 document (".dae").
class TDaeFile : public TContainerFileImpl
{
public:
    static const void* ClassId();

    explicit TDaeFile(const TString& fileName) : m_fileName(fileName) {}

    const char* GetClassName() const override { return "TDaeFile"; }
    bool IsKindOf(const void* classId) const override;
    // Reads the document once and appends what it builds to the lists, publishing everything
    // built, also when a part failed. True when nothing failed.
    bool Load() override;
    TString GetFileName() const override { return m_fileName; }

private:
    bool ReadDocument();

    TString m_fileName;
    std::optional<bool> m_loadResult;
};

} // namespace HV50
