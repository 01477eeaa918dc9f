// COLLADA loading speed in MB/s on three generated documents: a grid of ten meshes (1.9 M
// indices), one grid mesh (194 k indices, 5 MB) and a small one (600 indices). Every grid
// vertex has a position, a normal and texture coordinates, each with its own index, so loading
// joins the corners into vertices. Beside the project's load: TinyXML's parse alone, and, when
// the build found Assimp, Assimp's importer on the same bytes with its vertex joining.

#include "core/files/TFileIndex.h"
#include "core/files/XmlFile.h"
#include "core/model3d/TDaeFile.h"
#include "core/model3d/TMesh.h"

#include <benchmark/benchmark.h>
#include <sstream>
#include <string>
#include <tinyxml.h>

#ifdef HV50_ASSIMP_PEER
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#endif

namespace
{

struct TGridShape
{
    // Vertices along one edge, not cells: 181 gives 180 x 180 cells. It must be at least 2,
    // because the texture coordinates divide by side - 1.
    int side;
    int meshes;
};

// Documents by their argument: 0 the ten-mesh grid, 1 the single grid, 2 the small grid.
constexpr TGridShape kShapes[] = {{181, 10}, {181, 1}, {11, 1}};

// Builds one geometry element in two passes: the vertex values row by row, then two triangles per
// cell that refer to them by index. The id prefixes each id inside the element, so several grids
// can share a document without clashing.
std::string GridGeometry(int side, const std::string& id)
{
    std::ostringstream positions, normals, uvs, corners;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            // X and Z grow with the column and the row, so no two vertices share a position. The
            // expected count of side * side joined vertices rests on this; the small ripple in Y
            // plays no part in it.
            positions << x * 0.125f << ' ' << (x * y % 7) * 0.01f << ' ' << y * 0.125f << ' ';
            normals << "0 1 0 ";
            uvs << static_cast<float>(x) / (side - 1) << ' ' << static_cast<float>(y) / (side - 1) << ' ';
        }
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x)
        {
            // Vertices are numbered row by row, so c lies one row beyond a. With side 11, the
            // first cell has a = 0, b = 1, c = 11, d = 12 and gives the triangles 0 11 1 and 1 11
            // 12. Each corner's index is written three times, for position, normal and texture
            // coordinates.
            const int a = y * side + x, b = a + 1, c = a + side, d = c + 1;
            for (const int corner : {a, c, b, b, c, d})
                corners << corner << ' ' << corner << ' ' << corner << ' ';
        }
    const int count = side * side;
    // The stride is the number of floats per vertex: with side 11, positions have count 121 and
    // stride 3, so the float array declares 363 values while the accessor declares 121.
    const auto source = [count, &id](const char* kind, const std::string& values, const char* params, int stride)
    {
        std::ostringstream out;
        out << "<source id=\"" << id << kind << "\"><float_array id=\"" << id << kind << "-a\" count=\""
            << count * stride << "\">" << values << "</float_array><technique_common><accessor source=\"#" << id
            << kind << "-a\" count=\"" << count << "\" stride=\"" << stride << "\">" << params
            << "</accessor></technique_common></source>";
        return out.str();
    };
    const std::string xyz = "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
                            "<param name=\"Z\" type=\"float\"/>";
    const std::string st = "<param name=\"S\" type=\"float\"/><param name=\"T\" type=\"float\"/>";
    std::ostringstream out;
    // The offsets 0, 1 and 2 must keep the order in which the corner loop wrote its three indices.
    // VERTEX reaches the positions through the vertices element, while the other two inputs name
    // their sources directly.
    out << "<geometry id=\"" << id << "\"><mesh>" << source("-pos", positions.str(), xyz.c_str(), 3)
        << source("-nrm", normals.str(), xyz.c_str(), 3) << source("-uv", uvs.str(), st.c_str(), 2)
        << "<vertices id=\"" << id << "-vtx\"><input semantic=\"POSITION\" source=\"#" << id
        << "-pos\"/></vertices><triangles count=\"" << 2 * (side - 1) * (side - 1)
        << "\"><input semantic=\"VERTEX\" source=\"#" << id << "-vtx\" offset=\"0\"/>"
        << "<input semantic=\"NORMAL\" source=\"#" << id << "-nrm\" offset=\"1\"/><input semantic=\"TEXCOORD\" "
        << "source=\"#" << id << "-uv\" offset=\"2\" set=\"0\"/><p>" << corners.str()
        << "</p></triangles></mesh></geometry>";
    return out.str();
}

