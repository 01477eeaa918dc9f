#include "core/render/PngCodec.h"

#include "core/files/TAtomicFile.h"
#include "core/files/TFile.h"
#include "core/render/ImageSizeLimit.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <png.h>

namespace HV50
{

// libpng reports an error by a longjmp back to the setjmp in DecodePng or EncodePng. That is safe
// in C++ here because no frame it leaves has anything to destroy: libpng is C, the file callbacks
// raise their errors holding only plain values, and the two functions with the jump point keep
// what they allocate in a record owned by their caller, which frees it after either return.

namespace
{

constexpr int kSignatureBytes = 8;
constexpr int kChunkHeaderBytes = 8; // length, then type
constexpr int kChunkCrcBytes = 4;
constexpr uint32_t kMaxChunkLength = 0x7fffffff; // the format's own bound
// Ancillary chunks the reader keeps are small (a colour profile, a palette's transparency); no
// decompressed chunk may grow past this.
constexpr png_alloc_size_t kMaxAncillaryChunkBytes = png_alloc_size_t(8) << 20;
// Far above any texture a device takes; the total is capped by ImageByteCount.
constexpr uint32_t kMaxSide = 65536;
// Chunks that never change the pixels, so the reader skips them instead of keeping them: text,
// compressed or not, can expand into megabytes each, as many times as it is repeated.
constexpr png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt\0sPLT\0eXIf";

[[noreturn]] void JumpBack(png_structp png, png_const_charp /*message*/)
{
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

void ReadFromFile(png_structp png, png_bytep data, size_t length)
{
    if (static_cast<TFile*>(png_get_io_ptr(png))->Read(data, length) != length)
        png_error(png, "Read Error");
}

void WriteToFile(png_structp png, png_bytep data, size_t length)
{
    if (!static_cast<TAtomicFile*>(png_get_io_ptr(png))->Write(data, length))
        png_error(png, "Write Error");
}

void FlushNothing(png_structp /*png*/) {}

struct TPngRead
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytepp rows = nullptr;
    uint8_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasAlpha = false;
};

struct TPngWrite
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytepp rows = nullptr;
};

uint32_t ReadBigEndian32(const png_byte* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// Walks the chunks after the signature up to the end chunk, and answers whether each one's
// declared length fits in what is left of the file: the library sizes its chunk buffers by that
// length before reading, so a crafted 60-byte file could make it allocate gigabytes. Leaves the
// file after the signature; a file that ends early is left for the library to refuse.
bool ChunksFitFile(TFile& file)
{
    const int64_t fileLength = file.GetLength();
    int64_t position = kSignatureBytes;
    png_byte header[kChunkHeaderBytes];
    bool fits = true;
    while (fits && file.Read(header, kChunkHeaderBytes) == kChunkHeaderBytes)
    {
        const uint32_t length = ReadBigEndian32(header);
        const int64_t left = fileLength - position - kChunkHeaderBytes - kChunkCrcBytes;
        fits = length <= kMaxChunkLength && length <= left;
        if (std::memcmp(header + 4, "IEND", 4) == 0)
            break;
        position += kChunkHeaderBytes + length + kChunkCrcBytes;
        file.Seek(static_cast<int32_t>(position), TSeekOrigin::Start);
    }
    file.Seek(kSignatureBytes, TSeekOrigin::Start);
    return fits;
}

// Bounds what the library may allocate for chunks beside the picture data.
void LimitChunkMemory(png_structp png)
{
    png_set_chunk_malloc_max(png, kMaxAncillaryChunkBytes);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, sizeof kSkippedChunks / 5);
}

// Reads the picture after its signature into read.pixels as BGRA; false on any library error.
bool DecodePng(TPngRead& read, TFile* file)
{
    if (setjmp(png_jmpbuf(read.png)))
        return false;

    png_structp png = read.png;
    png_infop info = read.info;
    LimitChunkMemory(png);
    png_set_read_fn(png, file, ReadFromFile);
    png_set_sig_bytes(png, kSignatureBytes);
    png_read_info(png, info);

    const uint32_t width = png_get_image_width(png, info);
    const uint32_t height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    const size_t byteCount = ImageByteCount(width, height);
    if (byteCount == 0)
        return false;

    png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(png);
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.2, fileGamma);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // A palette picture has alpha when its transparency chunk gave it some.
    const int alphaSource = colourType == PNG_COLOR_TYPE_PALETTE ? png_get_color_type(png, info) : colourType;
    const size_t rowBytes = size_t(width) * 4;
    if (png_get_rowbytes(png, info) != rowBytes)
        return false;

