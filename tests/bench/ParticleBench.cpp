// Particle systems: the animation pass for programs of about 10, 25 and 50 instructions and for
// a program doing LÖVE's standard update (velocity, gravity, colour fade, expiry), a steady
// emitter's whole update, the demo's effect scripts stepped as the effect task steps them, the
// init stream, drawing on the OpenGL device (still and animated textures) and the engine's own
// share of it (quads filled and batched for a device that draws nothing), and one tick of the
// effect task over 100 effect sprites. Run headless:
//   SDL_VIDEODRIVER=offscreen ./ParticleBench
// tests/bench/peer holds the LÖVE script measured side by side (peer/README.md).

#include "core/anim/TAnimatedTexture.h"
#include "core/base/TClock.h"
#include "core/particles/ParticleRandom.h"
#include "core/particles/TLuaParticleSystem.h"
#include "core/particles/TParticleRenderer.h"
#include "core/render/TRenderer.h"
#include "core/render/TRenderer2dScope.h"
#include "core/render/TSurfaceTexture.h"
#include "core/render/TextureGetters.h"
#include "core/ui/TScript.h"
#include "core/ui/TTaskList.h"
#include "game/app/TFxSprite.h"
#include "game/app/TFxSpriteAnimTask.h"
#include "tests/bench/BenchDevice.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace HV50
{
namespace
{

// A statement of six instructions (two pushes, the multiplication, offset, size, assignment).
constexpr char kSixInstructions[] = "pScale:Anim(pScale * 1)\n";

// LÖVE's ParticleSystem update as a particle program.
constexpr char kLoveUpdate[] = "RequireVelocity(); pLife = Allocate(1)\n"
                               "SetNumParticles(%d)\n"
                               "pVelocity:Init(fRange(Vec2(-50, -50), Vec2(50, 50)))\n"
                               "pPosition:Anim(pPosition + fTimeScale(pVelocity))\n"
                               "SetUpGravity(100)\n"
                               "pLife:Anim(pLife + fAge())\n"
                               "pColor:Anim(fAlpha(pColor, fFade(pLife, 1, 1000000000, 0)))\n"
                               "Anim(fExpire(fLess(1000000000, pLife)))\n";

std::string Format(const char* format, int value)
{
    char text[1024];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A system full of particles running a program of `statements` six-instruction statements
// (0: LÖVE's update).
std::unique_ptr<TLuaParticleSystem> MakeSystem(int particles, int statements)
{
    auto system = std::make_unique<TLuaParticleSystem>();
    std::string script;
    if (statements == 0)
        script = Format(kLoveUpdate, particles);
    else
    {
        script =
            Format("SetNumParticles(%d)\npPosition:Anim(pPosition + fTimeScale(Vec2(1, 1)))\n", particles);
        for (int i = 0; i < statements; ++i)
            script += kSixInstructions;
    }
    system->Load(script.c_str());
    system->CreateParticles(static_cast<float>(particles));
    return system;
}

void BM_AnimationPass(benchmark::State& state)
{
    const int particles = static_cast<int>(state.range(0));
    const int statements = static_cast<int>(state.range(1));
    ParticleRandom().Seed(1);
    const auto system = MakeSystem(particles, statements);
    system->SetColumnPasses(state.range(2) != 0);
    for (auto _ : state)
        system->EvaluateAnimStream(16);
    state.counters["instructions"] = static_cast<double>(system->GetAnimStreamSize());
    state.counters["live"] = system->GetCollection().GetCount();
    state.counters["updates_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * particles, benchmark::Counter::kIsRate);
}
// statements 1, 3 and 7 give programs of 13, 25 and 49 instructions; 0 is LÖVE's update.
// columns 1 runs the pass over columns of particles, 0 particle by particle.
BENCHMARK(BM_AnimationPass)
    ->ArgNames({"particles", "statements", "columns"})
    ->ArgsProduct({{1000, 10000, 100000}, {1, 3, 7, 0}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

// A steady emitter as games run one: N particles a second, each living a second, spread over
// the window, with velocity, gravity and a fade, in a buffer of 1.25 N whose records are used
// again and again. One iteration is one update of 16 ms: the script's Update emitting, then
// the animation pass.
constexpr char kSteadyEmitter[] = "RequireVelocity(); pLife = Allocate(1)\n"
                                  "SetNumParticles(%d * 1.25)\n"
                                  "pPosition:Init(fRange(Vec2(0, 0), Vec2(1024, 768)))\n"
                                  "pVelocity:Init(fRange(Vec2(-50, -50), Vec2(50, 50)))\n"
                                  "pPosition:Anim(pPosition + fTimeScale(pVelocity))\n"
                                  "SetUpGravity(100)\n"
                                  "pLife:Anim(pLife + fAge())\n"
                                  "pColor:Anim(fAlpha(pColor, fFade(pLife, 1, 1000, 0)))\n"
                                  "Anim(fExpire(fLess(1000, pLife)))\n"
                                  "local perSecond = NewParticleGenerator()\n"
                                  "function Update(seconds) CreateParticles(perSecond(%d, seconds * 1000)) end\n";

void BM_SteadyEmitter(benchmark::State& state)
{
    const int perSecond = static_cast<int>(state.range(0));
    ParticleRandom().Seed(1);
    TLuaParticleSystem system;
    char script[sizeof kSteadyEmitter + 32];
    std::snprintf(script, sizeof script, kSteadyEmitter, perSecond, perSecond);
    system.Load(script);
    // Settled: two lifetimes, so births and deaths balance.
    for (int ms = 0; ms < 2000; ms += 16)
        system.Update(16);
    double updated = 0;
    for (auto _ : state)
    {
        updated += system.GetCollection().GetCount();
        system.Update(16);
    }
    state.counters["live"] = system.GetCollection().GetCount();
    state.counters["updates_per_second"] = benchmark::Counter(updated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SteadyEmitter)->ArgName("per_second")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

std::int32_t g_now = 0;
std::int32_t FakeNow()
{
    return g_now;
}

// The demo's effect scripts, each on an effect sprite of its own that the effect task steps by
// 12 ms a tick; one iteration is one tick, so one update of the effect. Timing starts once the
// effect has run for `settleMs` (two lifetimes; one for the sparks, which emit for three
// seconds only) and, for the sparks, lasts while they emit: the effect is then made again,
// outside the timing.
const struct
{
    const char* script;
    int settleMs;
    int timedMs;
} kEffects[] = {
    {"fx/menumotes.lua", 6000, 0},
    {"fx/sparks.lua", 1500, 1500},
    {"fx/hints/hog.lua", 3600, 0},
    {"fx/hints/hinttrail.lua", 1000, 0},
};

std::shared_ptr<TFxSprite> StartEffect(const char* script, int settleMs)
{
    auto effect = TFxSprite::Create(0, TString("::") + HV50_DEMO_FOLDER "/" + script, nullptr);
    TDrawSpec spec;
    DrawSpecInit(spec, TVec2(512, 600), 1.0f, 1.0f, 0);
    effect->Draw(spec, 0); // active; no particles yet, so nothing is drawn
    for (int ms = 0; ms < settleMs; ms += TFxSpriteAnimTask::kStepMs)
    {
        g_now += TFxSpriteAnimTask::kStepMs;
        TFxSpriteAnimTask::Current()->Animate();
    }
    return effect;
}

void BM_EffectScript(benchmark::State& state)
{
    const auto& effect = kEffects[state.range(0)];
    state.SetLabel(effect.script);
    TClock::TTimeSource previous = TClock::SetTimeSource(&FakeNow);
    TTaskList tasks;
    TFxSpriteAnimTask::SetTaskList(&tasks);
    ParticleRandom().Seed(1);
    {
        std::shared_ptr<TFxSprite> sprite = StartEffect(effect.script, effect.settleMs);
        double live = 0;
        int timedMs = 0;
        for (auto _ : state)
        {
            live += sprite->GetParticleSystem().GetCollection().GetCount();
            g_now += TFxSpriteAnimTask::kStepMs;
            TFxSpriteAnimTask::Current()->Animate();
            timedMs += TFxSpriteAnimTask::kStepMs;
            if (effect.timedMs > 0 && timedMs >= effect.timedMs)
            {
                state.PauseTiming();
                tasks.DeleteAll();
                sprite = StartEffect(effect.script, effect.settleMs);
                timedMs = 0;
                state.ResumeTiming();
            }
        }
        state.counters["live"] = live / static_cast<double>(state.iterations());
    }
    tasks.DeleteAll();
    TFxSpriteAnimTask::SetTaskList(nullptr);
    TClock::SetTimeSource(previous);
}
// script: 0 fx/menumotes, 1 fx/sparks, 2 fx/hints/hog, 3 fx/hints/hinttrail.
BENCHMARK(BM_EffectScript)->ArgName("script")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_InitStream(benchmark::State& state)
{
    const int particles = static_cast<int>(state.range(0));
    auto system = std::make_unique<TLuaParticleSystem>();
    system->Load(
        Format("SetNumParticles(%d)\npPosition:Init(Vec2(100, 100) + fRange(Vec2(-5, -5), Vec2(5, 5)))\n"
               "pColor:Init(Color(1, 0.5, 0.25, 1))\npScale:Init(fRange(1, 2))\n",
               particles)
            .c_str());
    for (auto _ : state)
    {
        state.PauseTiming();
        system->SetNumParticles(particles);
        state.ResumeTiming();
        system->CreateParticles(static_cast<float>(particles));
    }
    state.counters["particles_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * particles, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InitStream)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_EffectTaskTick(benchmark::State& state)
{
    TClock::TTimeSource previous = TClock::SetTimeSource(&FakeNow);
    TTaskList tasks;
    TFxSpriteAnimTask::SetTaskList(&tasks);
    {
        std::vector<std::shared_ptr<TFxSprite>> effects;
        const char* script =
            "SetNumParticles(50); pPosition:Init(dLocus + fRange(Vec2(-5, -5), Vec2(5, 5)))\n"
            "pPosition:Anim(pPosition + fTimeScale(Vec2(0, -20)))\n"
            "function Update(s) if GetParticleCount() < 50 then CreateParticles(1) end end\n";
        TDrawSpec spec;
        DrawSpecInit(spec, TVec2(0, 0), 1.0f, 1.0f, 0);
        for (int i = 0; i < 100; ++i)
        {
            effects.push_back(TFxSprite::Create(0, script, nullptr));
            effects.back()->Draw(spec, 0); // active; no particles yet, so nothing is drawn
        }
        for (auto _ : state)
        {
            g_now += 12;
            TFxSpriteAnimTask::Current()->Animate();
        }
        state.counters["effects"] = static_cast<double>(TFxSpriteAnimTask::Current()->GetCount());
    }
    tasks.DeleteAll();
    TFxSpriteAnimTask::SetTaskList(nullptr);
    TClock::SetTimeSource(previous);
}
BENCHMARK(BM_EffectTaskTick)->Unit(benchmark::kMicrosecond);

// Drawing on the OpenGL device.
constexpr int kSize = 16;

struct TDrawBench
{
    BenchAssets assets;
    std::shared_ptr<TTexture> texture;
};

// A soft disc per frame, frames side by side; with frames > 0 an animated texture over them.
std::shared_ptr<TTexture> MakeTexture(const BenchAssets& assets, int frames)
{
    const auto sheet =
        CreateBlankTexture(kSize * std::max(frames, 1), kSize, true, TSurfaceTexture::KindPlain);
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    if (sheet == nullptr || !sheet->Lock(pixels, pitch, TTexture::LockWriteOnly))
        return nullptr;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize * std::max(frames, 1); ++x)
        {
            const float d = std::hypot(x % kSize - 7.5f, y - 7.5f) / 8.0f;
            const auto alpha = static_cast<std::uint32_t>(255.0f * std::fmax(0.0f, 1.0f - d));
            pixels[y * pitch + x] = alpha << 24 | 0x00FFC080u;
        }
    sheet->Unlock();
    if (frames == 0)
        return sheet;
    return assets.LoadAnimation(*sheet, "sparks", frames, kSize);
}

bool StartDrawing(TDrawBench& bench, int frames)
{
    if (!bench.assets.Start("particle benchmark", "/tmp/hv50-particles-XXXXXX"))
        return false;
    bench.texture = MakeTexture(bench.assets, frames);
    return bench.texture != nullptr;
}

void StopDrawing(TDrawBench& bench)
{
    bench.texture.reset();
    bench.assets.Stop();
}

std::unique_ptr<TLuaParticleSystem> MakeDrawnSystem(int particles, int frames,
                                                    const std::shared_ptr<TTexture>& texture)
{
    auto system = std::make_unique<TLuaParticleSystem>();
    system->GetRenderer().SetTexture(texture);
    std::string script =
        Format("SetNumParticles(%d)\n", particles) + "pPosition:Init(fRange(Vec2(0, 0), Vec2(1024, 768)))\n";
    if (frames > 1)
        script += Format("pFrame:Init(fRange(0, %d))\n", frames);
    system->Load(script.c_str());
    system->CreateParticles(static_cast<float>(particles));
    return system;
}

void DrawFrame(TLuaParticleSystem& system)
{
    DrawBenchFrame(
        [&system]
        {
            TRenderer2dScope scope;
            const TVec3 offset;
            system.Draw(&offset);
        });
}

std::int64_t CountDrawCalls(int particles, int frames)
{
    return CountOnRecordingDevice(
        [particles, frames](D3DRecordingDevice*& recorder)
        {
            std::int64_t calls = -1;
            TDrawBench bench;
            if (StartDrawing(bench, frames))
            {
                ParticleRandom().Seed(5);
                const auto system = MakeDrawnSystem(particles, frames, bench.texture);
                DrawFrame(*system);
                recorder->ClearCalls();
                DrawFrame(*system);
                calls = CountRecordedDrawCalls(*recorder);
            }
            StopDrawing(bench);
            return calls;
        });
}

void BM_DrawParticles(benchmark::State& state)
{
    const int particles = static_cast<int>(state.range(0));
    const int frames = static_cast<int>(state.range(1));
    const bool finish = state.range(2) != 0;
    const std::int64_t drawCalls = CountDrawCalls(particles, frames);
    TDrawBench bench;
    if (!StartDrawing(bench, frames))
    {
        state.SkipWithError("no OpenGL device");
        StopDrawing(bench);
        return;
    }
    {
        ParticleRandom().Seed(5);
        const auto system = MakeDrawnSystem(particles, frames, bench.texture);
        DrawFrame(*system);
        for (auto _ : state)
        {
            DrawFrame(*system);
            if (finish)
                glFinish();
        }
        state.counters["drawn_per_second"] = benchmark::Counter(
            static_cast<double>(state.iterations()) * particles, benchmark::Counter::kIsRate);
        state.counters["draw_calls_per_frame"] = static_cast<double>(drawCalls);
    }
    StopDrawing(bench);
}
// frames 0: a still texture; 1 and 16: an animated texture of that many frames. finish 1 waits
// for the rasteriser every frame; 0 measures as a frame loop that only presents does.
BENCHMARK(BM_DrawParticles)
    ->ArgNames({"particles", "frames", "finish"})
    ->ArgsProduct({{10000, 60000}, {0, 1, 16}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The engine's own share of drawing: filling the quads and batching them, on the recording
// device, which draws nothing; the rate is per second of this thread's CPU time. What
// BM_DrawParticles takes beyond this is the OpenGL driver's.
void BM_SubmitParticles(benchmark::State& state)
{
    const int particles = static_cast<int>(state.range(0));
    const std::int64_t drawCalls = CountOnRecordingDevice(
        [&state, particles](D3DRecordingDevice*& recorder)
        {
            TDrawBench bench;
            if (!StartDrawing(bench, 0))
            {
                state.SkipWithError("no recording device");
                StopDrawing(bench);
                return std::int64_t{-1};
            }
            ParticleRandom().Seed(5);
            const auto system = MakeDrawnSystem(particles, 0, bench.texture);
            DrawFrame(*system);
            for (auto _ : state)
            {
                recorder->ClearCalls();
                DrawFrame(*system);
            }
            const std::int64_t calls = CountRecordedDrawCalls(*recorder);
            StopDrawing(bench);
            return calls;
        });
    state.counters["submitted_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * particles, benchmark::Counter::kIsRate);
    state.counters["draw_calls_per_frame"] = static_cast<double>(drawCalls);
}
BENCHMARK(BM_SubmitParticles)->ArgName("particles")->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace HV50

BENCHMARK_MAIN();