// The grids as geometries, a visual scene instancing each (so that Assimp, which builds only
// what a scene instances, reads them all) and the scene.
const std::string& GridDocument(int shape)
{
    // Each document is built on first use and kept until the process ends, so the returned
    // reference stays valid and later calls for the same shape cost nothing.
    static std::string documents[std::size(kShapes)];
    std::string& text = documents[shape];
    if (!text.empty())
        return text;
    const TGridShape& grid = kShapes[shape];
    // The nodes are gathered in the same loop as the geometries but in their own stream, since
    // they belong in a later library of the document.
    std::ostringstream out, nodes;
    out << "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
           "version=\"1.4.1\"><library_geometries>";
    for (int m = 0; m < grid.meshes; ++m)
    {
        const std::string id = "grid" + std::to_string(m);
        out << GridGeometry(grid.side, id);
        nodes << "<node id=\"n" << m << "\"><instance_geometry url=\"#" << id << "\"/></node>";
    }
    out << "</library_geometries><library_visual_scenes><visual_scene id=\"s\">" << nodes.str()
        << "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#s\"/></scene></COLLADA>";
    text = out.str();
    return text;
}

// A cell has two triangles, hence six indices: side 11 gives 6 * 10 * 10 = 600.
void Label(benchmark::State& state, int shape)
{
    const TGridShape& grid = kShapes[shape];
    state.SetLabel(std::to_string(grid.meshes) + " x " + std::to_string(6 * (grid.side - 1) * (grid.side - 1)) +
                   " indices");
}

void FullLoad(benchmark::State& state)
{
    const int shape = static_cast<int>(state.range(0));
    const std::string& text = GridDocument(shape);
    const int side = kShapes[shape].side;
    // Done ahead of the loop, as is the building of the text, so neither counts towards the
    // loading time.
    HV50::RegisterMemoryFile("bench.dae", text.data(), text.size());
    for (auto _ : state)
    {
        // Constructed afresh in each iteration, so the timing includes its destruction.
        HV50::TDaeFile file("bench.dae");
        // The mesh count is compared before the first mesh is dereferenced. For side 181 the
        // joined count is 32761, against 194400 corners, so a load that left the corners separate
        // would fail here.
        if (!file.Load() || file.GetMeshes().Size() != kShapes[shape].meshes ||
            (*file.GetMeshes().Begin())->GetVertexCount() != side * side)
        {
            state.SkipWithError("the grids did not load as meshes of joined vertices");
            break;
        }
    }
    // The loop is left by break rather than return, so this also runs after a failed load.
    HV50::RegisterMemoryFile("bench.dae", nullptr, 0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    Label(state, shape);
}

void TinyXmlParse(benchmark::State& state)
{
    const std::string& text = GridDocument(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        // A new document per iteration keeps one parse from adding to the tree of the last;
        // freeing the tree is timed too.
        TiXmlDocument document;
        benchmark::DoNotOptimize(HV50::LoadXmlBytes(document, text.data(), text.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    Label(state, static_cast<int>(state.range(0)));
}

#ifdef HV50_ASSIMP_PEER
void AssimpImport(benchmark::State& state)
{
    const int shape = static_cast<int>(state.range(0));
    const std::string& text = GridDocument(shape);
    const unsigned side = static_cast<unsigned>(kShapes[shape].side);
    for (auto _ : state)
    {
        // The importer owns the scene it returns, so it must outlive the checks below.
        Assimp::Importer importer;
        // Bytes in memory have no file name, so "dae" stands in for the extension as a format
        // hint.
        const aiScene* scene =
            importer.ReadFileFromMemory(text.data(), text.size(), aiProcess_JoinIdenticalVertices, "dae");
        if (!scene || scene->mNumMeshes != static_cast<unsigned>(kShapes[shape].meshes) ||
            scene->mMeshes[0]->mNumVertices != side * side)
        {
            state.SkipWithError("Assimp did not read the grids as meshes of joined vertices");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    Label(state, shape);
}
#endif

} // namespace

// The range covers the indices of kShapes, which are used unchecked, so it must change along with
// that table.
BENCHMARK(FullLoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
#ifdef HV50_ASSIMP_PEER
BENCHMARK(AssimpImport)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(TinyXmlParse)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
