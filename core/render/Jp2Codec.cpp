#include "core/render/Jp2Codec.h"

#include "core/files/TFile.h"
#include "core/render/ImageSizeLimit.h"
#include "core/render/Jp2TileGrid.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <openjpeg.h>
#include <optional>

namespace HV50
{

namespace
{

constexpr uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0c, 'j', 'P', ' ', ' ', 0x0d, 0x0a, 0x87, 0x0a};
constexpr uint8_t kCodestreamStart[] = {0xff, 0x4f, 0xff, 0x51}; // start of codestream, then image size

// The decoder for the file's first bytes, or OPJ_CODEC_UNKNOWN; leaves the file at its start.
OPJ_CODEC_FORMAT DetectFormat(TFile& file)
{
    uint8_t head[sizeof kJp2Signature] = {};
    const size_t count = file.Read(head, sizeof head);
    file.Seek(0, TSeekOrigin::Start);
    if (count == sizeof kJp2Signature && std::memcmp(head, kJp2Signature, sizeof kJp2Signature) == 0)
        return OPJ_CODEC_JP2;
    if (count >= sizeof kCodestreamStart && std::memcmp(head, kCodestreamStart, sizeof kCodestreamStart) == 0)
        return OPJ_CODEC_J2K;
    return OPJ_CODEC_UNKNOWN;
}

// The most tiles, and tile components, the reader lets the library set up: it allocates kilobytes
// of coding state for each while reading the header (201 bytes declaring 32,769 tiles cost 187 MB).
constexpr uint64_t kMaxTiles = 1024;
constexpr uint64_t kMaxTileComponents = 4096;

bool TileGridWithinCap(TFile& file, OPJ_CODEC_FORMAT format)
{
    const std::optional<TJp2TileGrid> grid = ReadJp2TileGrid(file, format == OPJ_CODEC_JP2);
    return grid && grid->components > 0 && grid->tiles <= kMaxTiles &&
           grid->tiles * grid->components <= kMaxTileComponents;
}

void IgnoreMessage(const char* /*message*/, void* /*data*/) {}

OPJ_SIZE_T ReadFromFile(void* buffer, OPJ_SIZE_T count, void* file)
{
    const size_t read = static_cast<TFile*>(file)->Read(buffer, count);
    return read == 0 ? static_cast<OPJ_SIZE_T>(-1) : read;
}

// Moves count bytes (-1 when that leaves the file); never answers 0, on which the library spins.
OPJ_OFF_T SkipInFile(OPJ_OFF_T count, void* data)
{
    TFile* file = static_cast<TFile*>(data);
    const OPJ_OFF_T position = file->Tell();
    if (count > OPJ_OFF_T(file->GetLength()) - position || count < -position)
        return -1;
    file->Seek(static_cast<int32_t>(position + count), TSeekOrigin::Start);
    return count;
}

OPJ_BOOL SeekInFile(OPJ_OFF_T offset, void* data)
{
    TFile* file = static_cast<TFile*>(data);
    if (offset < 0 || offset > file->GetLength())
        return OPJ_FALSE;
    file->Seek(static_cast<int32_t>(offset), TSeekOrigin::Start);
    return OPJ_TRUE;
}

opj_stream_t* CreateFileStream(TFile* file)
{
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    if (stream == nullptr)
        return nullptr;
    opj_stream_set_user_data(stream, file, nullptr); // the caller closes the file
    opj_stream_set_user_data_length(stream, static_cast<OPJ_UINT64>(file->GetLength()));
    opj_stream_set_read_function(stream, ReadFromFile);
    opj_stream_set_skip_function(stream, SkipInFile);
    opj_stream_set_seek_function(stream, SeekInFile);
    return stream;
}

// A silent decoder that refuses codestreams cut short.
opj_codec_t* CreateDecoder(OPJ_CODEC_FORMAT format)
{
    opj_codec_t* codec = opj_create_decompress(format);
    if (codec == nullptr)
        return nullptr;
    opj_set_info_handler(codec, IgnoreMessage, nullptr);
    opj_set_warning_handler(codec, IgnoreMessage, nullptr);
    opj_set_error_handler(codec, IgnoreMessage, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec, &parameters) || !opj_decoder_set_strict_mode(codec, OPJ_TRUE))
    {
        opj_destroy_codec(codec);
        return nullptr;
    }
    return codec;
}

