// zxmlpack OUTPUT.zxml INPUT.xml
// Packs an XML file into the engine's ZXML container. The container is written beside OUTPUT
// and renamed into place, so a failed run never leaves a half-written file.

#include "core/files/ZxmlContainer.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: zxmlpack OUTPUT.zxml INPUT.xml\n";
        return 2;
    }
    const std::string output = argv[1];
    const std::string input = argv[2];

    std::ifstream in(input, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad())
    {
        std::cerr << "zxmlpack: cannot read " << input << "\n";
        return 1;
    }

    std::string packed;
    if (!HV50::PackZxml(text, packed))
    {
        std::cerr << "zxmlpack: " << input << " is too large to pack\n";
        return 1;
    }

    const std::string temporary = output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(packed.data(), static_cast<std::streamsize>(packed.size()));
        out.close();
        if (!out)
        {
            std::cerr << "zxmlpack: cannot write " << temporary << "\n";
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0)
    {
        std::cerr << "zxmlpack: cannot rename " << temporary << " to " << output << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
