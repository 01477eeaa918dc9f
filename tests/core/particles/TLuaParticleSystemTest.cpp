/*
 * Tests the particle system from its script side: Lua statements are compiled into an init and an
 * animation stream of commands, and the tests read the floats these write into particle records.
 * The init stream runs as CreateParticles makes a particle, the animation stream in
 * EvaluateAnimStream, and Update calls the script's own function with the seconds passed. Programs
 * and the particle buffer are therefore set up before particles are created. Later tests cover
 * script errors, script limits and the lpsonescript setting, which makes systems share one Lua
 * state, where script functions act on the system that is bound.
 */
#include "core/particles/TLuaParticleSystem.h"

#include "core/base/Settings.h"
#include "core/base/TStringFormatter.h"
#include "core/particles/ParticleRandom.h"
#include "core/ui/TScript.h"
#include "tests/core/render/LogCapture.h"
#include "tests/core/ui/SteppingScriptClock.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>
#include <utility>
#include <vector>

namespace HV50
{
namespace
{

// Runs Lua text in the system's state and returns global "result" as a number.
double Eval(TLuaParticleSystem& system, const std::string& text)
{
    // In a shared state the script functions act on the bound system, so this one is bound first.
    // A text must set result itself: the global outlives a call, and a value that is no number
    // reads as 0.
    system.Bind();
    EXPECT_TRUE(system.GetScript()->DoLuaString(text.c_str())) << text;
    lua_State* state = system.GetScript()->GetState();
    lua_getglobal(state, "result");
    const double value = lua_tonumber(state, -1);
    lua_pop(state, 1);
    return value;
}

bool IsNil(TLuaParticleSystem& system, const char* global)
{
    lua_State* state = system.GetScript()->GetState();
    lua_pushstring(state, global);
    // A raw read skips any __index on the globals table, so it tells whether the global itself is
    // set and runs no script code.
    lua_rawget(state, LUA_GLOBALSINDEX);
    const bool nil = lua_isnil(state, -1);
    lua_pop(state, 1);
    return nil;
}

float* First(const TLuaParticleSystem& system)
{
    // Needs a live particle, since the index is used unchecked; the front one is the newest.
    // Floats 0 and 1 are pPosition, 2 and 3 pUp, 4 pScale, 5 to 8 pColor, 9 pFrame, and what a
    // script allocates begins at 10.
    const TParticleCollection& particles = system.GetCollection();
    return particles.Record(particles.FirstLive());
}

TEST(TLuaParticleSystemTest, RendererMembersComeFirst)
{
    TLuaParticleSystem system;
    ASSERT_NE(system.GetScript(), nullptr);
    for (int pass = 0; pass < 2; ++pass)
    {
        // Packs the five offsets 0, 2, 4, 5 and 9 into one number, each being the first value
        // returned for its member: 2000 + 400 + 50 + 9 = 2459.
        EXPECT_EQ(Eval(system, "local o = {}; for _, m in ipairs{pPosition, pUp, pScale, pColor, pFrame} do "
                               "o[#o + 1] = GetParticleMemberParts(m) end; "
                               "result = o[1] * 10000 + o[2] * 1000 + o[3] * 100 + o[4] * 10 + o[5]"),
                  0 * 10000 + 2 * 1000 + 4 * 100 + 5 * 10 + 9);
        EXPECT_EQ(system.GetStride(), 10);
        // Setting up the state again must start the layout afresh; offsets carried over from the
        // first pass would show up in the second.
        system.SetupScriptState();
    }
}

TEST(TLuaParticleSystemTest, CompilesVectorSumsAndRunsThemPerParticle)
{
    TLuaParticleSystem system;
    EXPECT_EQ(Eval(system, "pVelocity = Allocate(2); SetNumParticles(4); "
                           "result = CompileParam(Vec2(1, 2) + Vec2(3, 4))"),
              2);
    EXPECT_EQ(system.GetPendingSize(), 3u);
    system.GetScript()->DoLuaString("AccumulateAnimStream()");
    // Into a member, through the stream.
    system.GetScript()->DoLuaString("pVelocity:Init(Vec2(1, 2) + Vec2(3, 4)); pPosition:Anim(pPosition + "
                                    "fTimeScale(pVelocity)); pScale:Anim(pVelocity * 2)");
    system.CreateParticles(1);
    ASSERT_EQ(system.GetCollection().GetCount(), 1);
    // pVelocity is the first allocation after the ten built-in floats, so it sits at 10 and 11 and
    // holds (1 + 3, 2 + 4).
    EXPECT_EQ(First(system)[10], 4);
    EXPECT_EQ(First(system)[11], 6);
    // 500 ms scale the velocity (4, 6) by 0.5, which moves the position from (0, 0) to (2, 3). The
    // scale has room for one float and gets the first, 4 x 2 = 8.
    system.EvaluateAnimStream(500);
    EXPECT_FLOAT_EQ(First(system)[0], 2);
    EXPECT_FLOAT_EQ(First(system)[1], 3);
    // member times number works; number times member fails and leaves the scale as it was
    EXPECT_FLOAT_EQ(First(system)[4], 8);
    system.GetScript()->DoLuaString("pScale:Anim(2 * pVelocity)");
    // Planting a 1 shows that the earlier statement still runs: the 8 below can only have been
    // written again by it.
    First(system)[4] = 1;
    system.EvaluateAnimStream(0);
    EXPECT_FLOAT_EQ(First(system)[4], 8);
}

TEST(TLuaParticleSystemTest, OddTablesCompileNothingAndUnknownCommandsRunNothing)
{
    LogCapture log;
    TLuaParticleSystem system;
    // A table of five numbers and a table of one both give no return value at all. The second
    // count is weighted by 10, so that a wrong sum tells which of the two returned something.
    EXPECT_EQ(Eval(system, "result = select('#', CompileParam({1, 2, 3, 4, 5})) + 10 * select('#', "
                           "CompileParam({5}))"),
              0);
    EXPECT_EQ(system.GetPendingSize(), 0u);
    EXPECT_EQ(Eval(system,
                   "alerts = ''; _ALERT = function(m) alerts = alerts .. m end; "
                   "SetNumParticles(2); pScale:Init(CreateValue('fNoSuchNode', {1}) + 1); result = 0"),
              0);
    lua_State* state = system.GetScript()->GetState();
    lua_getglobal(state, "alerts");
    // The handler appends its messages, so equality also shows that it was called just once.
    EXPECT_STREQ(lua_tostring(state, -1), "Type not found: fNoSuchNode");
    lua_pop(state, 1);
    EXPECT_EQ(system.GetInitStreamSize(), 0u);
    EXPECT_EQ(system.GetPendingSize(), 0u);
    EXPECT_TRUE(log.Contains("Particle program dropped"));
    // The next program compiles and runs again.
    system.GetScript()->DoLuaString("pScale:Init(3)");
    system.CreateParticles(1);
    EXPECT_EQ(First(system)[4], 3);
}

TEST(TLuaParticleSystemTest, EmissionCarriesTheRemainder)
{
    TLuaParticleSystem system;
    // There is no buffer yet, so nothing is made, and the request must not be saved up for the
    // time when there is one.
    system.CreateParticles(5);
    EXPECT_EQ(system.GetCollection().GetCount(), 0);
    EXPECT_EQ(system.GetAccumulator(), 0.0f);
    system.GetScript()->DoLuaString("SetNumParticles(10)");
    // The total follows the running sum rounded up: 2.5 makes 3, 2.9 still 3, and 3.1 makes 4.
    const std::pair<float, int> steps[] = {{2.5f, 3}, {0.4f, 3}, {0.2f, 4}};
    for (const auto& [count, total] : steps)
    {
        system.CreateParticles(count);
        EXPECT_EQ(system.GetCollection().GetCount(), total) << count;
    }
    // A NaN makes nothing and must not stick in the accumulator, where it would spoil each later
    // sum; the 100 after it still fills the buffer.
    system.CreateParticles(std::nanf(""));
    EXPECT_EQ(system.GetCollection().GetCount(), 4);
    system.CreateParticles(100);
    EXPECT_EQ(system.GetCollection().GetCount(), 10);
    // Of the 100 asked for only 6 fit, and the rest is forgotten instead of being made as soon as
    // places fall free.
    EXPECT_EQ(system.GetAccumulator(), 0.0f);
    system.GetScript()->DoLuaString("SetNumParticles(10)");
    EXPECT_EQ(system.GetCollection().GetCount(), 0);
}

// The pScale of every live particle, in live-list order.
std::vector<float> Scales(const TLuaParticleSystem& system)
{
    const TParticleCollection& particles = system.GetCollection();
    std::vector<float> scales;
    for (std::int32_t r = particles.FirstLive(); r != TParticleCollection::kNone; r = particles.NextLive(r))
        scales.push_back(particles.Record(r)[4]);
    return scales;
}

TEST(TLuaParticleSystemTest, NewParticlesComeFirstAndExpiredOnesLeaveTheRestInOrder)
{
    TLuaParticleSystem system;
    // A particle expires once its scale is above 1; at exactly 1.0 it stays.
    system.GetScript()->DoLuaString("SetNumParticles(4); Anim(fExpire(fLess(1, pScale)))");
    const TParticleCollection& particles = system.GetCollection();
    for (int i = 1; i <= 4; ++i)
    {
        system.CreateParticles(1);
        particles.Record(particles.FirstLive())[4] = 0.25f * static_cast<float>(i);
    }
    EXPECT_EQ(Scales(system), (std::vector<float>{1.0f, 0.75f, 0.5f, 0.25f}));
    system.CreateParticles(1);
    EXPECT_EQ(particles.GetCount(), 4);
    // The second and the last expire.
    particles.Record(particles.NextLive(particles.FirstLive()))[4] = 5;
    // The loop leaves last at the back of the list, on the oldest particle. The scales are then 1,
    // 5, 0.5 and 6, so 1 and 0.5 survive.
    float* last = particles.Record(particles.FirstLive());
    for (std::int32_t r = particles.FirstLive(); r != TParticleCollection::kNone; r = particles.NextLive(r))
        last = particles.Record(r);
    last[4] = 6;
    system.EvaluateAnimStream(16);
    EXPECT_EQ(Scales(system), (std::vector<float>{1.0f, 0.5f}));
    // Two places are free. The newest particle is set to 0.125; the other newcomer keeps the scale
    // of 1 that a particle gets without an Init, which is the first of the two 1.0 values.
    system.CreateParticles(2);
    particles.Record(particles.FirstLive())[4] = 0.125f;
    EXPECT_EQ(Scales(system), (std::vector<float>{0.125f, 1.0f, 1.0f, 0.5f}));
}

TEST(TLuaParticleSystemTest, AllocateAndParticleCountsStayInBounds)
{
    LogCapture log;
    TLuaParticleSystem system;
    // Ten built-in floats and 245 more fill the 255 of a record exactly, so a exists and b is nil:
    // 1 + 0.
    EXPECT_EQ(Eval(system, "a = Allocate(245); b = Allocate(1); result = (a and 1 or 0) + (b and 10 or 0)"),
              1);
    EXPECT_TRUE(log.Contains("Allocate(1): a particle record holds at most 255 floats"));
    EXPECT_EQ(system.GetStride(), 255);
    system.GetScript()->DoLuaString("SetNumParticles(-5)");
    EXPECT_EQ(system.GetCollection().GetCapacity(), 0);
    system.GetScript()->DoLuaString("SetNumParticles(1e12)");
    EXPECT_EQ(system.GetCollection().GetCapacity(),
              static_cast<std::int32_t>(TLuaParticleSystem::kMaxBufferFloats / 255));
    EXPECT_TRUE(log.Contains("SetNumParticles("));
    // A write past the record fails instead of landing outside it.
    system.GetScript()->DoLuaString("SetNumParticles(2); a:Init(Vec2(1, 2)); pPosition:Init(Vec2(7, 7))");
    system.CreateParticles(1);
    EXPECT_EQ(First(system)[0], 7);
}

// Constants and members are pushed by the pass itself, not by their nodes: the same bounds hold.
TEST(TLuaParticleSystemTest, PushedOperandsStayWithinRecordAndStack)
{
    TLuaParticleSystem system;
    // A member allocated after the buffer lies past its records: reading it ends the program,
    // so the statement before it lands and the one after it does not.
    system.GetScript()->DoLuaString("SetNumParticles(2); late = Allocate(1); pScale:Init(2); "
                                    "pFrame:Init(late); pScale:Init(3)");
    // The buffer was made with records of ten floats, 0 to 9, and late then got offset 10.
    system.CreateParticles(1);
    ASSERT_EQ(system.GetCollection().GetCount(), 1);
    EXPECT_EQ(First(system)[4], 2);
    // fPick of 300 operands passes the stack's 255 entries (and, four floats each, its 1020
    // floats): the program ends there. Of 200 it runs.
    for (const char* constructor : {"Vec2(1, 1)", "Color(1, 1, 1, 1)"})
        for (const int operands : {300, 200})
        {
            system.SetupScriptState();
            // 300 of the two-float vectors are 600 floats and pass only the entry limit; 300
            // colours are 1200 and pass both, while 200 colours, 800 floats, fit. The operands are
            // all alike, so whichever one fPick picks, [1] gives 1.
            const std::string script = "SetNumParticles(1); local t = {}; for i = 1, " +
                                       std::to_string(operands) + " do t[i] = " + constructor +
                                       " end; pScale:Init(2); pPosition:Init(fPick(unpack(t))[1])";
            system.GetScript()->DoLuaString(script.c_str());
            system.CreateParticles(1);
            ASSERT_EQ(system.GetCollection().GetCount(), 1);
            EXPECT_EQ(First(system)[4], 2) << constructor;
            EXPECT_EQ(First(system)[0], operands == 300 ? 0 : 1) << constructor << " " << operands;
        }
}

// Scripts reach no metatable of the engine's member handles, so none can give them a finalizer,
// which Lua would run outside the script limits; the operators still work.
TEST(TLuaParticleSystemTest, MemberHandlesHideTheirMetatable)
{
    TLuaParticleSystem system;
    EXPECT_EQ(Eval(system, "result = (getmetatable(pScale) == false and ParticleMemberMT == nil) and 1 or 0"),
              1);
    // The operators live in the hidden metatable, so this shows that it is hidden, not gone.
    EXPECT_EQ(Eval(system, "result = (pScale + 1).cmd == 'add' and 1 or 0"), 1);
}

TEST(TLuaParticleSystemTest, LibraryHelpers)
{
    TLuaParticleSystem system;
    // Each call adds a decimal digit: 101 reads 0, 1, 0, 1, one particle on every second call.
    EXPECT_EQ(Eval(system, "local g = NewParticleGenerator(); result = 0; "
                           "for i = 1, 4 do result = result * 10 + g(10, 50) end"),
              101);
    // The digits are 0, 0, 0, 1: the first true comes on the fourth call, when the three calls
    // before it have already added up to 1.2.
    EXPECT_EQ(Eval(system, "local t = NewTimeout(1); result = 0; "
                           "for i = 1, 4 do result = result * 10 + (t(0.4) and 1 or 0) end"),
              1);
    // An index inside the vector gives the plain number at once; one past its end gives a vindex
    // command instead.
    EXPECT_EQ(Eval(system, "result = Vec2(1, 2)[1]"), 1);
    EXPECT_EQ(Eval(system, "local v = Vec2(1, 2)[3]; result = v.cmd == 'vindex' and 1 or 0"), 1);
    EXPECT_EQ(Eval(system, "result = ParticlesPerSecond ~= nil and 1 or 0"), 1);
    // The global Init feeds the animation stream.
    system.GetScript()->DoLuaString("Init(fExpire(1))");
    EXPECT_EQ(system.GetInitStreamSize(), 0u);
    EXPECT_EQ(system.GetAnimStreamSize(), 2u); // the push of 1 and fExpire
    EXPECT_EQ(Eval(system, "SetBlendMode(kBlendAdditiveAlpha); result = 0"), 0);
}

TEST(TLuaParticleSystemTest, LoadRunsTextAndUpdatesCallTheScript)
{
    TLuaParticleSystem system;
    EXPECT_TRUE(system.Load(
        "SetNumParticles(8); pScale:Init(2); "
        "function Update(s) CreateParticles(s * 100); if GetParticleCount() >= 4 then Done() end end"));
    EXPECT_FALSE(system.IsDone());
    // 20 ms reach the script as 0.02, and times 100 that is 2 particles. The second update brings
    // the count to 4, where the script calls Done.
    system.Update(20);
    EXPECT_EQ(system.GetCollection().GetCount(), 2);
    EXPECT_EQ(First(system)[4], 2);
    system.Update(20);
    EXPECT_TRUE(system.IsDone());
    EXPECT_FALSE(system.Load("no/such/file.lua"));
}

// The number the script's Update gets for each of these updates, and the one the text
// "Update(%f);" would give it, as bits.
std::vector<std::pair<std::uint64_t, std::uint64_t>> UpdateSeconds(TLuaParticleSystem& system,
                                                                   const std::vector<int>& updates)
{
    std::vector<std::pair<std::uint64_t, std::uint64_t>> seconds;
    lua_State* state = system.GetScript()->GetState();
    for (const int ms : updates)
    {
        system.Update(ms);
        // Rounds the seconds to six decimals and lets Lua parse them, which is the value a call
        // written out as text would pass.
        const std::string text =
            TStringFormatter::Format("textForm = %f", static_cast<double>(static_cast<float>(ms) / 1000.0f))
                .c_str();
        system.GetScript()->DoLuaString(text.c_str());
        lua_getglobal(state, "got");
        lua_getglobal(state, "textForm");
        // textForm was pushed last, so it is at -1 and got at -2. Bits are compared because ==
        // takes 0 and -0 for equal.
        seconds.emplace_back(std::bit_cast<std::uint64_t>(lua_tonumber(state, -2)),
                             std::bit_cast<std::uint64_t>(lua_tonumber(state, -1)));
        lua_pop(state, 2);
    }
    return seconds;
}

TEST(TLuaParticleSystemTest, UpdateHandsTheScriptTheSecondsItsTextFormWould)
{
    // Steps of every length up to a few seconds (where the float of the seconds is exact to six
    // decimals and where it is not), and far beyond.
    std::vector<int> updates = {0, -1, -12, -4097, 65535, 100003, 1234567, 98765432, 2147483647, -2147483647};
    for (int ms = 1; ms < 20000; ms += 3)
        updates.push_back(ms);
    for (const bool shared : {false, true})
    {
        SCOPED_TRACE(shared ? "shared state" : "own state");
        // Set before the construction, so that the new system takes it up; IsSharedState confirms
        // it.
        SetSetting("lpsonescript", shared ? "1" : "0");
        TLuaParticleSystem system;
        ASSERT_TRUE(system.Load("function Update(s) got = s end"));
        ASSERT_EQ(system.IsSharedState(), shared);
        int index = 0;
        for (const auto& [got, textForm] : UpdateSeconds(system, updates))
            ASSERT_EQ(got, textForm) << updates[index++] << " ms";
    }
    SetSetting("lpsonescript", "0");
}

TEST(TLuaParticleSystemTest, UpdateErrorsAreLoggedAsTheTextFormLogsThem)
{
    // An error in Update, Update missing, and an error handler that hands back its message
    // (which DoLuaString then reports under the text it ran).
    const struct
    {
        const char* name;
        const char* script;
        std::vector<std::string> logged;
    } cases[] = {
        {"an error",
         "function Update(s) error('no more ' .. s) end",
         {"Lua error: [string ", "]:2: no more 0.012"}},
        {"no Update",
         "Update = nil",
         {"Lua error: [string \"Update(0.012000);\"]:1: attempt to call global 'Update' (a nil value)"}},
        {"a handler with a message",
         "_ALERT = function(m) return 'handled: ' .. m end; function Update(s) error('no more ' .. s) end",
         {"DoLuaString Update(0.012000); Lua Error: handled: [string ",
          "]:2: no more 0.012\n\twhen running"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        TLuaParticleSystem system;
        ASSERT_TRUE(
            system.Load(std::string("SetNumParticles(4); pScale:Init(3)\n").append(c.script).c_str()));
        system.CreateParticles(1);
        system.Update(12);
        for (const std::string& text : c.logged)
            EXPECT_TRUE(log.Contains(text)) << text << " in\n" << log.Text();
        // The system carries on: the Lua stack is as it was, and the next update runs.
        EXPECT_EQ(lua_gettop(system.GetScript()->GetState()), 0);
        system.Update(12);
        EXPECT_EQ(system.GetCollection().GetCount(), 1);
    }
}

TEST(TLuaParticleSystemTest, RandomFunctionsDrawFromTheSharedSource)
{
    TLuaParticleSystem system;
    // The shared source is seeded after the system is built, so nothing drawn during construction
    // can shift the sequence. The reference then makes the same draws in the same order, the range
    // first and the float second.
    ParticleRandom().Seed(3);
    TRandom reference;
    reference.Seed(3);
    const int expected = RandomRange(reference, 5, 9);
    EXPECT_EQ(Eval(system, "result = RandomRange(5, 9)"), expected);
    EXPECT_FLOAT_EQ(static_cast<float>(Eval(system, "result = RandomFloat()")), reference.RandomFloat());
}

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// An effect whose script the limits stopped, in its Update or while loading, for its time or at
// the memory limit, ends: it is done, its particles are gone, one line says so, and its script
// never runs again, neither its Update nor a new load. Each runs in its own state and in the
// state all effects share, where the other effects go on.
TEST(TLuaParticleSystemTest, EffectWhoseScriptWasStoppedEndsAndRunsNoMore)
{
    const SteppingScriptClock clock;
    // 16 << 20 bytes are 16 MB, while one string.rep below asks for 100 million bytes, so the
    // memory case passes the limit on its first turn.
    TScriptLimits::SetLimits(16u << 20, TScriptLimits::DefaultTimeLimitMs);
    constexpr char timeStop[] = "ran for more than 10 s without waiting; stopped";
    const struct
    {
        const char* what;
        const char* script;
        const char* logged;
    } cases[] = {
        {"in its Update",
         "SetNumParticles(4); pScale:Init(3); CreateParticles(2)\n"
         "function Update(s) updates = (updates or 0) + 1 if updates == 2 then while true do end end end",
         timeStop},
        {"while loading",
         "SetNumParticles(4); pScale:Init(3); CreateParticles(2)\n"
         "function Update(s) updates = (updates or 0) + 1 end\nwhile true do end",
         timeStop},
        {"at the memory limit",
         "SetNumParticles(4); pScale:Init(3); CreateParticles(2)\n"
         "function Update(s) updates = (updates or 0) + 1\n"
         "  local t = {} while true do t[#t + 1] = string.rep('x', 1e8) end\n"
         "end",
         "memory limit of 16 MB is reached"},
        {"in the lookup of its Update",
         "SetNumParticles(4); pScale:Init(3); CreateParticles(2)\n"
         "updates = 0 Update = nil\n"
         "setmetatable(_G, {__index = function(t, k) if k:find('^Update') then while true do end end end})",
         timeStop},
    };
    for (const bool shared : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (shared ? ", shared state" : ", own state"));
            SetSetting("lpsonescript", shared ? "1" : "0");
            LogCapture log;
            // Runs next to the effect that gets stopped, in the same Lua state when shared, to
            // show that a stop ends one effect and not the state.
            TLuaParticleSystem other;
            ASSERT_TRUE(other.Load("function Update(s) otherUpdates = (otherUpdates or 0) + 1 end"));
            TLuaParticleSystem system;
            // The result is not checked, because one of the cases is stopped inside this very
            // call.
            system.Load(c.script);
            // Four rounds go past the second, where the first case is stopped, so a script that
            // still ran would be called twice more.
            for (int i = 0; i < 4; ++i)
            {
                system.Update(10);
                other.Update(10);
            }
            EXPECT_TRUE(system.IsDone());
            EXPECT_EQ(system.GetCollection().GetCount(), 0);
            EXPECT_EQ(Count(log.Text(), "TLuaParticleSystem: the effect of a script text was stopped by the "
                                        "script limits; it ends"),
                      1)
                << log.Text();
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
            EXPECT_FALSE(system.Load("stillRuns = 1"));
            EXPECT_TRUE(IsNil(system, "stillRuns"));
            // The highest count is 2, from the script that loops in its second update. The memory
            // case stops at 1, and the other two never get into their Update.
            EXPECT_LE(Eval(system, "result = updates or 0"), 2) << "its Update ran after the stop";
            EXPECT_EQ(Eval(other, "result = otherUpdates"), 4);
            EXPECT_FALSE(other.IsDone());
        }
    SetSetting("lpsonescript", "0");
    // The limits hold for scripts beyond this test, so the defaults are put back.
    TScriptLimits::SetLimits(TScriptLimits::DefaultMemoryLimit, TScriptLimits::DefaultTimeLimitMs);
}

class SharedStateTest : public ::testing::Test
{
protected:
    // Turned on before the test body builds its systems and off once they are gone.
    void SetUp() override { SetSetting("lpsonescript", "1"); }
    void TearDown() override { SetSetting("lpsonescript", "0"); }
};

TEST_F(SharedStateTest, SystemsKeepTheirOwnUpdatesAndCounts)
{
    LogCapture log;
    const char* script = "SetNumParticles(10); function Update(s) CreateParticles(1) end";
    auto first = std::make_unique<TLuaParticleSystem>();
    auto second = std::make_unique<TLuaParticleSystem>();
    ASSERT_EQ(first->GetScript(), second->GetScript());
    const std::uint32_t a = first->GetSharedIndex();
    const std::uint32_t b = second->GetSharedIndex();
    EXPECT_EQ(b, a + 1);
    ASSERT_TRUE(first->Load(script));
    ASSERT_TRUE(second->Load(script));
    // Both scripts define a function called Update. Each system keeps its own under that name with
    // its index added, so the second load does not replace the first one's.
    EXPECT_FALSE(IsNil(*first, ("Update" + std::to_string(a)).c_str()));
    EXPECT_FALSE(IsNil(*first, ("Update" + std::to_string(b)).c_str()));
    // Each update makes one particle in the system being updated, though both scripts call the
    // same CreateParticles.
    first->Update(10);
    first->Update(10);
    second->Update(10);
    EXPECT_EQ(first->GetCollection().GetCount(), 2);
    EXPECT_EQ(second->GetCollection().GetCount(), 1);
    // The last-registered system goes; the other one's functions act on it alone.
    second.reset();
    EXPECT_TRUE(IsNil(*first, ("Update" + std::to_string(b)).c_str()));
    first->Update(10);
    EXPECT_EQ(first->GetCollection().GetCount(), 3);
    EXPECT_EQ(Eval(*first, "result = GetParticleCount()"), 3);
}

TEST_F(SharedStateTest, CallsAfterTheLastSystemIsGoneDoNothing)
{
    LogCapture log;
    auto first = std::make_unique<TLuaParticleSystem>();
    auto second = std::make_unique<TLuaParticleSystem>();
    TScript* script = first->GetScript();
    // The script pointer came from the first system, which stays alive, so it is still good after
    // this. The text is then run directly, because Eval would bind a system first and hide the
    // case.
    second.reset();
    // Nothing bound the state to the first system since: the call must not reach the freed one.
    script->DoLuaString("result = GetParticleCount()");
    EXPECT_TRUE(log.Contains("called without a particle system"));
}

} // namespace
} // namespace HV50
