/*
 * Reads the layer positions of a split scene and explains what is wrong with a malformed list.
 * ReadCoordsFile loads the bytes and passes them to the checker, if a problem is wanted, and to
 * the parser. The two are independent: the parser is lenient and returns records even when the
 * checker complains, so the caller has to look at the problem text.
 */
#include "game/adventure/CoordsFile.h"

#include "game/framework/qlIFile.h"

#include <charconv>
#include <cstdlib>
#include <sstream>

namespace HV50
{

namespace
{

// Copies bytes from position up to the end character (or the end of the bytes) and moves past it.
std::string TakeField(const std::string& bytes, std::size_t& position, char end)
{
    // The position must not lie beyond the bytes, or substr throws; callers therefore clamp or
    // test it after skipping a character.
    const std::size_t stop = std::min(bytes.find(end, position), bytes.size());
    std::string field = bytes.substr(position, stop - position);
    position = stop < bytes.size() ? stop + 1 : stop;
    return field;
}

int ToNumber(const std::string& field)
{
    // Reading stops at the first character that cannot belong to the number, so "96\r" gives 96; a
    // field without a number gives 0.
    std::istringstream stream(field);
    int value = 0;
    stream >> value;
    return value;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Why the field is not a coordinate: empty when it is a whole number (blanks around it) that lies
// within reach of the picture.
std::string CheckCoordinate(const std::string& field, const char* axis)
{
    std::size_t begin = 0;
    std::size_t end = field.size();
    while (begin < end && IsBlank(field[begin]))
        ++begin;
    while (end > begin && IsBlank(field[end - 1]))
        --end;
    const std::string number = field.substr(begin, end - begin);
    long long value = 0;
    // from_chars takes no leading plus, so it is stepped over; a lone "+" stays and is refused.
    const char* first = number.c_str() + (number.size() > 1 && number[0] == '+' ? 1 : 0);
    const char* last = number.c_str() + number.size();
    const auto [stop, error] = std::from_chars(first, last, value);
    if (number.empty() || stop != last || (error != std::errc() && error != std::errc::result_out_of_range))
        return std::string(axis) + " \"" + number + "\" is not a whole number";
    // On overflow from_chars leaves value at 0, so the error is tested beside the distance. 32768
    // passes, 32769 does not.
    if (error == std::errc::result_out_of_range || std::llabs(value) > kFarthestCentre)
        return std::string(axis) + " " + number + " lies outside the picture";
    return std::string();
}

// Why one line is not "name, x, y"; empty when it is.
std::string CheckCoordsLine(const std::string& line)
{
    for (const char c : line)
    {
        if (static_cast<unsigned char>(c) < 0x20 && !IsBlank(c))
            return "it holds bytes that are not text";
    }
    const std::size_t firstComma = line.find(',');
    // Starts two characters on, as the parser skips whatever follows a comma; a second comma right
    // there is not a separator.
    const std::size_t secondComma = firstComma == std::string::npos ? firstComma : line.find(',', firstComma + 2);
    if (secondComma == std::string::npos)
        return "it is not \"name, x, y\"";
    std::size_t position = 0;
    const std::string name = TakeField(line, position, ',');
    if (name.empty())
        return "it names no picture";
    ++position;
    const std::string x = TakeField(line, position, ',');
    ++position;
    // When nothing follows the second comma, the skip has moved position past the end of the line.
    const std::string y = position < line.size() ? line.substr(position) : std::string();
    std::string problem = CheckCoordinate(x, "x");
    return problem.empty() ? CheckCoordinate(y, "y") : problem;
}

} // namespace

TString CheckCoordsText(const std::string& bytes)
{
    if (bytes.size() <= 2)
        return TString();
    // The lines the parser reads: it stops two bytes before the end.
    const std::size_t last = bytes.size() - 2;
    std::size_t position = 0;
    for (int number = 1; position < last; ++number)
    {
        const std::string problem = CheckCoordsLine(TakeField(bytes, position, '\n'));
        if (!problem.empty())
            return TString::Printf("line %d: %s", number, problem.c_str());
    }
    return TString();
}

std::vector<CoordsRecord> ParseCoordsText(const std::string& bytes)
{
    std::vector<CoordsRecord> records;
    if (bytes.size() <= 2)
    {
        return records;
    }
    const std::size_t last = bytes.size() - 2;
    std::size_t position = 0;
    // One or two bytes left after a line feed start no record: "a.png, 4, 9\n" followed by "\r\n"
    // is 14 bytes, so last is 12, just where the first line ends.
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

std::vector<CoordsRecord> ReadCoordsFile(qlIFile& file, TString* problem)
{
    const int length = file.GetLength();
    std::string bytes(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    const int read = bytes.empty() ? 0 : file.Read(bytes.data(), length);
    // A short read keeps only the bytes received and a failed one none, so the zero filling is
    // never parsed.
    bytes.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    if (problem)
        *problem = CheckCoordsText(bytes);
    return ParseCoordsText(bytes);
}

} // namespace HV50
