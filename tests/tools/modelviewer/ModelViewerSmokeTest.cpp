#include "core/render/PngCodec.h"
#include "tools/modelgen/CheckerPicture.h"
#include "tools/modelgen/DaeScenes.h"
#include "tools/modelgen/TestScenes.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace HV50
{
namespace
{

namespace fs = std::filesystem;

// A screenshot as 0xRRGGBB values, row by row.
struct TShot
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return pixels[y * width + x]; }
};

int Red(std::uint32_t c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}
int Green(std::uint32_t c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
int Blue(std::uint32_t c)
{
    return static_cast<int>(c & 0xFF);
}

// Whether a pixel shows one of the checker's colours, however lit: its strongest channel stands
// well above the others, as neither the background nor a grey surface has it.
bool ShowsChecker(std::uint32_t pixel, std::uint32_t colour)
{
    const int r = Red(pixel), g = Green(pixel), b = Blue(pixel);
    if (Red(colour) > Green(colour))
        return r > g + 40 && g > b;
    return g > r + 40 && g > b + 40;
}

// The viewer run headless for a few frames, its last frame read back; "--multiple" lets the
// runs of the tests go side by side.
class ModelViewerSmokeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("hv50-viewer-" + std::to_string(getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Started in the folder given (the viewer's own by default) with the scene files named after
    // the options; what it writes on stderr is kept in m_errors.
    TShot Run(const std::string& options, const std::string& files = "", fs::path folder = "")
    {
        if (folder.empty())
            folder = fs::path(HV50_MODEL_VIEWER).parent_path();
        const fs::path shot = m_folder / "shot.png";
        const fs::path errors = m_folder / "stderr.txt";
        fs::remove(shot);
        // The viewer finds its assets beside itself; the home folder keeps its player files here.
        const std::string command = "cd '" + folder.string() + "' && HOME='" + m_folder.string() +
                                    "' XDG_DATA_HOME='" + m_folder.string() + "' '" + HV50_MODEL_VIEWER +
                                    "' --multiple 'options=quitframes=10&quitcode=5&" + options +
                                    "&screenshot=" + shot.string() + "' " + files + " 2>'" + errors.string() +
                                    "'";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status)) << options;
        EXPECT_EQ(WEXITSTATUS(status), 5) << options;
        std::ifstream errorText(errors);
        m_errors.assign(std::istreambuf_iterator<char>(errorText), std::istreambuf_iterator<char>());

        TShot result;
        std::uint8_t* pixels = nullptr;
        bool alpha = false;
        if (!LoadPng(("::" + shot.string()).c_str(), pixels, result.width, result.height, alpha))
        {
            ADD_FAILURE() << "no screenshot for " << options;
            return result;
        }
        const auto* bgra = reinterpret_cast<const std::uint32_t*>(pixels);
        result.pixels.assign(bgra, bgra + result.width * result.height);
        for (std::uint32_t& pixel : result.pixels)
            pixel &= 0xFFFFFFu;
        FreePngPixels(pixels);
        return result;
    }

    fs::path m_folder;
    std::string m_errors;
};

// Any part of the picture other than the background colour of its corner.
bool DrawsSomething(const TShot& shot)
{
    return std::any_of(shot.pixels.begin(), shot.pixels.end(),
                       [&](std::uint32_t pixel) { return pixel != shot.At(0, 0); });
}

TEST_F(ModelViewerSmokeTest, FramesTheDefaultModelsInEveryLookAndQuitsWithTheGivenCode)
{
    for (int look = 0; look < 4; ++look)
    {
        const TShot shot = Run("look=" + std::to_string(look));
        ASSERT_FALSE(shot.pixels.empty());
        const std::uint32_t background = shot.At(0, 0);
        // The columns and rows that hold a drawn pixel.
        std::uint32_t left = shot.width, right = 0, top = shot.height, bottom = 0;
        for (std::uint32_t y = 0; y < shot.height; ++y)
            for (std::uint32_t x = 0; x < shot.width; ++x)
                if (shot.At(x, y) != background)
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_LT(left, right) << "nothing drawn, look " << look;
        // The row of models fills much of the width and stays inside the picture.
        EXPECT_GT(right - left, shot.width * 2 / 5) << "look " << look;
        EXPECT_GT(left, 0u) << "look " << look;
        EXPECT_LT(right, shot.width - 1) << "look " << look;
        EXPECT_GT(top, 0u) << "look " << look;
        EXPECT_LT(bottom, shot.height - 1) << "look " << look;
        // Two models side by side, the row centred: drawn pixels left of 40 % of the width and
        // right of 60 %, and the picture balanced about its middle.
        EXPECT_LT(left, shot.width * 2 / 5) << "look " << look;
        EXPECT_GT(right, shot.width * 3 / 5) << "look " << look;
        EXPECT_NEAR(static_cast<double>(left + right) / 2, shot.width / 2.0, shot.width / 8.0) << "look " << look;
    }
}

// Scene files named by their paths: the one that can be shown is, and every other one is named on
// stderr with the reason it shows nothing.
TEST_F(ModelViewerSmokeTest, OpensPlainPathsAndSaysWhyAFileShowsNothing)
{
    const fs::path folder = m_folder / "scenes";
    fs::create_directories(folder);
    ASSERT_TRUE(TestScenes::WriteDae(TestScenes::LitCubeScene(), (folder / "cube.dae").string()));
    fs::copy_file(folder / "cube.dae", folder / "CUBE.DAE");
    std::ofstream(folder / "polygons.dae")
        << "<COLLADA><library_geometries><geometry id=\"g\"><mesh><polylist count=\"1\"/></mesh></geometry>"
           "</library_geometries></COLLADA>";

    const TShot shot =
        Run("look=0", "cube.dae '" + (folder / "CUBE.DAE").string() + "' polygons.dae missing.dae", folder);
    ASSERT_FALSE(shot.pixels.empty());
    EXPECT_TRUE(DrawsSomething(shot));
    const std::string scenes = "::" + folder.string() + "/";
    for (const std::string& expected : {
             scenes + "CUBE.DAE shows nothing: TContainerFile::Open: " + scenes +
                 "CUBE.DAE is not read as a scene file",
             scenes + "polygons.dae shows nothing: TDaeReader: " + scenes +
                 "polygons: <polylist> is left out",
             scenes + "missing.dae shows nothing: no such file",
         })
        EXPECT_NE(m_errors.find("ModelViewer: " + expected), std::string::npos) << expected << "\n"
                                                                                << m_errors;
    EXPECT_EQ(m_errors.find("cube.dae shows nothing"), std::string::npos) << m_errors;
}

// A textured COLLADA file shows its own texture; the grey look replaces it.
TEST_F(ModelViewerSmokeTest, ShowsAFileWithItsOwnTextureUnlessAskedForTheGreyLook)
{
    struct TCase
    {
        int look;
        bool textured;
    };
    for (const TCase c : {TCase{0, true}, TCase{1, false}})
    {
        const TShot shot = Run("models=models/texturedcube.dae&look=" + std::to_string(c.look));
        ASSERT_FALSE(shot.pixels.empty());
        for (const std::uint32_t colour : TestScenes::CheckerColours)
        {
            std::size_t showing = 0;
            for (const std::uint32_t pixel : shot.pixels)
                showing += ShowsChecker(pixel, colour) ? 1 : 0;
            if (c.textured)
            {
                EXPECT_GT(showing, shot.pixels.size() / 50) << std::hex << colour;
            }
            else
            {
                EXPECT_EQ(showing, 0u) << std::hex << colour;
            }
        }
    }
}

} // namespace
} // namespace HV50
