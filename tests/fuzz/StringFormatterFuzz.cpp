// Feeds arbitrary format strings to the typed formatter with arguments of every type, so that
// each conversion meets each kind of value in turn.

#include "core/base/TStringFormatter.h"

#include "tests/fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

HV50::TFormatArg MakeArgument(HV50::FuzzInput& input, std::vector<HV50::TString>& strings,
                              std::vector<std::string>& texts)
{
    switch (input.IntegralInRange<int>(0, 8))
    {
    case 0:
        return HV50::TFormatArg(input.Integral<int>());
    case 1:
        return HV50::TFormatArg(input.Integral<unsigned>());
    case 2:
        return HV50::TFormatArg(input.Integral<long>());
    case 3:
        return HV50::TFormatArg(input.Integral<unsigned long>());
    case 4:
        return HV50::TFormatArg(input.Bool());
    case 5:
        return HV50::TFormatArg(input.Double());
    case 6:
        return HV50::TFormatArg(strings.emplace_back(input.String(64).c_str()));
    case 7:
        return HV50::TFormatArg(texts.emplace_back(input.String(64)).c_str());
    default:
        return HV50::TFormatArg(reinterpret_cast<const void*>(input.Integral<std::uintptr_t>()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    HV50::FuzzInput input(data, size);
    const std::string format = input.String(1024);
    const int count = input.IntegralInRange<int>(0, 5);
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
