/*
 * Creates the temporary folder and registers the builder before a test, then removes the folder
 * and clears the settings after it.
 */
#include "tests/core/sound/OggFixture.h"

#include "core/base/Settings.h"
#include "core/sound/TOggDataSourceBuilder.h"

#include <unistd.h>

namespace HV50
{

void OggFileTest::SetUp()
{
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name together keep test processes running side by side out of each
    // other's folders.
    m_folder = std::filesystem::temp_directory_path() /
               ("hv50-sound-" + std::to_string(getpid()) + "-" + test->name());
    std::filesystem::create_directories(m_folder);
    TOggDataSourceBuilder::RegisterOgg();
}

void OggFileTest::TearDown()
{
    std::filesystem::remove_all(m_folder);
    ClearSettings();
}

TString OggFileTest::EngineName(const std::string& name) const
{
    return TString(("::" + FilePath(name).string()).c_str());
}

} // namespace HV50