uint32_t Extent(OPJ_UINT32 start, OPJ_UINT32 end)
{
    return end > start ? end - start : 0;
}

// Checked before decoding: the picture, and the decoder's own 32-bit sample per component sample.
bool FitsSizeLimit(const opj_image_t& image)
{
    if (ImageByteCount(Extent(image.x0, image.x1), Extent(image.y0, image.y1)) == 0)
        return false;
    uint64_t samples = 0;
    for (OPJ_UINT32 index = 0; index < image.numcomps; ++index)
    {
        samples += uint64_t(image.comps[index].w) * image.comps[index].h;
        if (samples > kMaxImageBytes / 4)
            return false;
    }
    return true;
}

// The decoded picture, or null when the file is no JPEG 2000 picture, is too large or is corrupt.
opj_image_t* DecodeImage(TFile* file)
{
    const OPJ_CODEC_FORMAT format = DetectFormat(*file);
    if (format == OPJ_CODEC_UNKNOWN || !TileGridWithinCap(*file, format))
        return nullptr;
    opj_stream_t* stream = CreateFileStream(file);
    opj_codec_t* codec = CreateDecoder(format);
    opj_image_t* image = nullptr;
    const bool decoded = stream != nullptr && codec != nullptr && opj_read_header(stream, codec, &image) &&
                         FitsSizeLimit(*image) && opj_decode(codec, stream, image) &&
                         opj_end_decompress(codec, stream);
    if (codec != nullptr)
        opj_destroy_codec(codec);
    if (stream != nullptr)
        opj_stream_destroy(stream);
    if (!decoded)
    {
        opj_image_destroy(image);
        return nullptr;
    }
    return image;
}

const opj_image_comp_t* ReadableComponent(const opj_image_t& image, OPJ_UINT32 index)
{
    if (index >= image.numcomps)
        return nullptr;
    const opj_image_comp_t& component = image.comps[index];
    const bool readable = component.data != nullptr && component.w > 0 && component.h > 0 &&
                          component.dx > 0 && component.dy > 0;
    return readable ? &component : nullptr;
}

// How one component's samples become bytes: signed ones are moved up by half their range, then
// higher precisions keep their top 8 bits and lower ones are shifted up.
class TSampleToByte
{
public:
    explicit TSampleToByte(const opj_image_comp_t& component)
    {
        const uint32_t precision = std::clamp<uint32_t>(component.prec, 1, 38);
        m_offset = component.sgnd ? int64_t(1) << (precision - 1) : 0;
        m_rightShift = precision > 8 ? precision - 8 : 0;
        m_leftShift = precision < 8 ? 8 - precision : 0;
    }

    uint8_t operator()(OPJ_INT32 sample) const
    {
        return static_cast<uint8_t>(static_cast<uint64_t>(sample + m_offset) >> m_rightShift << m_leftShift);
    }

private:
    int64_t m_offset;
    uint32_t m_rightShift;
    uint32_t m_leftShift;
};

// The component's sample index covering a picture coordinate on one axis.
uint32_t SampleIndex(uint64_t gridPosition, uint32_t separation, uint32_t componentOrigin,
                     uint32_t sampleCount)
{
    const int64_t index = int64_t(gridPosition / separation) - componentOrigin;
    return static_cast<uint32_t>(std::clamp<int64_t>(index, 0, sampleCount - 1));
}

