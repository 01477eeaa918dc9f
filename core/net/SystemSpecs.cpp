/*
 * Describes the processor and memory from the text of two Linux /proc files. ReadSystemSpecs reads
 * the files and passes their text to ParseSystemSpecs, which opens no file itself; both
 * descriptions go through the text line by line and pick fields with FieldValue. A file that
 * cannot be opened reads as empty text and leaves its description empty.
 */
#include "core/net/SystemSpecs.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace HV50
{

namespace
{

// /proc files report a size of 0, so they are read to their end.
std::string ReadWholeFile(const char* path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The value of a "key<blanks>: value" line, trimmed; false when the line has another key.
bool FieldValue(const std::string& line, const std::string& key, std::string& value)
{
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return false;
    std::string name = line.substr(0, colon);
    // For a name of blanks only, find_last_not_of gives npos, and npos + 1 is 0, so the whole name
    // is erased.
    name.erase(name.find_last_not_of(" \t") + 1);
    if (name != key)
        return false;
    const size_t start = line.find_first_not_of(" \t", colon + 1);
    value = start == std::string::npos ? std::string() : line.substr(start);
    value.erase(value.find_last_not_of(" \t\r") + 1);
    return true;
}

// Counts the processor lines and keeps the first model name that is not empty: two entries of
// model X give "X (2 CPUs)", one gives "X (1 CPU)".
TString DescribeProcessor(const std::string& cpuinfo)
{
    std::istringstream lines(cpuinfo);
    std::string line, value, model;
    int count = 0;
    while (std::getline(lines, line))
    {
        if (FieldValue(line, "processor", value))
            ++count;
        else if (model.empty() && FieldValue(line, "model name", value))
            model = value;
    }
    if (model.empty() || count == 0)
        return TString();
    return TString::Printf("%s (%d CPU%s)", model.c_str(), count, count == 1 ? "" : "s");
}

TString DescribeMemory(const std::string& meminfo)
{
    std::istringstream lines(meminfo);
    std::string line, value;
    while (std::getline(lines, line))
    {
        if (!FieldValue(line, "MemTotal", value))
            continue;
        // atoll stops at the unit after the number: "2048000 kB" gives 2048000, and dividing by
        // 1024 gives "2000MB RAM". Text without a number gives 0 and so an empty result.
        const long long kilobytes = std::atoll(value.c_str());
        return kilobytes > 0 ? TString::Printf("%lldMB RAM", kilobytes / 1024) : TString();
    }
    return TString();
}

} // namespace

TSystemSpecs ReadSystemSpecs()
{
    return ParseSystemSpecs(ReadWholeFile("/proc/cpuinfo"), ReadWholeFile("/proc/meminfo"));
}

TSystemSpecs ParseSystemSpecs(const std::string& cpuinfo, const std::string& meminfo)
{
    return {DescribeProcessor(cpuinfo), DescribeMemory(meminfo)};
}

} // namespace HV50
