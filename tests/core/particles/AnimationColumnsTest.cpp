#include "core/particles/ParticleNodes.h"
#include "core/particles/ParticleRandom.h"
#include "core/particles/TLuaParticleSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

// What a run leaves: the live records in list order, their floats as bits (so NaNs compare).
struct TOutcome
{
    std::vector<std::int32_t> live;
    std::vector<std::uint32_t> bits;
    int passesInColumns = 0;
    int mostLive = 0;
};

// How the animation passes run: particle by particle, or in columns whose record floats move in
// tiles (where the processor has them) or one by one.
enum class TPath
{
    ParticleByParticle,
    Columns,
    ColumnsWithoutTiles,
};

// Loads the script into a system with the effect sprite's two parameters and runs it for
// `updates` updates of mixed lengths, from the same seed every time.
TOutcome Run(const std::string& script, TPath path, int updates)
{
    TLuaParticleSystem system;
    system.SetColumnPasses(path != TPath::ParticleByParticle);
    system.SetTiledMoves(path == TPath::Columns);
    const float locus[2] = {320.0f, 240.0f};
    const float up[2] = {0.0f, -1.0f};
    const auto dLocus = MakeParticlePushNode(locus, 2);
    const auto dUp = MakeParticlePushNode(up, 2);
    system.RegisterParameter("dLocus", dLocus.get());
    system.RegisterParameter("dUp", dUp.get());
    ParticleRandom().Seed(75);
    EXPECT_TRUE(system.Load(script.c_str()));
    TOutcome outcome;
    for (int i = 0; i < updates; ++i)
    {
        system.Update(i % 50 == 49 ? 120 : 16 + i % 3);
        outcome.passesInColumns += system.RanInColumns() ? 1 : 0;
        outcome.mostLive = std::max(outcome.mostLive, system.GetCollection().GetCount());
    }
    const TParticleCollection& particles = system.GetCollection();
    for (std::int32_t r = particles.FirstLive(); r != TParticleCollection::kNone; r = particles.NextLive(r))
    {
        outcome.live.push_back(r);
        for (int f = 0; f < particles.GetFloatsPerRecord(); ++f)
            outcome.bits.push_back(std::bit_cast<std::uint32_t>(particles.Record(r)[f]));
    }
    return outcome;
}

void ExpectSameAsParticleByParticle(const std::string& name, const std::string& script, bool expectColumns)
{
    SCOPED_TRACE(name);
    const TOutcome reference = Run(script, TPath::ParticleByParticle, 240);
    EXPECT_EQ(reference.passesInColumns, 0);
    EXPECT_GT(reference.mostLive, 0);
    for (const TPath path : {TPath::Columns, TPath::ColumnsWithoutTiles})
    {
        SCOPED_TRACE(path == TPath::Columns ? "in columns" : "in columns, without tiles");
        const TOutcome columns = Run(script, path, 240);
        EXPECT_EQ(columns.passesInColumns > 0, expectColumns);
        EXPECT_EQ(columns.mostLive, reference.mostLive);
        EXPECT_EQ(columns.live, reference.live);
        EXPECT_EQ(columns.bits, reference.bits);
    }
}

TEST(AnimationColumnsTest, EffectScriptsGiveTheFloatsOfTheParticleByParticleRun)
{
    int scripts = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(HV50_DEMO_FOLDER))
    {
        if (entry.path().extension() != ".lua")
            continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        if (text.str().find("SetNumParticles") == std::string::npos)
            continue;
        ++scripts;
        ExpectSameAsParticleByParticle(entry.path().string(), text.str(), true);
    }
    EXPECT_GE(scripts, 5);
}

