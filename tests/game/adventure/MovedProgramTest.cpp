/*
 * Copies the probe program's folder to a temporary place, writes a small layered picture there and
 * runs the copy on it. The program's output must report both layers and name the module in the
 * copied folder, which shows that the module is looked up beside the running program.
 */
#include "tools/demogen/LayeredScenes.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace HV50
{
namespace
{

namespace fs = std::filesystem;

// A program folder copied elsewhere, as an installed build is, still reads layered pictures:
// with the module found beside the program, not where the build made it.
TEST(MovedProgramTest, ACopiedProgramFolderReadsLayeredPicturesWithItsOwnModule)
{
    // The process id keeps test runs at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("moved-program-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path program = root / "installed";
    fs::create_directories(program);
    for (const fs::directory_entry& entry : fs::directory_iterator(HV50_PROBE_FOLDER))
        if (entry.is_regular_file())
            fs::copy_file(entry.path(), program / entry.path().filename());

    SceneRecipe recipe;
    std::vector<std::string> errors;
    std::istringstream text("picture find/t/t.psd psd\ncanvas 64 64\n"
                            "layer Background 0 0 64 64 box 87b8e0 5a7f9e\n"
                            "layer pick-cup 8 8 16 16 disc f0d020 806010\n");
    ASSERT_TRUE(ParseSceneRecipe(text, "t.scene", recipe, errors));
    ASSERT_TRUE(WriteScene(recipe, (root / "assets").string(), true, errors));

    const std::string command =
        (program / "photoshop_probe").string() + " " + (root / "assets/find/t/t.psd").string();
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    // Reads to the end of the output before pclose; a line over 511 characters simply arrives in
    // pieces.
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = ::pclose(pipe);
    fs::remove_all(root);

    // WEXITSTATUS has a meaning only after a normal exit, hence WIFEXITED first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("layers 2\n"), std::string::npos) << output;
    EXPECT_NE(output.find("module " + (program / "libhv50_photoshop.so").string() + "\n"), std::string::npos)
        << output;
}

} // namespace
} // namespace HV50
