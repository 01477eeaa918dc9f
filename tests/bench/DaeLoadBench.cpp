// COLLADA loading speed: a 5 MB grid of 32,761 positions and 64,800 triangles with normals and
// texture coordinates, through the whole container load and through TinyXML's parse alone.

#include "core/files/TFileIndex.h"
#include "core/files/XmlFile.h"
#include "core/model3d/TDaeFile.h"
#include "core/model3d/TMesh.h"

#include <benchmark/benchmark.h>
#include <sstream>
#include <string>
#include <tinyxml.h>

namespace
{

constexpr int Side = 181;

const std::string& GridDocument()
{
    static const std::string text = []
    {
        std::ostringstream positions, normals, uvs, corners;
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x)
            {
                positions << x * 0.125f << ' ' << (x * y % 7) * 0.01f << ' ' << y * 0.125f << ' ';
                normals << "0 1 0 ";
                uvs << static_cast<float>(x) / (Side - 1) << ' ' << static_cast<float>(y) / (Side - 1) << ' ';
            }
        for (int y = 0; y + 1 < Side; ++y)
            for (int x = 0; x + 1 < Side; ++x)
            {
                const int a = y * Side + x, b = a + 1, c = a + Side, d = c + 1;
                for (const int corner : {a, c, b, b, c, d})
                    corners << corner << ' ' << corner << ' ' << corner << ' ';
            }
        const int count = Side * Side;
        const auto source = [count](const char* id, const std::string& values, const char* params, int stride)
        {
            std::ostringstream out;
            out << "<source id=\"" << id << "\"><float_array id=\"" << id << "-a\" count=\"" << count * stride
                << "\">" << values << "</float_array><technique_common><accessor source=\"#" << id
                << "-a\" count=\"" << count << "\" stride=\"" << stride << "\">" << params
                << "</accessor></technique_common></source>";
            return out.str();
        };
        const std::string xyz = "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
                                "<param name=\"Z\" type=\"float\"/>";
        const std::string st = "<param name=\"S\" type=\"float\"/><param name=\"T\" type=\"float\"/>";
        std::ostringstream out;
        out << "<?xml version=\"1.0\"?><COLLADA version=\"1.4.1\"><library_geometries><geometry "
               "id=\"grid\"><mesh>"
            << source("pos", positions.str(), xyz.c_str(), 3) << source("nrm", normals.str(), xyz.c_str(), 3)
            << source("uv", uvs.str(), st.c_str(), 2)
            << "<vertices id=\"vtx\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices><triangles "
               "count=\""
            << 2 * (Side - 1) * (Side - 1) << "\"><input semantic=\"VERTEX\" source=\"#vtx\" offset=\"0\"/>"
            << "<input semantic=\"NORMAL\" source=\"#nrm\" offset=\"1\"/><input semantic=\"TEXCOORD\" "
            << "source=\"#uv\" offset=\"2\" set=\"0\"/><p>" << corners.str()
            << "</p></triangles></mesh></geometry></library_geometries></COLLADA>";
        return out.str();
    }();
    return text;
}

void FullLoad(benchmark::State& state)
{
    const std::string& text = GridDocument();
    HV50::RegisterMemoryFile("bench.dae", text.data(), text.size());
    for (auto _ : state)
    {
        HV50::TDaeFile file("bench.dae");
        if (!file.Load() || file.GetMeshes().Size() != 1 ||
            (*file.GetMeshes().Begin())->GetVertexCount() != Side * Side)
        {
            state.SkipWithError("the grid did not load as one mesh of merged vertices");
            break;
        }
    }
    HV50::RegisterMemoryFile("bench.dae", nullptr, 0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void TinyXmlParse(benchmark::State& state)
{
    const std::string& text = GridDocument();
    for (auto _ : state)
    {
        TiXmlDocument document;
        benchmark::DoNotOptimize(HV50::LoadXmlBytes(document, text.data(), text.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

} // namespace

BENCHMARK(FullLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(TinyXmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