TEST(AnimationColumnsTest, EveryNodeKindGivesTheFloatsOfTheParticleByParticleRun)
{
    // More particles than one block holds; they live 600 ms, so passes remove some.
    const std::string setup = "RequireVelocity(); pLife = Allocate(1); SetNumParticles(700)\n"
                              "pVelocity:Init(fRange(Vec2(-50, -50), Vec2(50, 50)))\n"
                              "pPosition:Init(fRange(Vec2(0, 0), Vec2(100, 100)))\n"
                              "function Update(s) CreateParticles(s * 1000) end\n";
    const std::string age = "pLife:Anim(pLife + fAge()); Anim(fExpire(fLess(600, pLife)))\n";
    const struct
    {
        const char* name;
        const char* program;
        bool columns;
    } cases[] = {
        {"velocity, gravity, fade",
         "pPosition:Anim(pPosition + fTimeScale(pVelocity)); SetUpGravity(100)\n"
         "pColor:Anim(fAlpha(pColor, fFade(pLife, 1, 600, 0)))",
         true},
        {"distance, division, difference", "pScale:Anim(fDistance(pPosition, Vec2(5, 7)) / 3 - pScale)",
         true},
        {"rotation, random radius", "pUp:Anim(f2dRotation(pScale * 0.5) + f2dRadius(2))", true},
        {"indexing", "pScale:Anim(pPosition[2] + Vec2(3, 4)[1] + fVec(pColor[1], pLife)[2])", true},
        {"random range, negation", "pPosition:Anim(fRange(pPosition, pPosition + Vec2(1, 1)) - -pUp)", true},
        {"first arguments read where they lie",
         "pScale:Anim(pScale / 2 + 3 * pLife); pPosition:Anim(Vec2(1, 2) - pPosition)", true},
        {"fade over segments, at most",
         "pColor:Anim(fFade(pLife, Color(1, 0, 0, 1), 100, Color(0, 1, 0, 1), 200, Color(0, 0, 1, 0)))\n"
         "Anim(fExpire(fLessEqual(250, pLife)))",
         true},
        {"results computed where they are assigned",
         "pColor:Anim(pColor * fFade(pLife, 1, 600, 0.5)); pScale:Anim(fLess(pScale, 3) + pScale)\n"
         "pUp:Anim(fFade(pScale, pUp, 2, Vec2(1, 0))); pColor:Anim(fAlpha(pColor, pScale))",
         true},
        {"results that read the member they are assigned to",
         "pScale:Anim(pScale * pScale); pPosition:Anim(pUp - pPosition)\n"
         "pUp:Anim(fFade(pLife, pUp, 300, pUp * 2)); pLife:Anim(fFade(pLife, pLife, 700, 0))\n"
         "pColor:Anim(fAlpha(pColor + Color(0.1, 0, 0, 0), pColor)); pColor:Anim(fAlpha(pColor, pColor[1]))",
         true},
        {"a cycle counts per evaluation", "pScale:Anim(fOpenCycle(0, 1, 4))", false},
        {"a parameter", "pPosition:Anim(pPosition + dLocus)", false},
        {"a step that fails", "pScale:Anim(2 * pVelocity)", false},
        {"a node without a column form", "pColor:Anim(fHsl(pColor))", false},
    };
    for (const auto& c : cases)
        ExpectSameAsParticleByParticle(c.name, setup + c.program + "\n" + age, c.columns);
}

TEST(AnimationColumnsTest, ParticlesMadeInOneGoGiveTheFloatsOfTheParticleByParticleRun)
{
    // Records that follow one another move in tiles: blocks that are not a multiple of eight,
    // spans of records floats of one tile and of more, and removals from the list's middle
    // (after which the records no longer follow one another) all keep the floats.
    const std::string setup = "RequireVelocity(); pLife = Allocate(1); SetNumParticles(700)\n"
                              "pVelocity:Init(fRange(Vec2(-50, -50), Vec2(50, 50)))\n"
                              "pPosition:Init(fRange(Vec2(0, 0), Vec2(100, 100)))\n"
                              "CreateParticles(693)\n"
                              "pLife:Anim(pLife + fAge())\n";
    const struct
    {
        const char* name;
        const char* program;
    } cases[] = {
        {"the standard update, none expire",
         "pPosition:Anim(pPosition + fTimeScale(pVelocity)); SetUpGravity(100)\n"
         "pColor:Anim(fAlpha(pColor, fFade(pLife, 1, 600, 0)))"},
        {"position and colour only",
         "pColor:Anim(pColor + Color(0, 0, 0, 0)); pPosition:Anim(pPosition * 2)"},
        {"some expire from the middle",
         "pColor:Anim(fAlpha(pColor, fFade(pLife, 1, 600, 0))); pPosition:Anim(pPosition + pVelocity)\n"
         "Anim(fExpire(fLess(pLife * 40, fDistance(pPosition, Vec2(50, 50)))))"},
    };
    for (const auto& c : cases)
        ExpectSameAsParticleByParticle(c.name, setup + c.program + "\n", true);
}

