// Stands in for libFuzzer's driver in builds without it: feeds each file named on the command
// line (every file of a folder named) to the target once, so every target builds and can replay
// its crash inputs and seed folders with any compiler.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace
{

// Feeds one file to the target; false when it cannot be read.
bool Replay(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int failures = 0;
    for (int i = 1; i < argc; ++i)
    {
        std::error_code error;
        if (!std::filesystem::is_directory(argv[i], error))
        {
            failures += Replay(argv[i]) ? 0 : 1;
            continue;
        }
        // A folder, as libFuzzer takes a corpus: every file in it, in name order.
        std::vector<std::filesystem::path> paths;
        for (const auto& entry : std::filesystem::directory_iterator(argv[i], error))
            paths.push_back(entry.path());
        std::sort(paths.begin(), paths.end());
        for (const auto& path : paths)
            failures += Replay(path) ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
