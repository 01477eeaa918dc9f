// A program of its own folder for the tests of a moved program: reads the layered picture named
// on its command line and prints how many layers it found and which decoder module did it.

#include "game/adventure/PhotoshopLayers.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <link.h>
#include <string>
#include <vector>

namespace
{

int PrintDecoderModule(dl_phdr_info* info, size_t, void*)
{
    const std::string path = info->dlpi_name;
    if (path.ends_with("/libhv50_photoshop.so"))
        std::printf("module %s\n", path.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
    const std::vector<HV50::PhotoshopLayer> layers = HV50::DecodePhotoshopLayers(bytes, argv[1]);
    std::printf("layers %zu\n", layers.size());
    dl_iterate_phdr(&PrintDecoderModule, nullptr);
    return layers.empty() ? 1 : 0;
}
