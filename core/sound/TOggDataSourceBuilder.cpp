/*
 * Opens an Ogg Vorbis file and chooses between handing out the decoder itself and decoding
 * everything at once, after which the decoder is dropped.
 */
#include "core/sound/TOggDataSourceBuilder.h"

#include "core/base/Settings.h"
#include "core/sound/TMemDataSource.h"
#include "core/sound/TOggDataSource.h"

namespace HV50
{

namespace
{
constexpr double kDecodeAtLoadSeconds = 2.0;
}

std::shared_ptr<TSoundDataSource> TOggDataSourceBuilder::Create(const TString& name, bool streaming)
{
    auto ogg = std::make_shared<TOggDataSource>();
    if (!ogg->Open(name, streaming))
    {
        return nullptr;
    }
    if (!streaming && (ogg->GetDuration() < kDecodeAtLoadSeconds || GetSettingBool("keepogguncompressed")))
    {
        return TMemDataSource::Decode(*ogg, ogg->GetEncodedSize());
    }
    return ogg;
}

void TOggDataSourceBuilder::RegisterOgg()
{
    // Static, because the registry keeps a plain pointer that must stay valid.
    static TOggDataSourceBuilder builder;
    RegisterSoundDataSourceBuilder("ogg", &builder);
}

} // namespace HV50
