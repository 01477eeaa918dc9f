#include "core/render/JpegCodec.h"

#include "core/base/Log.h"
#include "core/files/TAtomicFile.h"
#include "core/files/TFile.h"
#include "core/render/ImageSizeLimit.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <jerror.h>
#include <jpeglib.h>

namespace HV50
{

// libjpeg's error_exit must not return, and its standard one ends the process. Ours logs the
// message and longjmps back to the setjmp in DecodeJpeg or EncodeJpeg. That is safe in C++ here
// because no frame it leaves has anything to destroy: libjpeg is C, the file callbacks raise
// their errors holding only plain values, the logged text is gone before the jump, and the two
// functions with the jump point keep what they allocate in a record owned by their caller, which
// frees it after either return.

namespace
{

constexpr long kDecoderMemoryLimit = 16 * 1024 * 1024;
constexpr size_t kFileBufferBytes = 4096;
constexpr JDIMENSION kRowsPerRead = 16;

struct TJpegErrorManager
{
    jpeg_error_mgr base; // first, so the library's pointer to it leads back here
    std::jmp_buf jump;
};

void LogMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    Log(text);
}

[[noreturn]] void JumpBack(j_common_ptr info)
{
    info->err->output_message(info);
    std::longjmp(reinterpret_cast<TJpegErrorManager*>(info->err)->jump, 1);
}

void UseEngineErrors(TJpegErrorManager& error)
{
    jpeg_std_error(&error.base);
    error.base.error_exit = JumpBack;
    error.base.output_message = LogMessage;
}

struct TJpegSource
{
    jpeg_source_mgr base; // first, so the library's pointer to it leads back here
    TFile* file;
    JOCTET buffer[kFileBufferBytes];
};

void InitSource(j_decompress_ptr /*info*/) {}

// A file that ends before the picture does is an error, not a picture with a grey bottom.
boolean FillInputBuffer(j_decompress_ptr info)
{
    TJpegSource* source = reinterpret_cast<TJpegSource*>(info->src);
    const size_t count = source->file->Read(source->buffer, kFileBufferBytes);
    if (count == 0)
        ERREXIT(info, JERR_INPUT_EOF);
    source->base.next_input_byte = source->buffer;
    source->base.bytes_in_buffer = count;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    size_t remaining = static_cast<size_t>(count);
    while (remaining > source->bytes_in_buffer)
    {
        remaining -= source->bytes_in_buffer;
        FillInputBuffer(info);
    }
    source->next_input_byte += remaining;
    source->bytes_in_buffer -= remaining;
}

void TermSource(j_decompress_ptr /*info*/) {}

struct TJpegDestination
{
    jpeg_destination_mgr base; // first, so the library's pointer to it leads back here
    TAtomicFile* file;
    JOCTET buffer[kFileBufferBytes];
};

void InitDestination(j_compress_ptr info)
{
    TJpegDestination* destination = reinterpret_cast<TJpegDestination*>(info->dest);
    destination->base.next_output_byte = destination->buffer;
    destination->base.free_in_buffer = kFileBufferBytes;
}

boolean EmptyOutputBuffer(j_compress_ptr info)
{
    TJpegDestination* destination = reinterpret_cast<TJpegDestination*>(info->dest);
    if (!destination->file->Write(destination->buffer, kFileBufferBytes))
        ERREXIT(info, JERR_FILE_WRITE);
    InitDestination(info);
    return TRUE;
}

void TermDestination(j_compress_ptr info)
{
    TJpegDestination* destination = reinterpret_cast<TJpegDestination*>(info->dest);
    const size_t count = kFileBufferBytes - destination->base.free_in_buffer;
    if (!destination->file->Write(destination->buffer, count))
        ERREXIT(info, JERR_FILE_WRITE);
}

struct TJpegRead
{
    jpeg_decompress_struct info;
    TJpegErrorManager error;
    TJpegSource source;
    uint8_t* pixels;
};

struct TJpegWrite
{
    jpeg_compress_struct info;
    TJpegErrorManager error;
    TJpegDestination destination;
};

// Decodes the file into read.pixels as BGRA; false on any library error. The caller destroys
// the decompressor and frees the pixels.
bool DecodeJpeg(TJpegRead& read, TFile* file)
{
    jpeg_decompress_struct& info = read.info;
    if (setjmp(read.error.jump))
        return false;

    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kDecoderMemoryLimit;
    read.source.file = file;
    read.source.base.init_source = InitSource;
    read.source.base.fill_input_buffer = FillInputBuffer;
    read.source.base.skip_input_data = SkipInputData;
    read.source.base.resync_to_restart = jpeg_resync_to_restart;
    read.source.base.term_source = TermSource;
    info.src = &read.source.base;
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (ImageByteCount(info.image_width, info.image_height) == 0)
        return false;

    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    const size_t byteCount = ImageByteCount(info.output_width, info.output_height);
    if (byteCount == 0 || info.output_components != 4)
        return false;
    read.pixels = static_cast<uint8_t*>(std::malloc(byteCount));
    if (read.pixels == nullptr)
        return false;
    // Several rows per call: the library then hands over every row its upsampler produces at once.
    const size_t rowBytes = size_t(info.output_width) * 4;
    JSAMPROW rows[kRowsPerRead];
    while (info.output_scanline < info.output_height)
    {
        const JDIMENSION wanted =
            std::min<JDIMENSION>(kRowsPerRead, info.output_height - info.output_scanline);
        for (JDIMENSION index = 0; index < wanted; ++index)
            rows[index] = read.pixels + rowBytes * (info.output_scanline + index);
        if (jpeg_read_scanlines(&info, rows, wanted) == 0)
            return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

// Encodes the picture from BGRX rows; false on any library error. The caller destroys the
// compressor.
bool EncodeJpeg(TJpegWrite& write, TAtomicFile* file, int quality, const uint8_t* pixels, uint32_t width,
                uint32_t height, uint32_t pitch)
{
    jpeg_compress_struct& info = write.info;
    if (setjmp(write.error.jump))
        return false;

    jpeg_create_compress(&info);
    write.destination.file = file;
    write.destination.base.init_destination = InitDestination;
    write.destination.base.empty_output_buffer = EmptyOutputBuffer;
    write.destination.base.term_destination = TermDestination;
    info.dest = &write.destination.base;
    info.image_width = width;
    info.image_height = height;
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + size_t(pitch) * info.next_scanline); // read only
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

bool LoadJpeg(const TString& fileName, uint8_t*& pixels, uint32_t& width, uint32_t& height)
{
    TFile* file = OpenFile(fileName, TFileMode::Read);
    if (file == nullptr)
        return false;

    TJpegRead read{}; // a zeroed decompressor is safe to destroy whenever its creation stopped
    read.info.err = &read.error.base;
    UseEngineErrors(read.error);
    const bool decoded = DecodeJpeg(read, file);
    if (decoded)
    {
        width = read.info.output_width;
        height = read.info.output_height;
    }
    jpeg_destroy_decompress(&read.info);
    FileClose(file);
    if (!decoded)
    {
        std::free(read.pixels);
        return false;
    }
    pixels = read.pixels;
    return true;
}

void FreeJpegPixels(uint8_t* pixels)
{
    std::free(pixels);
}

bool SaveJpeg(const TString& fileName, float quality, uint32_t width, uint32_t height, uint32_t pitch,
              const uint8_t* pixels)
{
    if (pixels == nullptr || pitch < uint64_t(width) * 4)
        return false;
    // The picture replaces the old file only once it is whole on the disk.
    TAtomicFile file;
    if (!file.Open(fileName))
        return false;

    // Written so that a quality outside 0 to 1 (or not a number) cannot overflow the conversion;
    // the library raises 0 to its lowest quality, 1.
    const int libraryQuality =
        quality > 0.0f ? static_cast<int>((quality < 1.0f ? quality : 1.0f) * 100.0f) : 0;
    TJpegWrite write{};
    write.info.err = &write.error.base;
    UseEngineErrors(write.error);
    const bool encoded = EncodeJpeg(write, &file, libraryQuality, pixels, width, height, pitch);
    jpeg_destroy_compress(&write.info);
    return encoded && file.Commit();
}

} // namespace HV50
