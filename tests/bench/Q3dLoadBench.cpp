// Scene-file loading speed: a 34 MB file of ten meshes of 60,000 normal vertices, through the
// whole container load and through the bare parse.

#include "core/files/TFileIndex.h"
#include "core/model3d/Q3dFileParser.h"
#include "core/model3d/TQ3dFile.h"

#include <benchmark/benchmark.h>
#include <google/protobuf/arena.h>
#include <string>

namespace
{

// Builds the scene on the first call and keeps the serialized bytes in a static, so both
// benchmarks read the same data and neither times the building.
const std::string& SceneBytes()
{
    static const std::string bytes = []
    {
        HvProtoBuf::Q3dFile scene;
        for (int m = 0; m < 10; ++m)
        {
            HvProtoBuf::Mesh& mesh = *scene.add_meshes();
            mesh.set_name("mesh" + std::to_string(m));
            for (int i = 0; i < 60000; ++i)
            {
                HvProtoBuf::Vertex& vertex = *mesh.add_vertices();
                // Positions and texture coordinates vary with i, so the vertices differ within a
                // mesh; i = 30000 gives position (30000, 15000, -30000) and uv (0.5, 0.5).
                const float f = static_cast<float>(i);
                vertex.mutable_position()->set_x(f);
                vertex.mutable_position()->set_y(f * 0.5f);
                vertex.mutable_position()->set_z(-f);
                vertex.mutable_normal()->set_x(0);
                vertex.mutable_normal()->set_y(1);
                vertex.mutable_normal()->set_z(0);
                vertex.mutable_uv()->set_x(f / 60000);
                vertex.mutable_uv()->set_y(1 - f / 60000);
                // One index per vertex, in order, so each mesh carries 60,000 indices with values
                // 0 to 59,999.
                mesh.add_indices(static_cast<unsigned>(i));
            }
        }
        return scene.SerializeAsString();
    }();
    return bytes;
}

void FullLoad(benchmark::State& state)
{
    // Fetched before the loop, because the first call pays for building the scene.
    const std::string& bytes = SceneBytes();
    HV50::RegisterMemoryFile("bench.q3d", bytes.data(), bytes.size());
    for (auto _ : state)
    {
        // A new object each time round, so its construction and destruction are timed along with
        // the load.
        HV50::TQ3dFile file("bench.q3d");
        benchmark::DoNotOptimize(file.Load());
    }
    HV50::RegisterMemoryFile("bench.q3d", nullptr, 0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BareParse(benchmark::State& state)
{
    const std::string& bytes = SceneBytes();
    for (auto _ : state)
    {
        // The arena owns the message and releases it at the end of each iteration, so that release
        // is timed too and the message must not be deleted by hand.
        google::protobuf::Arena arena;
        auto* scene = google::protobuf::Arena::CreateMessage<HvProtoBuf::Q3dFile>(&arena);
        benchmark::DoNotOptimize(
            HV50::ParseQ3dFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), *scene));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

} // namespace

BENCHMARK(FullLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
