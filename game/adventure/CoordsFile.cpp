#include "game/adventure/CoordsFile.h"

#include "game/framework/qlIFile.h"

#include <sstream>

namespace HV50
{

namespace
{

// Copies bytes from position up to the end character (or the end of the bytes) and moves past it.
std::string TakeField(const std::string& bytes, std::size_t& position, char end)
{
    const std::size_t stop = std::min(bytes.find(end, position), bytes.size());
    std::string field = bytes.substr(position, stop - position);
    position = stop < bytes.size() ? stop + 1 : stop;
    return field;
}

int ToNumber(const std::string& field)
{
    std::istringstream stream(field);
    int value = 0;
    stream >> value;
    return value;
}

} // namespace

std::vector<CoordsRecord> ParseCoordsText(const std::string& bytes)
{
    std::vector<CoordsRecord> records;
    if (bytes.size() <= 2)
    {
        return records;
    }
    const std::size_t last = bytes.size() - 2;
    std::size_t position = 0;
    while (position < last)
    {
        CoordsRecord record;
        record.fileName = TString(TakeField(bytes, position, ',').c_str());
        // The blank after each comma.
        position = std::min(position + 1, bytes.size());
        record.x = ToNumber(TakeField(bytes, position, ','));
        position = std::min(position + 1, bytes.size());
        record.y = ToNumber(TakeField(bytes, position, '\n'));
        records.push_back(record);
    }
    return records;
}

std::vector<CoordsRecord> ReadCoordsFile(qlIFile& file)
{
    const int length = file.GetLength();
    std::string bytes(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    const int read = bytes.empty() ? 0 : file.Read(bytes.data(), length);
    bytes.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    return ParseCoordsText(bytes);
}

} // namespace HV50
