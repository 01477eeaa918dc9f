#pragma once

#include "core/base/TString.h"
#include "core/sound/TSoundDataSource.h"

#include <cstdint>
#include <memory>

struct OggVorbis_File;

namespace HV50
{

// An Ogg Vorbis file decoded while it plays, either streamed from its file or from the
// compressed file held in memory.
class TOggDataSource : public TSoundDataSource
{
public:
    TOggDataSource();
    ~TOggDataSource() override;
    TOggDataSource(const TOggDataSource&) = delete;
    TOggDataSource& operator=(const TOggDataSource&) = delete;

    // Opens the file under its name or, failing that, the name + ".ogg". Streaming reads the file
    // while decoding; otherwise the whole file is read into memory first. False when no file
    // opens (silently) or the file is empty or not Ogg Vorbis (logged).
    bool Open(const TString& name, bool streaming);
    // Bytes of the compressed file.
    std::uint64_t GetEncodedSize() const { return m_encodedSize; }

    // Seeks the decoder when the position is not where the last read ended.
    std::uint32_t Read(void* buffer, std::uint32_t position, std::uint32_t count) override;
    std::uint64_t GetSize() override { return m_size; }
    int GetSampleRate() override { return m_sampleRate; }
    int GetChannels() override { return m_channels; }
    double GetDuration() override { return m_duration; }

private:
    void Close();

    std::unique_ptr<OggVorbis_File> m_decoder; // set while a file is open
    int m_sampleRate = 0;
    int m_channels = 0;
    double m_duration = 0;
    std::uint64_t m_size = 0;
    std::uint64_t m_encodedSize = 0;
    std::uint32_t m_position = 0;
};

} // namespace HV50
