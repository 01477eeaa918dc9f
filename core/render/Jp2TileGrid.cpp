#include "core/render/Jp2TileGrid.h"

namespace HV50
{

namespace
{

constexpr int kBoxHeaderBytes = 8;            // length, then type
constexpr int kMaxBoxesBeforeCodestream = 64; // a JP2 file has a handful before its codestream
constexpr int kSizeMarkerBytes = 42;          // start of codestream, then the size marker up to Csiz

constexpr uint32_t kCodestreamBoxType = 0x6a703263; // "jp2c"
constexpr uint32_t kCodestreamStart = 0xff4fff51;   // start of codestream, then the size marker

uint32_t BigEndian(const uint8_t* bytes, int count)
{
    uint32_t value = 0;
    for (int index = 0; index < count; ++index)
        value = value << 8 | bytes[index];
    return value;
}

// The offset of the content of the JP2 file's codestream box, walking the top-level boxes.
std::optional<int64_t> FindCodestreamBox(TFile& file)
{
    const int64_t fileLength = file.GetLength();
    int64_t position = 0;
    for (int box = 0; box < kMaxBoxesBeforeCodestream; ++box)
    {
        uint8_t header[kBoxHeaderBytes + 8];
        file.Seek(static_cast<int32_t>(position), TSeekOrigin::Start);
        if (file.Read(header, kBoxHeaderBytes) != kBoxHeaderBytes)
            return std::nullopt;
        int64_t headerBytes = kBoxHeaderBytes;
        uint64_t length = BigEndian(header, 4);
        if (length == 1) // the length follows as 64 bits
        {
            if (file.Read(header + kBoxHeaderBytes, 8) != 8)
                return std::nullopt;
            length = uint64_t(BigEndian(header + 8, 4)) << 32 | BigEndian(header + 12, 4);
            headerBytes += 8;
        }
        if (BigEndian(header + 4, 4) == kCodestreamBoxType)
            return position + headerBytes;
        if (length < uint64_t(headerBytes) || length > uint64_t(fileLength - position))
            return std::nullopt; // includes 0, "to the end of the file", for a box before the codestream
        position += static_cast<int64_t>(length);
    }
    return std::nullopt;
}

uint64_t TileCount(uint32_t imageEnd, uint32_t tileOrigin, uint32_t tileSize)
{
    return (uint64_t(imageEnd) - tileOrigin + tileSize - 1) / tileSize;
}

} // namespace

std::optional<TJp2TileGrid> ReadJp2TileGrid(TFile& file, bool isJp2)
{
    const std::optional<int64_t> start = isJp2 ? FindCodestreamBox(file) : int64_t(0);
    uint8_t marker[kSizeMarkerBytes];
    bool read = false;
    if (start)
    {
        file.Seek(static_cast<int32_t>(*start), TSeekOrigin::Start);
        read = file.Read(marker, kSizeMarkerBytes) == kSizeMarkerBytes;
    }
    file.Seek(0, TSeekOrigin::Start);
    if (!read || BigEndian(marker, 4) != kCodestreamStart)
        return std::nullopt;

    const uint32_t imageRight = BigEndian(marker + 8, 4);
    const uint32_t imageBottom = BigEndian(marker + 12, 4);
    const uint32_t tileWidth = BigEndian(marker + 24, 4);
    const uint32_t tileHeight = BigEndian(marker + 28, 4);
    const uint32_t tileLeft = BigEndian(marker + 32, 4);
    const uint32_t tileTop = BigEndian(marker + 36, 4);
    if (tileWidth == 0 || tileHeight == 0 || tileLeft >= imageRight || tileTop >= imageBottom)
        return std::nullopt;
    return TJp2TileGrid{TileCount(imageRight, tileLeft, tileWidth) *
                            TileCount(imageBottom, tileTop, tileHeight),
                        BigEndian(marker + 40, 2)};
}

} // namespace HV50
