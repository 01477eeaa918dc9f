/*
 * Turns a layered picture into a list of PhotoshopLayer values through a decoder function that is
 * bound at run time. The picture's bytes come from the engine's files, and the decoder is looked
 * up on first use. It hands its results back through two callbacks, which share one TDecoding
 * context. Layers gather in the result list while the decoder runs, and a failure report empties
 * that list again.
 */
#include "game/adventure/PhotoshopLayers.h"

#include "core/base/Log.h"
#include "game/adventure/photoshop/PhotoshopDecoder.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIFile.h"
#include "platform/ProgramLibraries.h"

#include <utility>

namespace HV50
{

namespace
{

// The decoder module beside the program, opened at the first picture and kept for the life of
// the process; null (logged once) when it cannot be loaded.
HV50DecodePhotoshop OpenDecoder()
{
    // The returned function pointer leads into this module, so it is only good while the module
    // stays loaded. That is why Keep is called before the local handle goes away, even when the
    // symbol was not found.
    SharedLibrary module = OpenProgramModule(HV50_PHOTOSHOP_MODULE);
    if (!module.IsOpen())
    {
        const std::string& reason = module.Error();
        Log(TString::Printf(
            "Scene pictures: cannot load the Photoshop decoder %s from the program folder: %s",
            HV50_PHOTOSHOP_MODULE, reason.empty() ? "the program's own path is unknown" : reason.c_str()));
        return nullptr;
    }
    HV50DecodePhotoshop decode = nullptr;
    if (!module.Bind(kDecodePhotoshopSymbol, decode))
        Log(TString::Printf("Scene pictures: %s lacks %s", HV50_PHOTOSHOP_MODULE, kDecodePhotoshopSymbol));
    module.Keep();
    return decode;
}

HV50DecodePhotoshop Decoder()
{
    // A function-local static is initialised once, also with several threads. A null result is
    // kept as well, so a failed load is not tried again for the next picture.
    static const HV50DecodePhotoshop decode = OpenDecoder();
    return decode;
}

// The context that passes through the decoder as a void pointer. It holds references only, so it
// must not outlive the call that made it.
struct TDecoding
{
    std::vector<PhotoshopLayer>& layers;
    const TString& source;
};

void TakeLayer(void* context, const HV50PhotoshopLayer* layer)
{
    PhotoshopLayer taken;
    taken.label = TString(layer->label);
    taken.x = layer->x;
    taken.y = layer->y;
    taken.pageWidth = layer->pageWidth;
    taken.pageHeight = layer->pageHeight;
    taken.columns = layer->columns;
    taken.rows = layer->rows;
    // The pixels are copied, four bytes each: 300 columns by 200 rows take 240000 bytes. The cast
    // comes first so that the product is worked out in std::size_t.
    taken.rgba.assign(layer->rgba, layer->rgba + static_cast<std::size_t>(layer->columns) * layer->rows * 4);
    static_cast<TDecoding*>(context)->layers.push_back(std::move(taken));
}

void TakeReport(void* context, const char* message, int failed)
{
    TDecoding& decoding = *static_cast<TDecoding*>(context);
    if (!failed)
    {
        Log(TString::Printf("Scene picture %s: %s", decoding.source.c_str(), message));
        return;
    }
    Log(TString::Printf("Scene picture %s: not a layered Photoshop picture (%s)", decoding.source.c_str(), message));
    decoding.layers.clear();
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
    // A length of zero or less leaves the buffer empty and skips the read. A short read cuts the
    // buffer to the bytes that arrived, and a failed one leaves it empty, which
    // DecodePhotoshopLayers logs as unreadable.
    bytes.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    const int read = bytes.empty() ? 0 : file->Read(bytes.data(), length);
    bytes.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    return bytes;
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
    const HV50DecodePhotoshop decode = Decoder();
    if (!decode)
    {
        Log(TString::Printf("Scene picture %s: no Photoshop decoder to read it", source.c_str()));
        return layers;
    }
    TDecoding decoding{layers, source};
    // Both callbacks write to locals of this function through the context, so they must run before
    // this call returns.
    decode(bytes.data(), bytes.size(), &decoding, &TakeLayer, &TakeReport);
    return layers;
}

std::vector<PhotoshopLayer> ReadPhotoshopLayers(const TString& path)
{
    return DecodePhotoshopLayers(ReadWholeFile(path), path);
}

} // namespace HV50
