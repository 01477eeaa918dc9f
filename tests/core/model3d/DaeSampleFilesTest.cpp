// Public COLLADA sample files as people bring them, read from their installed package: what
// each must load, and what the log must say about what it leaves out.

#include "core/model3d/TContainerFile.h"
#include "core/model3d/TMesh.h"
#include "tests/core/model3d/Model3dTestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

namespace fs = std::filesystem;

// What one sample must come to. The counts are compared exactly, so rows that fail to load carry
// zeros.
struct TSample
{
    const char* file;
    std::int32_t state;
    int meshes;
    // Indices of all meshes together: three per triangle the file lists.
    int indices;
    // Zero in every row: none of these samples is expected to yield an animation.
    int animations;
    // Log lines that must appear, each once where it names a left-out element.
    std::vector<const char*> logged;
};

// Logged when leaving things out has left no mesh. The failing rows expect it, except the UTF-16
// cube, which already stops at the missing root element.
const char* const kNothingToShow = "holds nothing to show";
const char* const kNoPicture = "is missing or of a kind the engine does not read";

// A left-out element does not fail a file by itself: cube_triangulate.dae loses its <translate>
// and still loads, while cube_UTF8BOM.dae loses its <polylist>, and with it everything it could
// show. Index counts are written as triangles per mesh, so 3 * (2 + 6720) stands for two meshes
// and 20166 indices.
const TSample kSamples[] = {
    {"COLLADA.dae", TAsset::LoadFailed, 0, 0, 0, {"<polylist> is left out", "<rotate> is left out", kNothingToShow}},
    {"COLLADA_triangulate.dae", TAsset::Loaded, 2, 3 * (2 + 6720), 0, {"<translate> is left out"}},
    {"Cinema4D.dae", TAsset::Loaded, 3, 3 * (756 + 528 + 12), 0, {"<rotate> is left out"}},
    {"ConcavePolygon.dae", TAsset::LoadFailed, 0, 0, 0, {"<polylist> is left out", kNothingToShow}},
    {"cameras.dae", TAsset::LoadFailed, 0, 0, 0, {"<library_cameras> is left out", kNothingToShow}},
    {"lights.dae", TAsset::LoadFailed, 0, 0, 0, {"<library_lights> is left out", kNothingToShow}},
    {"cube_UTF16LE.dae", TAsset::LoadFailed, 0, 0, 0, {"has no root element"}},
    {"cube_UTF8BOM.dae", TAsset::LoadFailed, 0, 0, 0, {"<polylist> is left out", kNothingToShow}},
    {"cube_emptyTags.dae", TAsset::LoadFailed, 0, 0, 0, {"<polylist> is left out", kNothingToShow}},
    {"cube_xmlspecialchars.dae", TAsset::LoadFailed, 0, 0, 0, {"<polylist> is left out", kNothingToShow}},
    {"cube_triangulate.dae", TAsset::Loaded, 1, 36, 0, {"<translate> is left out"}},
    // Six strips of two triangles, one strip per <p>.
    {"cube_tristrips.dae", TAsset::Loaded, 1, 36, 0, {}},
    {"cube_with_2UVs.DAE", TAsset::Loaded, 1, 36, 0, {}},
    {"duck.dae", TAsset::LoadFailed, 0, 0, 0, {"<polylist> is left out", kNothingToShow}},
    {"duck_triangulate.dae", TAsset::Loaded, 1, 3 * 4212, 0, {"samples/textures/duckCM.tga", kNoPicture}},
    {"earthCylindrical.DAE", TAsset::LoadFailed, 0, 0, 0, {"<polygons> is left out", kNothingToShow}},
    {"kwxport_test_vcolors.dae", TAsset::Loaded, 3, 3 * (2 + 2 + 8), 0, {"samples/textures/top.tga", kNoPicture}},
    {"regr01.dae", TAsset::Loaded, 6, 3 * (102 + 34 + 8 + 9 + 16 + 3), 0, {"samples/textures/default.png"}},
    {"sphere.dae", TAsset::LoadFailed, 0, 0, 0, {"<polylist> is left out", kNothingToShow}},
    {"sphere_triangulate.dae", TAsset::Loaded, 1, 3 * 760, 0, {"<rotate> is left out"}},
    {"teapot_instancenodes.DAE", TAsset::Loaded, 1, 3 * 1024, 0, {"<instance_node> is left out"}},
    {"teapots.DAE", TAsset::LoadFailed, 0, 0, 0, {"<polygons> is left out", kNothingToShow}},
};

