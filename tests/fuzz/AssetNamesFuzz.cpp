// Feeds arbitrary asset names and option words to the option functions, and arbitrary text to
// the excluded-asset list, checking that options survive a round trip.

#include "core/assets/AssetNames.h"
#include "core/files/TExcludedAssets.h"

#include "tests/fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    HV50::FuzzInput input(data, size);
    const HV50::TString name(input.String(512).c_str());
    const HV50::TString words(input.String(256).c_str());

    const HV50::TAssetOptionSet options = HV50::SplitAssetOptions(name);
    const HV50::TString joined = HV50::StripAssetOptions(name) + HV50::JoinAssetOptions(options);
    if (HV50::SplitAssetOptions(joined) != options)
        std::abort(); // joining lost or invented an option
    const HV50::TString added = HV50::AddAssetOptions(name, words);
    const HV50::TString removed = HV50::RemoveAssetOptions(added, words);
    HV50::SplitAssetOptions(removed);
    HV50::AssetExtension(name);
    HV50::StripAssetExtension(name);

    const bool add = input.Bool();
    const std::string list = input.Rest();
    HV50::ParseExcludedList(list.c_str(), add);
    HV50::IsNotExcluded(name);
    HV50::ParseExcludedList("-*", true);
    return 0;
}
