/*
 * Feeds Ogg Vorbis data to the vorbisfile library and returns decoded PCM by byte position. Open
 * picks one of two callback sets: one passes the library's reads and seeks on to an engine file,
 * the other serves them from a memory record filled by ReadWholeFile. After a successful open the
 * decoder owns that source, and Close releases it through ov_clear. Read keeps m_position in step
 * with the decoder, so consecutive reads run on without a seek.
 */
#include "core/sound/TOggDataSource.h"

#include "core/base/Log.h"
#include "core/files/TFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>
#include <vorbis/vorbisfile.h>

namespace HV50
{

namespace
{

// --- Decoding from an engine file ----------------------------------------------------------

size_t FileReadItems(void* buffer, size_t itemSize, size_t itemCount, void* source)
{
    // A size of 0 would make the remainder and the division below divide by zero.
    if (itemSize == 0)
    {
        return 0;
    }
    auto* file = static_cast<TFile*>(source);
    const size_t bytes = FileRead(file, buffer, itemSize * itemCount);
    // Leave a partly read item for the next call.
    if (const size_t partial = bytes % itemSize)
    {
        // With items of 4 bytes and 10 bytes read, the file goes back 2 bytes and 2 items are
        // reported.
        FileSeek(file, -static_cast<int32_t>(partial), TSeekOrigin::Current);
    }
    return bytes / itemSize;
}

int FileSeekTo(void* source, ogg_int64_t offset, int whence)
{
    // Indexed by whence, which relies on SEEK_SET, SEEK_CUR and SEEK_END being 0, 1 and 2; the
    // test below keeps other values away from the array.
    static constexpr int kOrigins[] = {TSeekOrigin::Start, TSeekOrigin::Current, TSeekOrigin::End};
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
    {
        return -1;
    }
    FileSeek(static_cast<TFile*>(source), static_cast<int32_t>(offset), kOrigins[whence]);
    return 0;
}

int FileCloseSource(void* source)
{
    FileClose(static_cast<TFile*>(source));
    return 0;
}

long FileTellSource(void* source)
{
    return FileTell(static_cast<TFile*>(source));
}

// The order is fixed by ov_callbacks: read, seek, close, tell.
constexpr ov_callbacks kFileCallbacks = {FileReadItems, FileSeekTo, FileCloseSource, FileTellSource};

// --- Decoding from a file held in memory ---------------------------------------------------

struct TMemoryFileRecord
{
    std::vector<unsigned char> data;
    size_t readPosition = 0;
};

size_t MemoryReadItems(void* buffer, size_t itemSize, size_t itemCount, void* source)
{
    if (itemSize == 0)
    {
        return 0;
    }
    auto* record = static_cast<TMemoryFileRecord*>(source);
    // Whole items only: with 10 bytes left and items of 4 bytes, at most 2 items are copied. The
    // subtraction cannot wrap, because reading and MemorySeekTo both keep readPosition within the
    // data.
    const size_t items = std::min(itemCount, (record->data.size() - record->readPosition) / itemSize);
    if (items == 0)
    {
        return 0;
    }
    std::memcpy(buffer, record->data.data() + record->readPosition, items * itemSize);
    record->readPosition += items * itemSize;
    return items;
}

int MemorySeekTo(void* source, ogg_int64_t offset, int whence)
{
    auto* record = static_cast<TMemoryFileRecord*>(source);
    const auto size = static_cast<ogg_int64_t>(record->data.size());
    ogg_int64_t target = 0;
    switch (whence)
    {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = static_cast<ogg_int64_t>(record->readPosition) + offset;
        break;
    case SEEK_END:
        target = size + offset;
        break;
    default:
        return -1;
    }
    // A target outside the data is moved to the nearest end and still counts as success.
    record->readPosition = static_cast<size_t>(std::clamp<ogg_int64_t>(target, 0, size));
    return 0;
}

int MemoryCloseSource(void* source)
{
    delete static_cast<TMemoryFileRecord*>(source);
    return 0;
}

long MemoryTellSource(void* source)
{
    return static_cast<long>(static_cast<TMemoryFileRecord*>(source)->readPosition);
}

constexpr ov_callbacks kMemoryCallbacks = {MemoryReadItems, MemorySeekTo, MemoryCloseSource,
                                           MemoryTellSource};

// Takes over the file and closes it; the caller owns the returned record until a decoder has
// opened it.
TMemoryFileRecord* ReadWholeFile(TFile* file)
{
    FileSeek(file, 0, TSeekOrigin::End);
    const int32_t size = std::max(FileTell(file), 0);
    FileSeek(file, 0, TSeekOrigin::Start);
    auto* record = new TMemoryFileRecord;
    record->data.resize(static_cast<size_t>(size));
    // Shrinks the data to the bytes really delivered, so a short read leaves no zero-filled tail
    // for the decoder.
    record->data.resize(FileRead(file, record->data.data(), record->data.size()));
    FileClose(file);
    return record;
}

} // namespace

TOggDataSource::TOggDataSource() = default;

TOggDataSource::~TOggDataSource()
{
    Close();
}

void TOggDataSource::Close()
{
    if (m_decoder)
    {
        ov_clear(m_decoder.get()); // closes the file or frees the memory record
        m_decoder.reset();
    }
}

bool TOggDataSource::Open(const TString& name, bool streaming)
{
    Close();
    TFile* file = OpenFile(name, TFileMode::Read);
    if (file == nullptr)
    {
        file = OpenFile(name + ".ogg", TFileMode::Read);
        if (file == nullptr)
        {
            return false;
        }
    }
    // An empty file is no sound; the decoder is not asked to find out.
    m_encodedSize = static_cast<std::uint64_t>(std::max(file->GetLength(), 0));
    if (m_encodedSize == 0)
    {
        FileClose(file);
        Log(TString::Printf("OGG file %s is empty", name.c_str()));
        return false;
    }
    auto decoder = std::make_unique<OggVorbis_File>(); // value-initialised: zero-filled
    int opened = 0;
    if (streaming)
    {
        opened = ov_open_callbacks(file, decoder.get(), nullptr, 0, kFileCallbacks);
        if (opened < 0)
        {
            FileClose(file);
        }
    }
    else
    {
        TMemoryFileRecord* record = ReadWholeFile(file);
        opened = ov_open_callbacks(record, decoder.get(), nullptr, 0, kMemoryCallbacks);
        if (opened < 0)
        {
            delete record;
        }
    }
    // A failed open leaves its source to the caller.
    if (opened < 0)
    {
        Log("OGG file could not be opened");
        return false;
    }
    // Handed over only after a successful open, because Close runs ov_clear on whatever m_decoder
    // holds.
    m_decoder = std::move(decoder);
    const vorbis_info* info = ov_info(m_decoder.get(), -1);
    m_sampleRate = static_cast<int>(info->rate);
    m_channels = info->channels;
    m_duration = ov_time_total(m_decoder.get(), -1);
    const ogg_int64_t frames = ov_pcm_total(m_decoder.get(), -1);
    // Two bytes per sample: one second of 44.1 kHz stereo is 44100 * 2 * 2 = 176400 bytes. A
    // negative total, the library's error result, becomes 0.
    m_size = frames > 0 ? static_cast<std::uint64_t>(frames) * m_channels * 2 : 0;
    ov_pcm_seek(m_decoder.get(), 0);
    m_position = 0;
    return true;
}

std::uint32_t TOggDataSource::Read(void* buffer, std::uint32_t position, std::uint32_t count)
{
    if (!m_decoder)
    {
        return 0;
    }
    if (position != m_position)
    {
        // Converts bytes to sample frames: in stereo, byte 4000 is frame 1000. The position should
        // therefore be a multiple of the frame size.
        if (ov_pcm_seek(m_decoder.get(), position / (2 * m_channels)) != 0)
        {
            return 0;
        }
        m_position = position;
    }
    auto* bytes = static_cast<char*>(buffer);
    std::uint32_t done = 0;
    while (done < count)
    {
        int section = 0;
        const int wanted = static_cast<int>(std::min<std::uint32_t>(count - done, INT32_MAX));
        // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples, the format
        // TSoundDataSource promises. One call may deliver far less than wanted, hence the loop.
        const long got = ov_read(m_decoder.get(), bytes + done, wanted, 0, 2, 1, &section);
        // End of stream, or a decoding error that ends this read.
        if (got <= 0)
        {
            break;
        }
        done += static_cast<std::uint32_t>(got);
    }
    // Counts a short read too, so that a caller going on from there causes no seek.
    m_position += done;
    return done;
}

} // namespace HV50
