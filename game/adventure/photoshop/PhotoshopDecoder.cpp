/*
 * Decodes a Photoshop picture from memory with Magick++ and passes its labelled layers, one at a
 * time, to a callback as plain 8-bit RGBA. The exported function sets up the library, reads all
 * the images and hands over those with a label. Library exceptions end in the report callback,
 * since the interface is plain C.
 */
#include "game/adventure/photoshop/PhotoshopDecoder.h"

#include <Magick++.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace
{

constexpr char kPhotoshopFormat[] = "PSD";

void InitializeImageLibrary()
{
    // Decoding may be asked for many times, but the library is set up once, even with several
    // threads calling.
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

void HandOver(Magick::Image& image, void* context, HV50PhotoshopLayerSink sink)
{
    // The label string and the pixel buffer below are locals that the layer only points to, so the
    // sink has to copy whatever it wants to keep.
    const std::string label = image.label();
    const Magick::Geometry page = image.page();
    HV50PhotoshopLayer layer{};
    layer.label = label.c_str();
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
    std::vector<unsigned char> rgba(static_cast<std::size_t>(layer.columns) * layer.rows * 4, 0);
    std::memcpy(rgba.data(), blob.data(), std::min(blob.length(), rgba.size()));
    layer.rgba = rgba.data();
    sink(context, &layer);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void HV50DecodePhotoshopLayers(const unsigned char* bytes,
                                                                               std::size_t size, void* context,
                                                                               HV50PhotoshopLayerSink sink,
                                                                               HV50PhotoshopReport report)
{
    static_assert(std::is_same_v<decltype(&HV50DecodePhotoshopLayers), HV50DecodePhotoshop>);
    InitializeImageLibrary();
    try
    {
        std::list<Magick::Image> images;
        Magick::ReadOptions options;
        options.quiet(true);
        // Only the Photoshop reader sees the bytes: a file of another kind saved under the
        // picture's name is refused instead of being handed to whichever reader claims it.
        MagickCore::CopyMagickString(options.imageInfo()->magick, kPhotoshopFormat, MaxTextExtent);
        Magick::readImages(&images, Magick::Blob(bytes, size), options);
        for (Magick::Image& image : images)
        {
            if (!image.label().empty())
            {
                HandOver(image, context, sink);
            }
        }
    }
    catch (const Magick::Warning& warning)
    {
        report(context, warning.what(), 0);
    }
    catch (const Magick::Exception& error)
    {
        report(context, error.what(), 1);
    }
}
