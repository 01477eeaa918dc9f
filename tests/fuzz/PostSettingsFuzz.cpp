// Reads arbitrary bytes as the reporting server's post settings ("user:postsettings.xml"), as
// the start-up and the shutdown do before they decide whether to post.

#include "core/base/Settings.h"
#include "core/state/MetricsPosts.h"
#include "tests/fuzz/FuzzTempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace HV50;
    static const FuzzTempFolder folder;
    folder.Place("postsettings.xml", data, size);
    SetSetting("postmetrics", "1");
    // Without a download both answers come from the file alone, and must agree.
    if (FetchPostSettings(false) == IsPostMetricsDisabled())
        std::abort();
    return 0;
}
