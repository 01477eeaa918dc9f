#include "core/render/PngCodec.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace HV50
{
namespace
{

namespace fs = std::filesystem;

// The viewer run headless for a few frames, its last frame read back. One process at a time:
// a second instance of a game would quit at once.
class ModelViewerSmokeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("hv50-viewer-" + std::to_string(getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    void RunAndCheck(int look)
    {
        const fs::path shot = m_folder / "shot.png";
        // The viewer finds its assets beside itself; the home folder keeps its player files here.
        const std::string command = "cd '" + fs::path(HV50_MODEL_VIEWER).parent_path().string() +
                                    "' && HOME='" + m_folder.string() + "' XDG_DATA_HOME='" +
                                    m_folder.string() + "' '" + HV50_MODEL_VIEWER +
                                    "' 'options=quitframes=10&quitcode=5&look=" + std::to_string(look) +
                                    "&screenshot=" + shot.string() + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 5);

        std::uint8_t* pixels = nullptr;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        bool alpha = false;
        ASSERT_TRUE(LoadPng(("::" + shot.string()).c_str(), pixels, width, height, alpha));
        // The cube sits left of the middle, the strip right of it; both differ from the background
        // in the corner.
        const auto at = [&](std::uint32_t x, std::uint32_t y)
        { return reinterpret_cast<const std::uint32_t*>(pixels)[y * width + x] & 0xFFFFFFu; };
        const std::uint32_t background = at(2, 2);
        EXPECT_NE(at(width * 37 / 100, height / 2), background) << "cube, look " << look;
        EXPECT_NE(at(width * 69 / 100, height * 48 / 100), background) << "strip, look " << look;
        EXPECT_EQ(at(width / 2, height / 2), background) << "between the models, look " << look;
        FreePngPixels(pixels);
    }

    fs::path m_folder;
};

TEST_F(ModelViewerSmokeTest, DrawsTheDefaultModelsInEveryLookAndQuitsWithTheGivenCode)
{
    for (int look = 0; look < 3; ++look)
        RunAndCheck(look);
}

} // namespace
} // namespace HV50
