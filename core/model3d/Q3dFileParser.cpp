#include "core/model3d/Q3dFileParser.h"

#include <google/protobuf/io/coded_stream.h>

namespace HV50
{

bool ParseQ3dFile(const std::uint8_t* data, std::size_t size, HvProtoBuf::Q3dFile& file)
{
    file.Clear();
    if (size > MaxQ3dFileBytes)
        return false;
    google::protobuf::io::CodedInputStream input(data, static_cast<int>(size));
    input.SetRecursionLimit(MaxQ3dNesting);
    input.SetTotalBytesLimit(static_cast<int>(MaxQ3dFileBytes));
    // A stray group-end tag stops the parse early yet reports success: the whole input must
    // have been consumed as well.
    return file.ParseFromCodedStream(&input) && input.ConsumedEntireMessage();
}

} // namespace HV50
