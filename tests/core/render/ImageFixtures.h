#pragma once

#include "tests/core/files/TemporaryFolder.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// Test pictures made with the libraries' own encoders, and the codecs' results as plain values.

// Pictures are described with designated initializers; GCC 12 warns about each member they leave
// to its default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace HV50
{

// A temporary folder whose files are named by engine paths ("::" and the system path).
class TPictureFolder
{
public:
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        return "::" + m_folder.Write(name, bytes);
    }
    std::string Path(const std::string& name) const { return "::" + (m_folder / name); }
    std::string Read(const std::string& name) const;

private:
    TemporaryFolder m_folder;
};

// A PNG exactly as described: rows holds the raw rows at the file's bit depth (16-bit samples
// big-endian), without filter bytes.
struct TPngPicture
{
    uint32_t width = 0;
    uint32_t height = 0;
    int colourType = 0; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    std::vector<uint8_t> rows;
    std::vector<uint8_t> palette;                   // red, green, blue per entry
    std::vector<uint8_t> paletteAlpha;              // the transparency chunk of a palette picture
    std::optional<uint16_t> greyKey;                // the transparency chunk of a grey picture
    std::optional<std::vector<uint16_t>> colourKey; // ... of an RGB picture: red, green, blue
    std::optional<double> gamma;
    bool interlaced = false;
    std::vector<std::string> compressedTexts; // each a zTXt chunk
};
std::string EncodePng(const TPngPicture& picture);

// A JPEG of 1 (grey) or 3 (RGB) components per pixel.
struct TJpegPicture
{
    uint32_t width = 0;
    uint32_t height = 0;
    int components = 3;
    std::vector<uint8_t> samples;
    int quality = 90;
    bool progressive = false;
};
std::string EncodeJpeg(const TJpegPicture& picture);

// The luminance quantisation table of a JPEG file, and the one libjpeg makes for a quality.
std::vector<unsigned> JpegLuminanceTable(const std::string& jpeg);
std::vector<unsigned> LibjpegLuminanceTable(int quality);

struct TJp2Component
{
    uint32_t precision = 8;
    bool isSigned = false;
    uint32_t separation = 1; // horizontal and vertical subsampling
    bool alpha = false;
    std::vector<int32_t> samples; // rows of ceil(width / separation) samples
};

// How the encoder codes a picture; the defaults give one tile, one resolution and one lossless
// quality layer.
struct TJp2Coding
{
    uint32_t tileSize = 0; // square tiles; 0: one tile
    int resolutions = 1;
    int layers = 1; // quality layers, the last one lossless
    int codeBlockSize = 64;
    int order = 0;       // an OPJ_PROG_ORDER
    float lossyRate = 0; // the irreversible transform at this compression ratio; 0: lossless
};

// A JP2 file, or with codestream set a raw codestream. colourSpace is an OPJ_CLRSPC_*.
struct TJp2Picture
{
    uint32_t width = 0;
    uint32_t height = 0;
    int colourSpace = 1;
    bool codestream = false;
    std::vector<TJp2Component> components;
    TJp2Coding coding;
};
std::string EncodeJp2(const TJp2Picture& picture);

// What a codec call gave: the BGRA bytes (copied, the codec's buffer freed) and the picture's
// facts; the outputs are preset to markers, so a failing call is seen to leave them alone.
struct TDecodedImage
{
    bool loaded = false;
    std::vector<uint8_t> pixels;
    uint32_t width = 0xdead;
    uint32_t height = 0xdead;
    bool hasAlpha = true;
    bool pixelsUntouched = true;
};
TDecodedImage LoadPngImage(const std::string& fileName);
TDecodedImage LoadJpegImage(const std::string& fileName);
TDecodedImage LoadJp2Image(const std::string& fileName);

// Contents a codec must refuse, named for the failure report.
struct TBrokenFile
{
    const char* name;
    std::string bytes;
};
using TImageLoad = TDecodedImage (*)(const std::string& fileName);

// A missing file, and each broken one written as "broken.<extension>", fail to load and leave
// the outputs alone.
void ExpectBrokenFilesRefused(TImageLoad load, const std::string& extension,
                              std::initializer_list<TBrokenFile> files);

// Hostile files, each written as "hostile.<extension>", are refused within a second (loosely: the
// build may carry sanitizers) without any allocation above 16 MiB, where the build can watch
// allocations.
void ExpectHostileFilesRefusedQuickly(TImageLoad load, const std::string& extension,
                                      std::initializer_list<TBrokenFile> files);

// The bytes of an input kept in tests/core/render/findings: each once made a reader misbehave.
std::string FindingBytes(const std::string& name);

// A 3000 × 2000 picture loads whole; an 8200 × 8200 one, past 256 MiB of pixels, is refused.
// encode makes the file of a grey picture of the given size, written under fileName.
void ExpectPicturesAboveTheSizeCapRefused(
    TImageLoad load, const std::string& fileName,
    const std::function<std::string(uint32_t width, uint32_t height)>& encode);

// Packs BGRA quadruples into bytes.
std::vector<uint8_t> Bgra(std::initializer_list<std::initializer_list<int>> pixels);

} // namespace HV50
