// Writes the test scenes into a folder, as .q3d and as .dae, and the textured cube's picture into
// its "textures" folder: modelgen <folder>.

#include "tools/modelgen/CheckerPicture.h"
#include "tools/modelgen/DaeScenes.h"
#include "tools/modelgen/TestScenes.h"

#include <cstdio>
#include <filesystem>
#include <string>

// Returns 0 when everything was written, 1 when a folder or file failed and 2 on wrong usage, so a
// build script can tell them apart.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: modelgen <output folder>\n");
        return 2;
    }
    using namespace HV50::TestScenes;
    const std::string folder = argv[1];
    std::error_code error;
    // Makes the output folder along with "textures". A folder that already exists is no error,
    // which is why the error code is tested and not the return value.
    std::filesystem::create_directories(folder + "/textures", error);
    // Stops at the first failure and leaves the files written so far. The picture name passed to
    // WriteDae must match the file written into "textures".
    const bool written = !error && WriteScene(ColouredCubeScene(), folder + "/colourcube.q3d") &&
                         WriteScene(LitCubeScene(), folder + "/litcube.q3d") &&
                         WriteScene(BendStripScene(), folder + "/bendstrip.q3d") &&
                         WriteDae(ColouredCubeScene(), folder + "/colourcube.dae") &&
                         WriteDae(LitCubeScene(), folder + "/litcube.dae") &&
                         WriteDae(BendStripScene(), folder + "/bendstrip.dae") &&
                         WriteDae(TexturedCubeScene(), folder + "/texturedcube.dae", "checker.png") &&
                         WriteCheckerPng(folder + "/textures/checker.png");
    if (!written)
    {
        std::fprintf(stderr, "modelgen: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
