#pragma once

#include "core/sound/TSoundDataSourceBuilder.h"

namespace HV50
{

// Builds sources for Ogg Vorbis files (extension "ogg").
class TOggDataSourceBuilder : public TSoundDataSourceBuilder
{
public:
    // Streaming: a TOggDataSource over the file. Otherwise the compressed file is held in
    // memory, and a sound shorter than 2 seconds (any sound with the setting
    // "keepogguncompressed") is decoded at once into a TMemDataSource, or refused when the length
    // it claims is more than its file can hold.
    std::shared_ptr<TSoundDataSource> Create(const TString& name, bool streaming) override;

    // Registers the one Ogg builder under "ogg".
    static void RegisterOgg();
};

} // namespace HV50
