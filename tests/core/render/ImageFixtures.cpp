/*
 * Turns plain picture descriptions into PNG, JPEG and JPEG 2000 bytes in memory, runs the engine's
 * loaders on files and holds expectations shared by the codec tests. A test passes a description
 * to an encoder, writes the returned string through TPictureFolder and hands the resulting engine
 * path to a loader wrapper. The wrappers go through Decode, which turns the codec's raw outputs
 * into a TDecodedImage that owns its pixels. The expectation helpers take such a wrapper as a
 * function pointer, so one set of checks serves several formats. In the encoders the order of
 * library calls matters, since later settings build on earlier ones.
 */
#include "tests/core/render/ImageFixtures.h"

#include "core/render/Jp2Codec.h"
#include "core/render/JpegCodec.h"
#include "core/render/PngCodec.h"
#include "tests/core/render/LargestAllocation.h"

#include <chrono>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

// The encoders keep the libraries' default error handling: a fixture the library refuses ends
// the test program, which fails the test loudly.

namespace HV50
{

namespace
{

// libpng hands back the pointer given to png_set_write_fn, here the output string. Chunks arrive
// in file order, so appending is enough and no position is kept.
void AppendToString(png_structp png, png_bytep data, size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// A flush function has to be given: with a null one libpng may fall back to its own, which treats
// the output pointer as a FILE.
void FlushNothing(png_structp /*png*/) {}

// An OpenJPEG output stream into a string; the JP2 writer seeks back to fill in box lengths.
struct TMemoryOutput
{
    std::string bytes;
    // Where the next write lands. After a seek it may lie inside the bytes already held, after a
    // skip beyond their end.
    size_t position = 0;
};

OPJ_SIZE_T WriteToMemory(void* buffer, OPJ_SIZE_T count, void* data)
{
    TMemoryOutput* output = static_cast<TMemoryOutput*>(data);
    // The string grows only when the write passes its end, so filling in an earlier length keeps
    // what follows. With 100 bytes held, 4 bytes written at position 0 leave the size at 100;
    // written at 98 they make it 102.
    if (output->bytes.size() < output->position + count)
        output->bytes.resize(output->position + count);
    std::memcpy(output->bytes.data() + output->position, buffer, count);
    output->position += count;
    return count;
}

// Moves the position without storing anything; a later write past the gap makes resize fill it
// with zeros.
OPJ_OFF_T SkipInMemory(OPJ_OFF_T count, void* data)
{
    static_cast<TMemoryOutput*>(data)->position += static_cast<size_t>(count);
    return count;
}

// The offset counts from the start of the output, unlike the relative count of a skip.
OPJ_BOOL SeekInMemory(OPJ_OFF_T offset, void* data)
{
    static_cast<TMemoryOutput*>(data)->position = static_cast<size_t>(offset);
    return OPJ_TRUE;
}

// Copies the 64 values out, since the table belongs to the libjpeg object that the callers destroy
// before they return.
std::vector<unsigned> LuminanceTable(const JQUANT_TBL* table)
{
    return std::vector<unsigned>(table->quantval, table->quantval + DCTSIZE2);
}

// Runs one codec call with marker outputs and keeps what it gave.
template <class TLoad> TDecodedImage Decode(TLoad load, void (*freePixels)(uint8_t*))
{
    TDecodedImage image;
    // Gives an address that no codec can hand out as its own buffer, so an unchanged pointer
    // proves that the call did not write it.
    static uint8_t marker;
    uint8_t* pixels = &marker;
    image.loaded = load(pixels, image.width, image.height, image.hasAlpha);
    image.pixelsUntouched = pixels == &marker;
    // The marker is a single byte that was never allocated, so it must be neither copied from nor
    // freed. A load that claims success without setting the pointer therefore shows up as loaded,
    // with pixelsUntouched true and no pixels.
    if (image.loaded && !image.pixelsUntouched)
    {
        // The product is computed as size_t from its first factor; in 32 bits a 65536 × 65536
        // picture would come out as 0 bytes.
        image.pixels.assign(pixels, pixels + size_t(image.width) * image.height * 4);
        freePixels(pixels);
    }
    return image;
}

} // namespace

// Opens the plain system path, without the "::" that Path and Write put in front for the engine. A
// file that cannot be opened reads as an empty string.
std::string TPictureFolder::Read(const std::string& name) const
{
    std::ifstream file(m_folder / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string EncodePng(const TPngPicture& picture)
{
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, AppendToString, FlushNothing);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colourType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Takes whole entries only: 7 palette bytes give 2 colours, and the odd byte is left out.
    for (size_t index = 0; index + 2 < picture.palette.size(); index += 3)
        palette.push_back({picture.palette[index], picture.palette[index + 1], picture.palette[index + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_color_16 key{};
    if (picture.greyKey)
        key.gray = *picture.greyKey;
    if (picture.colourKey)
    {
        key.red = (*picture.colourKey)[0];
        key.green = (*picture.colourKey)[1];
        key.blue = (*picture.colourKey)[2];
    }
    // One call carries both forms of transparency, alpha values per palette entry and a single key
    // colour; the picture's colour type decides which of them is written. Key channels that were
    // not given stay 0.
    if (!picture.paletteAlpha.empty() || picture.greyKey || picture.colourKey)
        png_set_tRNS(png, info, picture.paletteAlpha.data(), static_cast<int>(picture.paletteAlpha.size()),
                     &key);
    if (picture.gamma)
        png_set_gAMA(png, info, *picture.gamma);
    std::vector<png_text> texts;
    // The entries only point into the picture's strings; png_set_text makes its own copies.
    for (const std::string& text : picture.compressedTexts)
    {
        png_text& chunk = texts.emplace_back();
        std::memset(&chunk, 0, sizeof chunk);
        chunk.compression = PNG_TEXT_COMPRESSION_zTXt;
        chunk.key = const_cast<char*>("Comment"); // read only
        chunk.text = const_cast<char*>(text.c_str());
        chunk.text_length = text.size();
    }
    if (!texts.empty())
        png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
    // Writes the chunks that precede the picture data, so palette, transparency, gamma and texts
    // must all be set by now.
    png_write_info(png, info);

    // Taking the row length from the data works for packed depths too: a 1-bit picture 10 pixels
    // wide and 3 high has 6 bytes, hence 2 per row. The height must not be 0, and all rows must
    // have the same length.
    const size_t rowBytes = picture.rows.size() / picture.height;
    std::vector<png_bytep> rows;
    for (uint32_t row = 0; row < picture.height; ++row)
        rows.push_back(const_cast<png_bytep>(picture.rows.data() + rowBytes * row));
    // Runs the Adam7 passes itself for an interlaced picture, so the full rows are handed over
    // once in either case.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

std::string EncodeJpeg(const TJpegPicture& picture)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // Starting from a null buffer makes libjpeg allocate and enlarge the output with malloc.
    // Pointer and size hold the finished file only after jpeg_finish_compress.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = picture.width;
    info.image_height = picture.height;
    info.input_components = picture.components;
    info.in_color_space = picture.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Reads in_color_space to choose the file's colour space, so that must be set before. It also
    // resets the quality, so quality and progression come after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, picture.quality, TRUE);
    if (picture.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    const size_t rowBytes = size_t(picture.width) * picture.components;
    // jpeg_write_scanlines advances next_scanline, which serves as the loop counter. Rows are
    // packed without padding: 3 RGB pixels take 9 bytes.
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(picture.samples.data() + rowBytes * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Destroying the compressor leaves the memory destination's buffer to the caller, who copies
    // it here and then frees it.
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

std::vector<unsigned> JpegLuminanceTable(const std::string& jpeg)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    // The header pass reads the quantisation tables that come before the first scan, so no pixels
    // need decoding. Slot 0 is the one libjpeg's default settings use for luminance.
    jpeg_read_header(&info, TRUE);
    std::vector<unsigned> table = LuminanceTable(info.quant_tbl_ptrs[0]);
    jpeg_destroy_decompress(&info);
    return table;
}

std::vector<unsigned> LibjpegLuminanceTable(int quality)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // The defaults depend on the input colour space. Size and destination can stay unset because
    // nothing is compressed; jpeg_set_quality alone fills the table.
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    std::vector<unsigned> table = LuminanceTable(info.quant_tbl_ptrs[0]);
    jpeg_destroy_compress(&info);
    return table;
}

std::string EncodeJp2(const TJp2Picture& picture)
{
    std::vector<opj_image_cmptparm_t> parameters(picture.components.size());
    for (size_t index = 0; index < parameters.size(); ++index)
    {
        const TJp2Component& component = picture.components[index];
        opj_image_cmptparm_t& parameter = parameters[index];
        std::memset(&parameter, 0, sizeof parameter);
        parameter.dx = parameter.dy = component.separation;
        // Rounds up so that a partly covered last column or row still gets a sample: width 61 at
        // separation 2 gives 62 / 2 = 31.
        parameter.w = (picture.width + component.separation - 1) / component.separation;
        parameter.h = (picture.height + component.separation - 1) / component.separation;
        parameter.prec = component.precision;
        parameter.sgnd = component.isSigned ? 1 : 0;
    }
    opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(parameters.size()), parameters.data(),
                                          static_cast<OPJ_COLOR_SPACE>(picture.colourSpace));
    // opj_image_create leaves the picture's extent on the reference grid at zero; it is set in
    // full pixels, not in subsampled ones.
    image->x1 = picture.width;
    image->y1 = picture.height;
    for (size_t index = 0; index < parameters.size(); ++index)
    {
        const TJp2Component& component = picture.components[index];
        image->comps[index].alpha = component.alpha ? 1 : 0;
        // The library sized this array as the w × h computed above, so the description must not
        // hold more samples than that.
        std::memcpy(image->comps[index].data, component.samples.data(),
                    component.samples.size() * sizeof(int32_t));
    }

    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    const TJp2Coding& coding = picture.coding;
    settings.numresolution = coding.resolutions;
    if (coding.tileSize > 0)
    {
        settings.tile_size_on = OPJ_TRUE;
        settings.cp_tdx = settings.cp_tdy = static_cast<int>(coding.tileSize);
    }
    settings.cblockw_init = settings.cblockh_init = coding.codeBlockSize;
    settings.prog_order = static_cast<OPJ_PROG_ORDER>(coding.order);
    if (coding.lossyRate > 0)
    {
        // A lossy rate wins over the layer count: one layer, coded with the irreversible
        // transform.
        settings.irreversible = 1;
        settings.tcp_numlayers = 1;
        settings.tcp_rates[0] = coding.lossyRate;
        settings.cp_disto_alloc = 1;
    }
    else if (coding.layers > 1)
    {
        // Each layer halves the compression ratio of the one before; the last is lossless (0).
        settings.tcp_numlayers = coding.layers;
        // Three layers get the ratios 8 << 1 = 16, 8 << 0 = 8 and then 0; two layers get 8 and 0.
        for (int layer = 0; layer < coding.layers - 1; ++layer)
            settings.tcp_rates[layer] = float(8 << (coding.layers - 2 - layer));
        settings.tcp_rates[coding.layers - 1] = 0;
        settings.cp_disto_alloc = 1;
    }
    opj_codec_t* codec = opj_create_compress(picture.codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    opj_setup_encoder(codec, &settings, image);

    TMemoryOutput output;
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    // No free function is given, because the output is a local variable that outlives the stream.
    opj_stream_set_user_data(stream, &output, nullptr);
    opj_stream_set_write_function(stream, WriteToMemory);
    opj_stream_set_skip_function(stream, SkipInMemory);
    opj_stream_set_seek_function(stream, SeekInMemory);
    // Each step runs only if the one before succeeded. The end step must follow the encoding, as
    // it completes the file.
    const bool encoded = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                         opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    // OpenJPEG reports failure by return value, so the program is ended here by hand, as the
    // default handlers of libpng and libjpeg do on their own.
    if (!encoded)
        std::abort();
    return output.bytes;
}

TDecodedImage LoadPngImage(const std::string& fileName)
{
    return Decode([&](uint8_t*& pixels, uint32_t& width, uint32_t& height, bool& hasAlpha)
                  { return LoadPng(fileName.c_str(), pixels, width, height, hasAlpha); },
                  FreePngPixels);
}

// LoadJpeg has no alpha output, so hasAlpha keeps its preset true and says nothing about the
// picture.
TDecodedImage LoadJpegImage(const std::string& fileName)
{
    return Decode([&](uint8_t*& pixels, uint32_t& width, uint32_t& height, bool& /*hasAlpha*/)
                  { return LoadJpeg(fileName.c_str(), pixels, width, height); },
                  FreeJpegPixels);
}

TDecodedImage LoadJp2Image(const std::string& fileName)
{
    return Decode([&](uint8_t*& pixels, uint32_t& width, uint32_t& height, bool& hasAlpha)
                  { return LoadJp2(fileName.c_str(), pixels, width, height, hasAlpha); },
                  FreeJp2Pixels);
}

void ExpectBrokenFilesRefused(TImageLoad load, const std::string& extension,
                              std::initializer_list<TBrokenFile> files)
{
    TPictureFolder folder;
    // Nothing has been written to the folder yet, so this path names no file.
    EXPECT_FALSE(load(folder.Path("missing." + extension)).loaded);
    for (const TBrokenFile& test : files)
    {
        SCOPED_TRACE(test.name);
        const TDecodedImage image = load(folder.Write("broken." + extension, test.bytes));
        EXPECT_FALSE(image.loaded);
        EXPECT_TRUE(image.pixelsUntouched);
        // The width still holds the preset of TDecodedImage, so the refused call did not store a
        // size.
        EXPECT_EQ(image.width, 0xdeadu);
    }
}

void ExpectHostileFilesRefusedQuickly(TImageLoad load, const std::string& extension,
                                      std::initializer_list<TBrokenFile> files)
{
    constexpr size_t kMaxAllocation = size_t(16) << 20;
    TPictureFolder folder;
    for (const TBrokenFile& test : files)
    {
        SCOPED_TRACE(test.name);
        // Written before the clock starts and the allocations are watched, so only the load itself
        // is measured.
        const std::string fileName = folder.Write("hostile." + extension, test.bytes);
        TDecodedImage image;
        const auto start = std::chrono::steady_clock::now();
        const std::optional<size_t> largest = LargestAllocationDuring([&] { image = load(fileName); });
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(image.loaded);
        EXPECT_TRUE(image.pixelsUntouched);
        EXPECT_LT(elapsed, std::chrono::seconds(1));
        // An empty result means that allocations could not be watched; the time limit and the
        // refusal are still checked.
        if (largest)
        {
            EXPECT_LE(*largest, kMaxAllocation);
        }
    }
}

std::string FindingBytes(const std::string& name)
{
    std::ifstream input(std::string(HV50_RENDER_FINDINGS) + "/" + name, std::ios::binary);
    // A missing finding would come back as empty bytes, which a loader refuses as well. This check
    // keeps such a test from passing without its input.
    EXPECT_TRUE(input) << name;
    return std::string(std::istreambuf_iterator<char>(input), {});
}

void ExpectPicturesAboveTheSizeCapRefused(
    TImageLoad load, const std::string& fileName,
    const std::function<std::string(uint32_t width, uint32_t height)>& encode)
{
    struct TSizeCase
    {
        uint32_t width;
        uint32_t height;
        bool loads;
    };
    // The first needs 3000 × 2000 × 4 = 24,000,000 bytes. The second needs 268,960,000, just over
    // the 268,435,456 of 256 MiB.
    const TSizeCase cases[] = {{3000, 2000, true}, {8200, 8200, false}};

    TPictureFolder folder;
    for (const TSizeCase& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.width << "x" << test.height);
        const TDecodedImage image = load(folder.Write(fileName, encode(test.width, test.height)));
        EXPECT_EQ(image.loaded, test.loads);
        if (test.loads)
        {
            EXPECT_EQ(image.pixels.size(), size_t(test.width) * test.height * 4);
        }
    }
}

// Takes int so that tables can list plain numbers; each value should lie in 0 to 255, as the cast
// keeps only the low 8 bits.
std::vector<uint8_t> Bgra(std::initializer_list<std::initializer_list<int>> pixels)
{
    std::vector<uint8_t> bytes;
    for (const auto& pixel : pixels)
        for (int value : pixel)
            bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

} // namespace HV50
