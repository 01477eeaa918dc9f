#include "game/adventure/PhotoshopLayers.h"

#include "core/base/Log.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIFile.h"

#include <Magick++.h>

#include <cstring>
#include <list>
#include <mutex>

namespace HV50
{

namespace
{

constexpr char kPhotoshopFormat[] = "PSD";

void InitializeImageLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

std::vector<std::uint8_t> ReadWholeFile(const TString& path)
{
    std::vector<std::uint8_t> bytes;
    qlIEngineFactory* factory = GetEngineFactory();
    const std::shared_ptr<qlIFile> file = factory ? factory->CreateFile() : nullptr;
    if (!file || !file->Open(path, 0))
    {
        return bytes;
    }
    const int length = file->GetLength();
    bytes.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    const int read = bytes.empty() ? 0 : file->Read(bytes.data(), length);
    bytes.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    return bytes;
}

PhotoshopLayer ToLayer(Magick::Image& image)
{
    PhotoshopLayer layer;
    layer.label = TString(image.label().c_str());
    const Magick::Geometry page = image.page();
    // The library gives an offset's magnitude and keeps its sign in a flag.
    layer.x = static_cast<int>(page.xNegative() ? -page.xOff() : page.xOff());
    layer.y = static_cast<int>(page.yNegative() ? -page.yOff() : page.yOff());
    layer.pageWidth = static_cast<unsigned>(page.width());
    layer.pageHeight = static_cast<unsigned>(page.height());
    layer.columns = static_cast<unsigned>(image.columns());
    layer.rows = static_cast<unsigned>(image.rows());
    image.quiet(true);
    image.depth(8);
    image.magick("RGBA");
    Magick::Blob blob;
    image.write(&blob);
    // A short export leaves the rest of the layer transparent.
    layer.rgba.assign(static_cast<std::size_t>(layer.columns) * layer.rows * 4, 0);
    std::memcpy(layer.rgba.data(), blob.data(), std::min(blob.length(), layer.rgba.size()));
    return layer;
}

} // namespace

std::vector<PhotoshopLayer> DecodePhotoshopLayers(const std::vector<std::uint8_t>& bytes, const TString& source)
{
    std::vector<PhotoshopLayer> layers;
    if (bytes.empty())
    {
        Log(TString::Printf("Scene picture %s: cannot be read", source.c_str()));
        return layers;
    }
    InitializeImageLibrary();
    try
    {
        std::list<Magick::Image> images;
        Magick::ReadOptions options;
        options.quiet(true);
        // Only the Photoshop reader sees the bytes: a file of another kind saved under the
        // picture's name is refused instead of being handed to whichever reader claims it.
        MagickCore::CopyMagickString(options.imageInfo()->magick, kPhotoshopFormat, MaxTextExtent);
        Magick::readImages(&images, Magick::Blob(bytes.data(), bytes.size()), options);
        for (Magick::Image& image : images)
        {
            if (!image.label().empty())
            {
                layers.push_back(ToLayer(image));
            }
        }
    }
    catch (const Magick::Warning& warning)
    {
        Log(TString::Printf("Scene picture %s: %s", source.c_str(), warning.what()));
    }
    catch (const Magick::Exception& error)
    {
        Log(TString::Printf("Scene picture %s: not a layered Photoshop picture (%s)", source.c_str(), error.what()));
        layers.clear();
    }
    return layers;
}

std::vector<PhotoshopLayer> ReadPhotoshopLayers(const TString& path)
{
    return DecodePhotoshopLayers(ReadWholeFile(path), path);
}

} // namespace HV50
