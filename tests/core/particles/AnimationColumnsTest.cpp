#include "core/particles/ParticleNodes.h"
#include "core/particles/ParticleRandom.h"
#include "core/particles/TLuaParticleSystem.h"

#include <bit>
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

// Loads the script into a system with the effect sprite's two parameters and runs it for
// `updates` updates of mixed lengths, from the same seed every time.
TOutcome Run(const std::string& script, bool columns, int updates)
{
    TLuaParticleSystem system;
    system.SetColumnPasses(columns);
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
    const TOutcome reference = Run(script, false, 240);
    const TOutcome columns = Run(script, true, 240);
    EXPECT_EQ(reference.passesInColumns, 0);
    EXPECT_EQ(columns.passesInColumns > 0, expectColumns);
    EXPECT_GT(reference.mostLive, 0);
    EXPECT_EQ(columns.mostLive, reference.mostLive);
    EXPECT_EQ(columns.live, reference.live);
    EXPECT_EQ(columns.bits, reference.bits);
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
        {"fade over segments, at most",
         "pColor:Anim(fFade(pLife, Color(1, 0, 0, 1), 100, Color(0, 1, 0, 1), 200, Color(0, 0, 1, 0)))\n"
         "Anim(fExpire(fLessEqual(250, pLife)))",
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

} // namespace
} // namespace HV50