TEST(AnimationColumnsTest, SteadyEmittersGiveTheFloatsOfTheParticleByParticleRun)
{
    // Particles born every update into a buffer they wrap round many times, dying oldest first
    // (a fixed life), from anywhere (a life of their own), or in bursts of both.
    const std::string motion = "RequireVelocity(); pLife = Allocate(1); pEnd = Allocate(1)\n"
                               "pVelocity:Init(fRange(Vec2(-50, -50), Vec2(50, 50)))\n"
                               "pPosition:Anim(pPosition + fTimeScale(pVelocity)); SetUpGravity(100)\n"
                               "pLife:Anim(pLife + fAge())\n"
                               "pColor:Anim(fAlpha(pColor, fFade(pLife, 0.8, 700, 0.1)))\n";
    const struct
    {
        const char* name;
        const char* program;
    } cases[] = {
        {"a fixed life", "SetNumParticles(300); Anim(fExpire(fLess(700, pLife)))\n"
                         "function Update(s) CreateParticles(s * 400) end"},
        {"lives of their own", "SetNumParticles(300); pEnd:Init(fRange(100, 900)); Anim(fExpire(fLess(pEnd, pLife)))\n"
                               "function Update(s) CreateParticles(s * 400) end"},
        {"bursts into a full buffer", "SetNumParticles(260); pEnd:Init(fRange(300, 700))\n"
                                      "Anim(fExpire(fLess(pEnd, pLife)))\n"
                                      "local n = 0\n"
                                      "function Update(s) n = n + 1; CreateParticles(n % 9 == 0 and 150 or 3) end"},
    };
    for (const auto& c : cases)
        ExpectSameAsParticleByParticle(c.name, motion + c.program + "\n", true);
}

// The float a column step must give, each operation rounded on its own: `volatile` keeps the
// compiler from fusing a multiply and an add here whatever the build's options.
float Fade(float t, float y, float d, float z)
{
    t = std::max(t, 0.0f);
    if (!(t < d))
        return z;
    volatile float fraction = t / d;
    volatile float difference = z - y;
    volatile float step = difference * fraction;
    return y + step;
}

float Distance(float x, float y, float bx, float by)
{
    volatile float dx = x - bx;
    volatile float dy = y - by;
    volatile float xx = dx * dx;
    volatile float yy = dy * dy;
    volatile float sum = 0.0f + xx;
    sum = sum + yy;
    return std::sqrt(sum);
}

TEST(AnimationColumnsTest, MultipliesAndAddsRoundOneByOneInEveryPath)
{
    // Every build gives the same floats: a multiply-add fused into one rounding (as GCC makes
    // them where the processor has FMA, unless told not to) gives other floats than these.
    const std::string script = "pLife = Allocate(1); SetNumParticles(600)\n"
                               "pPosition:Anim(pPosition + fTimeScale(Vec2(13.7, -7.3)))\n"
                               "pLife:Anim(pLife + fAge())\n"
                               "pColor:Anim(fAlpha(pColor, fFade(pLife, 0.83, 9000, 0.11)))\n"
                               "pScale:Anim(fDistance(pPosition, Vec2(0.3, 0.7)))\n"
                               "function Update(s) CreateParticles(1) end\n";
    for (const TPath path : {TPath::ParticleByParticle, TPath::Columns, TPath::ColumnsWithoutTiles})
    {
        SCOPED_TRACE(static_cast<int>(path));
        TLuaParticleSystem system;
        system.SetColumnPasses(path != TPath::ParticleByParticle);
        system.SetTiledMoves(path == TPath::Columns);
        ASSERT_TRUE(system.Load(script.c_str()));
        for (int i = 0; i < 400; ++i)
            system.Update(11 + i % 7);
        const TParticleCollection& particles = system.GetCollection();
        ASSERT_EQ(particles.GetCount(), 400);
        int fractions = 0;
        for (std::int32_t r = particles.FirstLive(); r != TParticleCollection::kNone; r = particles.NextLive(r))
        {
            const float* record = particles.Record(r);
            const float life = record[10];
            ASSERT_EQ(std::bit_cast<std::uint32_t>(record[8]),
                      std::bit_cast<std::uint32_t>(Fade(life, 0.83f, 9000.0f, 0.11f)))
                << "alpha at life " << life;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(record[4]),
                      std::bit_cast<std::uint32_t>(Distance(record[0], record[1], 0.3f, 0.7f)))
                << "distance of " << record[0] << ", " << record[1];
            fractions += life < 9000.0f ? 1 : 0;
        }
        EXPECT_GT(fractions, 300);
    }
}

} // namespace
} // namespace HV50