class DaeSampleFilesTest : public Model3dTest
{
protected:
    void SetUp() override
    {
        // Checked before the base SetUp, because GTEST_SKIP returns at once: without the samples
        // nothing is prepared and the test body does not run.
        if (!fs::is_directory(HV50_DAE_SAMPLES))
            GTEST_SKIP() << "the public COLLADA samples are not installed at " << HV50_DAE_SAMPLES
                         << " (Debian package assimp-testmodels; scripts/setup installs it)";
        Model3dTest::SetUp();
    }

    // The sample's bytes under samples/, its name in lower case as the engine opens ".dae" files.
    std::string Install(const std::string& file)
    {
        // Binary mode keeps the bytes as they are, which the UTF-16 and byte order mark samples
        // depend on.
        std::ifstream in(fs::path(HV50_DAE_SAMPLES) / file, std::ios::binary);
        EXPECT_TRUE(in) << file;
        std::string name = "samples/" + file;
        // Turns "cube_with_2UVs.DAE" into "samples/cube_with_2uvs.dae". The cast to unsigned char
        // is needed because tolower is undefined for negative values other than EOF.
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        WriteBytes(name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        return name;
    }
};

// Moves on by one character after each hit, so overlapping matches count too: "aa" is found twice
// in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(DaeSampleFilesTest, EachSampleLoadsWhatItHoldsOrSaysWhyNot)
{
    for (const TSample& sample : kSamples)
    {
        // The log keeps growing over all samples. Remembering its length here lets the checks
        // below see just the lines this sample caused, so a message from an earlier file can't
        // satisfy them.
        const std::size_t logStart = LogText().size();
        const std::string name = Install(sample.file);
        const std::shared_ptr<TContainerFile> container = TContainerFile::Open(TString(name.c_str()), true);
        // Open must hand back a container even for a file that fails to load; the failure is read
        // from its state. A null one ends the test, as everything below uses it.
        ASSERT_TRUE(container) << sample.file;
        EXPECT_EQ(container->GetLoadState(), sample.state) << sample.file;
        EXPECT_EQ(container->GetMeshes().Size(), sample.meshes) << sample.file;
        EXPECT_EQ(container->GetAnimations().Size(), sample.animations) << sample.file;
        // Summed over all meshes to match the table: for Cinema4D.dae, 756 + 528 + 12 triangles
        // give 3888 indices.
        int indices = 0;
        TMeshList& meshes = container->GetMeshes();
        for (auto mesh = meshes.Begin(); !(mesh == meshes.End()); ++mesh)
        {
            indices += (*mesh)->GetIndexCount();
            // Checked for each mesh, since the sum of indices would not reveal a single mesh
            // without vertices.
            EXPECT_GT((*mesh)->GetVertexCount(), 0) << sample.file;
        }
        EXPECT_EQ(indices, sample.indices) << sample.file;
        // A file that loads with meshes shows them through at least one model.
        if (sample.meshes > 0)
        {
            EXPECT_GT(container->GetModels().Size(), 0) << sample.file;
        }

        const std::string log = LogText().substr(logStart);
        for (const char* line : sample.logged)
        {
            // The wording picks the rule. A left-out element must be reported exactly once,
            // however often it occurs in the document, so that the log is not flooded. Other
            // lines, such as those about a picture, may repeat and need to appear at least once.
            const std::size_t count = Occurrences(log, line);
            if (std::string(line).find("is left out") != std::string::npos)
                EXPECT_EQ(count, 1u) << sample.file << ": " << line << "\n" << log;
            else
                EXPECT_GE(count, 1u) << sample.file << ": " << line << "\n" << log;
        }
    }
}

} // namespace
} // namespace HV50