// Writes the component's samples into `count` bytes from byte `channel` of every pixel. Columns
// step through the samples without a division per pixel: a picture can hold 64 million of them.
void FillChannels(uint8_t* pixels, const opj_image_t& image, uint32_t width, uint32_t height,
                  const opj_image_comp_t& component, int channel, int count)
{
    const TSampleToByte toByte(component);
    const uint32_t lastSample = component.w - 1;
    uint8_t* out = pixels + channel;
    for (uint32_t y = 0; y < height; ++y)
    {
        const uint32_t sampleRow =
            SampleIndex(uint64_t(image.y0) + y, component.dy, component.y0, component.h);
        const OPJ_INT32* row = component.data + size_t(sampleRow) * component.w;
        // The grid column over the separation, as quotient and remainder, and the sample it gives.
        int64_t quotient = image.x0 / component.dx;
        uint32_t remainder = image.x0 % component.dx;
        for (uint32_t x = 0; x < width; ++x, out += 4)
        {
            const int64_t index = std::clamp<int64_t>(quotient - component.x0, 0, lastSample);
            const uint8_t value = toByte(row[index]);
            for (int offset = 0; offset < count; ++offset)
                out[offset] = value;
            if (++remainder == component.dx)
            {
                remainder = 0;
                ++quotient;
            }
        }
    }
}

void SetChannel(uint8_t* pixels, size_t pixelCount, int channel, uint8_t value)
{
    for (size_t index = 0; index < pixelCount; ++index)
        pixels[index * 4 + channel] = value;
}

// Fills zeroed pixels from the picture's components; returns whether it had an alpha component.
bool FillPixels(uint8_t* pixels, const opj_image_t& image, uint32_t width, uint32_t height)
{
    const size_t pixelCount = size_t(width) * height;
    const bool unnamedSpace =
        image.color_space == OPJ_CLRSPC_UNSPECIFIED || image.color_space == OPJ_CLRSPC_UNKNOWN;
    const bool grey = image.color_space == OPJ_CLRSPC_GRAY || (unnamedSpace && image.numcomps < 3);
    if (grey)
    {
        if (const opj_image_comp_t* value = ReadableComponent(image, 0))
        {
            FillChannels(pixels, image, width, height, *value, 0, 3);
            SetChannel(pixels, pixelCount, 3, 255);
        }
        const opj_image_comp_t* alpha = ReadableComponent(image, 1);
        if (alpha != nullptr)
            FillChannels(pixels, image, width, height, *alpha, 3, 1);
        return alpha != nullptr;
    }

    // Bytes blue, green and red come from components 2, 1 and 0.
    for (int channel = 0; channel < 3; ++channel)
    {
        if (const opj_image_comp_t* colour = ReadableComponent(image, OPJ_UINT32(2 - channel)))
            FillChannels(pixels, image, width, height, *colour, channel, 1);
    }
    const opj_image_comp_t* alpha = ReadableComponent(image, 3);
    if (alpha != nullptr)
        FillChannels(pixels, image, width, height, *alpha, 3, 1);
    else
        SetChannel(pixels, pixelCount, 3, 255);
    return alpha != nullptr;
}

} // namespace

bool LoadJp2(const TString& fileName, uint8_t*& pixels, uint32_t& width, uint32_t& height, bool& hasAlpha)
{
    TFile* file = OpenFile(fileName, TFileMode::Read);
    if (file == nullptr)
        return false;
    opj_image_t* image = DecodeImage(file);
    FileClose(file);
    if (image == nullptr)
        return false;

    const uint32_t imageWidth = Extent(image->x0, image->x1);
    const uint32_t imageHeight = Extent(image->y0, image->y1);
    uint8_t* decoded = static_cast<uint8_t*>(std::calloc(ImageByteCount(imageWidth, imageHeight), 1));
    if (decoded != nullptr)
    {
        hasAlpha = FillPixels(decoded, *image, imageWidth, imageHeight);
        pixels = decoded;
        width = imageWidth;
        height = imageHeight;
    }
    opj_image_destroy(image);
    return decoded != nullptr;
}

void FreeJp2Pixels(uint8_t* pixels)
{
    std::free(pixels);
}

} // namespace HV50
