// Feeds arbitrary format strings to the typed formatter with arguments of every type, so that
// each conversion meets each kind of value in turn.

#include "core/base/TStringFormatter.h"

#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

namespace
{

HV50::TFormatArg MakeArgument(FuzzedDataProvider& input, std::vector<HV50::TString>& strings,
                              std::vector<std::string>& texts)
{
    switch (input.ConsumeIntegralInRange<int>(0, 8))
    {
    case 0:
        return HV50::TFormatArg(input.ConsumeIntegral<int>());
    case 1:
        return HV50::TFormatArg(input.ConsumeIntegral<unsigned>());
    case 2:
        return HV50::TFormatArg(input.ConsumeIntegral<long>());
    case 3:
        return HV50::TFormatArg(input.ConsumeIntegral<unsigned long>());
    case 4:
        return HV50::TFormatArg(input.ConsumeBool());
    case 5:
        return HV50::TFormatArg(input.ConsumeFloatingPoint<double>());
    case 6:
        return HV50::TFormatArg(strings.emplace_back(input.ConsumeRandomLengthString(64).c_str()));
    case 7:
        return HV50::TFormatArg(texts.emplace_back(input.ConsumeRandomLengthString(64)).c_str());
    default:
        return HV50::TFormatArg(reinterpret_cast<const void*>(input.ConsumeIntegral<std::uintptr_t>()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string format = input.ConsumeRandomLengthString(1024);
    const int count = input.ConsumeIntegralInRange<int>(0, 5);
    // Kept whole until the call: the arguments point into them.
    std::vector<HV50::TString> strings;
    std::vector<std::string> texts;
    strings.reserve(5);
    texts.reserve(5);
    std::vector<HV50::TFormatArg> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(MakeArgument(input, strings, texts));
    HV50::TStringFormatter::FormatArgs(format.c_str(), arguments.data(), count);
    return 0;
}
