#pragma once

#include "core/files/TByteCursor.h"
#include "core/files/TFileData.h"
#include "core/files/TFileLocation.h"

#include <memory>

namespace HV50
{

class TFileMapData;

// One entry of a mounted archive, read straight out of the archive's mapped view. The entry
// shares the mapping, so it stays readable even when its archive is mounted anew meanwhile.
class TFlatFileMap : public TFileData
{
public:
    // Opens an archive-entry location for reading. Fails for every mode above TFileMode::Read,
    // for an unknown archive number, and (logged) for an archive without a mapping or an entry
    // that does not lie inside it.
    bool Open(const TFileLocation& location, int mode);

    void Close() override;
    // Steps back one byte; end of file is cleared.
    void Unget() override { Seek(-1, TSeekOrigin::Current); }
    // Clamps the position to [0, size]; a position inside the entry clears end of file.
    void Seek(int32_t offset, int origin) override { m_cursor.Seek(m_size, offset, origin); }
    int32_t GetLength() const override { return m_size; }
    int32_t Tell() const override { return m_cursor.GetPosition(); }
    // Reading past the entry returns the rest and sets end of file.
    size_t Read(void* buffer, size_t count) override { return m_cursor.Read(m_data, m_size, buffer, count); }
    size_t Write(const void* buffer, size_t count) override { return 0; }
    bool IsEof() const override { return m_cursor.IsEof(); }

private:
    std::shared_ptr<const TFileMapData> m_mapping; // keeps the view alive while the entry is open
    const unsigned char* m_data = nullptr;
    int32_t m_size = 0;
    TByteCursor m_cursor;
};

} // namespace HV50
