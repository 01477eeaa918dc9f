// Skinned vertices per second through a whole pose: the running instance is updated and sampled
// for every bone, the bone chain is posed, and the skin deforms its 60,000 vertices.

#include "core/base/TClock.h"
#include "core/model3d/T3dAnimationInstance.h"
#include "core/model3d/TMeshImpl.h"
#include "core/model3d/TSkeletalAnimation.h"
#include "core/model3d/TSkeleton.h"
#include "core/model3d/TSkinMesh.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace
{

using namespace HV50;

// Skin stores vertex numbers as 16-bit indices, so this can't go above 65,536 without the indices
// wrapping.
constexpr int VertexCount = 60000;
constexpr int JointCount = 40;
constexpr int KeyCount = 16;

// The skeleton, the animation channels and the skin's joint list all take their names from here,
// which keeps the three in agreement.
TString BoneName(int bone)
{
    return TString::Printf("bone%d", bone);
}

// A chain of bones one unit apart along x.
std::shared_ptr<TSkeleton> Chain()
{
    std::vector<TBone> bones;
    for (int b = 0; b < JointCount; ++b)
    {
        TMat4 bind;
        // The offset is relative to the parent, bone b - 1; the root has parent -1 and sits at the
        // origin, so bone 3 rests at x = 3.
        bind.m[0][3] = b == 0 ? 0.0f : 1.0f;
        bones.emplace_back(BoneName(b), BoneName(b), b - 1, bind);
    }
    return std::make_shared<TSkeleton>("chain", std::move(bones));
}

// Every bone sways about z.
std::shared_ptr<TSkeletalAnimation> Sway()
{
    std::vector<TAnimationChannel> channels;
    for (int b = 0; b < JointCount; ++b)
    {
        TAnimationChannel channel;
        channel.bone = BoneName(b);
        for (int k = 0; k < KeyCount; ++k)
        {
            // A quaternion holds the sine and cosine of half the angle, so a half of at most 0.05
            // turns a bone by at most 0.1 radians. Adding b shifts the phase from bone to bone.
            const float half = 0.05f * std::sin(static_cast<float>(k + b));
            channel.rotations.push_back({0, 0, std::sin(half), std::cos(half)});
            // Repeats the bind offset from Chain, so the bones stay one unit apart while they
            // turn.
            channel.translations.push_back({b == 0 ? 0.0f : 1.0f, 0, 0});
            channel.scales.push_back({1, 1, 1});
        }
        channels.push_back(std::move(channel));
    }
    return std::make_shared<TSkeletalAnimation>("sway", std::move(channels), 2.0f);
}

// Spreads the vertices along the chain and ties each to `influences` consecutive joints with equal
// weights that sum to 1.
std::shared_ptr<TSkinMesh> Skin(int influences)
{
    std::vector<TNormalVertex> vertices(VertexCount);
    std::vector<TSkinVertex> weights(VertexCount);
    std::vector<std::uint16_t> indices;
    for (int i = 0; i < VertexCount; ++i)
    {
        const float x = static_cast<float>(JointCount) * static_cast<float>(i) / VertexCount;
        vertices[static_cast<std::size_t>(i)].position = {x, static_cast<float>(i % 7) * 0.1f, 0};
        vertices[static_cast<std::size_t>(i)].normal = {0, 0, -1};
        TSkinVertex& weight = weights[static_cast<std::size_t>(i)];
        for (int k = 0; k < influences; ++k)
        {
            // Vertex 30000 has x = 20, so with two influences it follows joints 20 and 21 at 0.5
            // each. The modulo wraps the far end: joint 39 is paired with joint 0.
            weight.joints[k] = static_cast<std::uint16_t>((static_cast<int>(x) + k) % JointCount);
            weight.weights[k] = 1.0f / static_cast<float>(influences);
        }
    }
    for (int i = 0; i + 2 < VertexCount; i += 3)
        indices.insert(indices.end(), {static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(i + 1),
                                       static_cast<std::uint16_t>(i + 2)});
    std::vector<TString> joints;
    std::vector<TMat4> inverseBinds;
    for (int b = 0; b < JointCount; ++b)
    {
        joints.push_back(BoneName(b));
        TMat4 inverse;
        // Undoes the rest position that Chain gives the bone, the sum of b unit offsets, so the
        // two must change together.
        inverse.m[0][3] = -static_cast<float>(b);
        inverseBinds.push_back(inverse);
    }
    auto inner = std::make_shared<TMeshImpl>("inner", std::move(vertices), std::move(indices), 4);
    return std::make_shared<TSkinMesh>("skin", inner, std::move(weights), joints, inverseBinds);
}

void PoseAndSkin(benchmark::State& state)
{
    const std::shared_ptr<TSkeleton> skeleton = Chain();
    const std::shared_ptr<TSkinMesh> skin = Skin(static_cast<int>(state.range(0)));
    const auto instance = std::make_shared<T3dAnimationInstance>(Sway(), TClock::Create());
    const T3dAnimationInstanceList instances{instance};
    float time = 0.0f;
    for (auto _ : state)
    {
        instance->SetTime(time);
        // Steps through the animation by 0.01 and starts over once past 1.9, which keeps the time
        // below the 2.0 given to Sway.
        time = time > 1.9f ? 0.0f : time + 0.01f;
        // The order matters: the bones are posed from the instance's new time, then their world
        // transforms are updated, and only then does the skin deform by them.
        skeleton->Animate(instances);
        skeleton->UpdateWorld();
        skin->ApplySkeleton(*skeleton);
        benchmark::DoNotOptimize(skin->GetNormalVertices()[VertexCount / 2].position);
    }
    state.counters["vertices/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * VertexCount,
                                                      benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(PoseAndSkin)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
