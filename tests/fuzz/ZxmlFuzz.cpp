// Feeds arbitrary file bytes to the XML loader: the ZXML container check and unpacking, line-end
// normalisation and TinyXML's parser.

#include "core/files/XmlFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TiXmlDocument document;
    HV50::LoadXmlBytes(document, data, size);
    return 0;
}