    read.pixels = static_cast<uint8_t*>(std::calloc(byteCount, 1));
    read.rows = static_cast<png_bytepp>(std::malloc(height * sizeof(png_bytep)));
    if (read.pixels == nullptr || read.rows == nullptr)
        png_error(png, "Visual PNG: out of memory");
    for (uint32_t row = 0; row < height; ++row)
        read.rows[row] = read.pixels + rowBytes * row;
    png_read_image(png, read.rows);

    read.width = width;
    read.height = height;
    read.hasAlpha = (alphaSource & PNG_COLOR_MASK_ALPHA) != 0;
    return true;
}

// Writes the picture as 8-bit RGBA; false on any library error.
bool EncodePng(TPngWrite& write, TAtomicFile* file, const uint8_t* pixels, uint32_t width, uint32_t height,
               uint32_t pitch)
{
    if (setjmp(png_jmpbuf(write.png)))
        return false;

    png_structp png = write.png;
    png_set_write_fn(png, file, WriteToFile, FlushNothing);
    png_set_IHDR(png, write.info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, write.info);
    png_set_bgr(png);

    write.rows = static_cast<png_bytepp>(std::malloc(height * sizeof(png_bytep)));
    if (write.rows == nullptr)
        png_error(png, "Visualpng: Out of memory");
    for (uint32_t row = 0; row < height; ++row)
        write.rows[row] = const_cast<png_bytep>(pixels + size_t(pitch) * row); // read only
    png_write_image(png, write.rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool LoadPng(const TString& fileName, uint8_t*& pixels, uint32_t& width, uint32_t& height, bool& hasAlpha)
{
    TFile* file = OpenFile(fileName, TFileMode::Read);
    if (file == nullptr)
        return false;

    png_byte signature[kSignatureBytes];
    TPngRead read;
    if (file->Read(signature, kSignatureBytes) == kSignatureBytes &&
        png_sig_cmp(signature, 0, kSignatureBytes) == 0 && ChunksFitFile(*file))
    {
        read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpBack, IgnoreWarning);
        if (read.png != nullptr)
            read.info = png_create_info_struct(read.png);
    }

    const bool decoded = read.info != nullptr && DecodePng(read, file);
    std::free(read.rows);
    png_destroy_read_struct(&read.png, &read.info, nullptr); // accepts null structures
    FileClose(file);
    if (!decoded)
    {
        std::free(read.pixels);
        return false;
    }
    pixels = read.pixels;
    width = read.width;
    height = read.height;
    hasAlpha = read.hasAlpha;
    return true;
}

void FreePngPixels(uint8_t* pixels)
{
    std::free(pixels);
}

bool SavePng(const TString& fileName, const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch)
{
    if (pixels == nullptr || pitch < uint64_t(width) * 4)
        return false;
    // The picture replaces the old file only once it is whole on the disk.
    TAtomicFile file;
    if (!file.Open(fileName))
        return false;

    TPngWrite write;
    write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpBack, IgnoreWarning);
    if (write.png != nullptr)
        write.info = png_create_info_struct(write.png);

    const bool encoded = write.info != nullptr && EncodePng(write, &file, pixels, width, height, pitch);
    std::free(write.rows);
    png_destroy_write_struct(&write.png, &write.info);
    return encoded && file.Commit();
}

} // namespace HV50
