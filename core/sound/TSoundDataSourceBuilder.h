#pragma once

#include "core/base/TString.h"
#include "core/sound/TSoundDataSource.h"

#include <memory>

namespace HV50
{

// Makes data sources of one file type. Builders are registered by file extension.
class TSoundDataSourceBuilder
{
public:
    // A source for the file, or empty when it cannot be decoded.
    virtual std::shared_ptr<TSoundDataSource> Create(const TString& name, bool streaming) = 0;
    virtual ~TSoundDataSourceBuilder() = default;
};

// Enters or replaces the builder of an extension (without the dot, matched case-sensitively).
// Extensions are tried in byte order. The builder must outlive every use.
void RegisterSoundDataSourceBuilder(const TString& extension, TSoundDataSourceBuilder* builder);

// The name itself when the file exists, else the first name + "." + extension that exists, else
// empty.
TString ResolveSoundFile(const TString& name);

// A source from the builder of the name's extension (its result even when empty), else from the
// builder of the first registered extension under which name + "." + extension exists.
std::shared_ptr<TSoundDataSource> CreateSoundDataSource(const TString& name, bool streaming);

} // namespace HV50
