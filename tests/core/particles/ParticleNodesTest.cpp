/*
 * Evaluates particle nodes one at a time, without a particle system, and checks their values,
 * their failures and what they write. Nodes from the operator and function tables are looked up by
 * name, their arguments are pushed on a value stack as separate entries, and the result is read
 * back from that stack. Further tests reach parameters through the stack, fill it to its limits,
 * and compare random draws with a second generator of the same seed.
 */
#include "core/particles/ParticleNodes.h"

#include "core/particles/ParticleRandom.h"
#include "core/particles/TParticleValueStack.h"
#include "core/particles/TParticleView.h"
#include "tests/core/render/LogCapture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

using TValues = std::vector<std::vector<float>>;

// Searches the operator table before the function table. An unknown name gives null, and the tests
// that dereference the result at once rely on the name being there.
std::shared_ptr<TParticleFunction> Node(const std::string& name)
{
    for (const auto& list : {ParticleOperatorNodes(), ParticleFunctionNodes()})
        for (const TParticleNodeEntry& entry : list)
            if (name == entry.name)
                return entry.factory();
    return nullptr;
}

// Runs one node over the arguments, as a program of pushes and the node would.
struct TNodeRun
{
    float record[16] = {};
    TParticleView view;
    TParticleValueStack stack;

    TNodeRun()
    {
        view.record = record;
        view.recordFloats = 16;
        // Half a second: fTimeScale turns {2, 4} into {1, 2}, and fAge gives 500.
        view.elapsedMs = 500;
    }

    // Returns false when an argument does not fit on the stack or the node fails, and then leaves
    // the result as it was. The stack starts over in each run, but the record and the view keep
    // what earlier runs did to them.
    bool Run(TParticleFunction& node, const TValues& args, std::vector<float>* result = nullptr)
    {
        stack.Clear();
        for (const std::vector<float>& arg : args)
        {
            stack.BeginNode(0);
            if (!stack.Push(arg.data(), static_cast<int>(arg.size())))
                return false;
            stack.EndNode();
        }
        stack.BeginNode(static_cast<std::uint8_t>(args.size()));
        // Noted before the node runs, since its result is read from this position afterwards;
        // Base() is beyond it only if the node left a value.
        const int base = stack.Base();
        const bool ok = node.Evaluate(view, stack);
        stack.EndNode();
        if (ok && result != nullptr)
        {
            result->clear();
            if (stack.Base() > base)
                for (int j = 0; j < stack.ArgComponentsAt(base); ++j)
                    result->push_back(stack.FloatAt(base, j));
        }
        return ok;
    }
};

TEST(ParticleNodesTest, NodeTableResultsAndFailures)
{
    struct TCase
    {
        const char* node;
        TValues args;
        bool ok;
        std::vector<float> result;
    };
    // Operand sizes may differ in one direction: mul takes {1, 2} and {3} and gives {3, 6}, but
    // fails with the lone number first. vindex counts from one, so 2 picks 8 from {7, 8, 9}, while
    // fSelect counts from zero, so 1 picks the second choice, 20. Equal bounds make the result of
    // fRange certain.
    const TCase cases[] = {
        {"add", {{1, 2}, {3, 4}}, true, {4, 6}},
        {"add", {{1, 2}, {3}}, false, {}}, // shorter second operand
        {"sub", {{5, 5}, {1, 2}}, true, {4, 3}},
        {"mul", {{1, 2}, {3}}, true, {3, 6}},
        {"mul", {{3}, {1, 2}}, false, {}},
        {"div", {{4, 2}, {2}}, true, {2, 1}},
        {"unm", {{1, -2}}, true, {-1, 2}},
        {"lt", {{1}, {2}}, true, {1}},
        {"lt", {{2}, {2}}, true, {0}},
        {"le", {{2}, {2}}, true, {1}},
        {"lt", {{1, 1}, {2}}, false, {}},
        {"vindex", {{7, 8, 9}, {2}}, true, {8}},
        {"vindex", {{7, 8, 9}, {4}}, false, {}},
        {"vindex", {{7, 8, 9}, {0}}, false, {}},
        {"fTimeScale", {{2, 4}}, true, {1, 2}},
        {"fAge", {}, true, {500}},
        {"fVec", {{1}, {2}, {3}}, true, {1, 2, 3}},
        {"fVec", {}, false, {}},
        {"fVec", {{1}, {2}, {3}, {4}, {5}}, false, {}},
        {"fSelect", {{1}, {10}, {20}}, true, {20}},
        {"fSelect", {{2}, {10}, {20}}, false, {}},
        {"fSelect", {{-1}, {10}, {20}}, false, {}},
        {"fPick", {}, false, {}},
        {"fPick", {{3, 4}}, true, {3, 4}},
        {"fAlpha", {{1, 0.5f, 0.25f}, {0.75f}}, true, {1, 0.5f, 0.25f, 0.75f}},
        {"fAlpha", {{1, 0.5f}, {0.75f}}, false, {}},
        {"fDistance", {{0, 0}, {3, 4}}, true, {5}},
        {"f2dRotation", {{0}}, true, {1, 0}},
        {"f2dRotation", {{0, 1}}, false, {}},
        {"f2dRadius", {{1}, {1}}, false, {}},
        {"fExpire", {{0}}, true, {0}},
        {"fRange", {{1}, {1, 2}}, false, {}},
        {"fRange", {{2, 3}, {2, 3}}, true, {2, 3}},
        {"assign", {{1, 2}, {-1}, {2}}, false, {}},
        {"assign", {{1, 2}, {15}, {2}}, false, {}}, // past the record
        {"newindex", {{15}, {2}, {1}}, false, {}},
        {"newindex", {{-1}, {1}, {1}}, false, {}},
        {"index", {{15}, {2}}, false, {}},
    };
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(test.node);
        std::shared_ptr<TParticleFunction> node = Node(test.node);
        ASSERT_NE(node, nullptr);
        TNodeRun run;
        std::vector<float> result;
        EXPECT_EQ(run.Run(*node, test.args, &result), test.ok);
        if (test.ok)
        {
            ASSERT_EQ(result.size(), test.result.size());
            for (std::size_t i = 0; i < result.size(); ++i)
                EXPECT_FLOAT_EQ(result[i], test.result[i]);
        }
    }
}

TEST(ParticleNodesTest, AssignmentsAndIndexingWriteAndReadTheRecord)
{
    TNodeRun run;
    std::vector<float> result;
    // The arguments are the values, the offset of the first float counted from zero, and the
    // number of floats.
    ASSERT_TRUE(run.Run(*Node("assign"), {{7, 8}, {3}, {2}}, &result));
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(run.record[3], 7);
    EXPECT_EQ(run.record[4], 8);
    // The bound is the record, not the member: index 2 of offset 3 is float 4.
    ASSERT_TRUE(run.Run(*Node("index"), {{3}, {2}}, &result));
    EXPECT_EQ(result, std::vector<float>{8});
    // Index 3 from offset 3 is float 3 + 3 - 1 = 5, and the assigned value is also the node's
    // result.
    ASSERT_TRUE(run.Run(*Node("newindex"), {{3}, {3}, {9}}, &result));
    EXPECT_EQ(run.record[5], 9);
    EXPECT_EQ(result, std::vector<float>{9});
    ASSERT_TRUE(run.Run(*Node("fExpire"), {{2}}, &result));
    EXPECT_FALSE(run.view.alive);
}

TEST(ParticleNodesTest, FadeInterpolatesAndHoldsTheLastValue)
{
    struct TCase
    {
        TValues args;
        float expected;
    };
    // After the time and the first value come pairs of a segment's length and its end value.
    // Lengths add up: at 1500, with two segments of 1000, the fade is 500 into the second, halfway
    // from 10 to 20, which gives 15. A length with no value after it adds no segment.
    const TCase cases[] = {
        {{{-5}, {0}, {1000}, {10}}, 0},
        {{{0}, {0}, {1000}, {10}}, 0},
        {{{500}, {0}, {1000}, {10}}, 5},
        {{{1000}, {0}, {1000}, {10}}, 10},
        {{{5000}, {0}, {1000}, {10}}, 10},
        {{{50}, {4}}, 4},
        {{{50}, {4}, {100}}, 4},
        {{{500}, {4}, {100}}, 4},
        {{{1500}, {0}, {1000}, {10}, {100}}, 10},
        {{{1500}, {0}, {1000}, {10}, {1000}, {20}}, 15},
    };
    for (const TCase& test : cases)
    {
        TNodeRun run;
        std::vector<float> result;
        ASSERT_TRUE(run.Run(*Node("fFade"), test.args, &result));
        ASSERT_EQ(result.size(), 1u);
        EXPECT_FLOAT_EQ(result[0], test.expected)
            << "t = " << test.args[0][0] << ", arguments " << test.args.size();
    }
}

TEST(ParticleNodesTest, CyclesStepPerEvaluationAndNeverDivideByZero)
{
    // Both cycles go from 0 to 1 with a count of 4. The open one divides by 4 and returns to 0
    // without giving 1; the closed one divides by 3, so its fourth value is 1.
    const std::pair<const char*, std::vector<float>> cases[] = {
        {"fOpenCycle", {0, 0.25f, 0.5f, 0.75f, 0, 0.25f}},
        {"fClosedCycle", {0, 1.0f / 3, 2.0f / 3, 1, 0}},
    };
    for (const auto& [name, expected] : cases)
    {
        std::shared_ptr<TParticleFunction> node = Node(name);
        TNodeRun run;
        for (float value : expected)
        {
            std::vector<float> result;
            ASSERT_TRUE(run.Run(*node, {{0}, {1}, {4}}, &result));
            EXPECT_FLOAT_EQ(result.at(0), value) << name;
        }
    }
    TNodeRun run;
    std::vector<float> result;
    // A count of 0 in an open cycle and of 1 in a closed one would make the divisor zero; both
    // give the first value, 3, instead.
    ASSERT_TRUE(run.Run(*Node("fOpenCycle"), {{3}, {5}, {0}}, &result));
    EXPECT_EQ(result, std::vector<float>{3});
    ASSERT_TRUE(run.Run(*Node("fClosedCycle"), {{3}, {5}, {1}}, &result));
    EXPECT_EQ(result, std::vector<float>{3});
}

TEST(ParticleNodesTest, HslAndIndexReportThroughTheFailureReporter)
{
    LogCapture log;
    TNodeRun run;
    std::vector<float> result;
    EXPECT_FALSE(run.Run(*Node("fHsl"), {{0, 1, 0.5f, 1}, {1}}));
    EXPECT_TRUE(log.Contains("): fHsl: Wrong number of parameters. Expecting 1, found 2"));
    EXPECT_TRUE(log.Contains("ParticleNodes.cpp("));
    EXPECT_FALSE(run.Run(*Node("fHsl"), {{0, 1, 0.5f}}));
    EXPECT_TRUE(log.Contains("fHsl: Parameter not a Color() value"));
    ASSERT_TRUE(run.Run(*Node("fHsl"), {{0, 1, 0.5f, 0.25f}}, &result));
    ASSERT_EQ(result.size(), 4u);
    EXPECT_NEAR(result[0], 1.0f, 1e-5f);
    EXPECT_NEAR(result[1], 0.0f, 1e-5f);
    EXPECT_NEAR(result[3], 0.25f, 1e-5f);
    // Offset 3 with index 14 is float 3 + 14 - 1 = 16, one past the last float of the record.
    EXPECT_FALSE(run.Run(*Node("index"), {{3}, {14}}));
    EXPECT_TRUE(log.Contains("Out of range parameter index [14]"));
    EXPECT_TRUE(run.Run(*Node("fDebug"), {{1, 2}, {3}}));
    EXPECT_TRUE(log.Contains(": Particle Values: (1.000000,2.000000) (3.000000) \n"));
}

// A parameter of two floats, such as an emitter position.
class TTwoFloats final : public TParticleFunction
{
public:
    std::uint8_t GetResultComponents(int, const std::uint8_t*) const override { return 2; }
    bool Evaluate(TParticleView&, TParticleValueStack& stack) override
    {
        const float xy[2] = {5, 6};
        return stack.Push(xy, 2);
    }
};

TEST(ParticleNodesTest, ParametersAreReachedByNegativeOffsets)
{
    LogCapture log;
    TTwoFloats locus;
    locus.SetName("dLocus");
    TParticleFunction* parameters[] = {&locus};
    TNodeRun run;
    // Offset -1 is the first parameter and -2 would be a second, which is not there, so the uses
    // of -2 fail. The parameters stay set although each run clears the stack.
    run.stack.SetParameters(parameters, 1);
    std::vector<float> result;
    ASSERT_TRUE(run.Run(*MakeParticleMemberNode(-1, 2), {}, &result));
    EXPECT_EQ(result, (std::vector<float>{5, 6}));
    EXPECT_FALSE(run.Run(*MakeParticleMemberNode(-2, 2), {}));
    ASSERT_TRUE(run.Run(*Node("index"), {{-1}, {2}}, &result));
    EXPECT_EQ(result, std::vector<float>{6});
    EXPECT_FALSE(run.Run(*Node("index"), {{-1}, {3}}));
    EXPECT_TRUE(log.Contains("Out of range parameter index [3] when indexing dLocus"));
    EXPECT_FALSE(run.Run(*Node("index"), {{-2}, {1}}));
}

TEST(ParticleNodesTest, StackLimitsFailInsteadOfWriting)
{
    TParticleValueStack stack;
    stack.Clear();
    const float four[4] = {1, 2, 3, 4};
    int pushed = 0;
    for (; pushed < 300; ++pushed)
    {
        stack.BeginNode(0);
        if (!stack.Push(four, 4))
            break;
        stack.EndNode();
    }
    EXPECT_EQ(pushed, 255); // 255 entries of 4 floats: exactly 1020 floats
    stack.Clear();
    // With one float in each entry, 255 entries hold far fewer than 1020 floats, so here the
    // number of entries is the limit.
    for (pushed = 0; pushed < 300; ++pushed)
    {
        stack.BeginNode(0);
        if (!stack.Push(1.0f))
            break;
        stack.EndNode();
    }
    EXPECT_EQ(pushed, 255);
    float many[1021] = {};
    stack.Clear();
    stack.BeginNode(0);
    EXPECT_FALSE(stack.Push(many, 1021));
}

TEST(ParticleNodesTest, RangeAndPickDrawFromTheSharedSource)
{
    ParticleRandom().Seed(7);
    TNodeRun run;
    std::vector<float> result;
    ASSERT_TRUE(run.Run(*Node("fRange"), {{0, 10}, {1, 20}}, &result));
    // Repeats the draws in the order the nodes make them: one float for each component of fRange,
    // then one 53-bit real for fPick. A node that draws more often or in another order breaks
    // these checks.
    TRandom reference;
    reference.Seed(7);
    const float u0 = reference.RandomFloat();
    const float u1 = reference.RandomFloat();
    EXPECT_FLOAT_EQ(result[0], u0);
    EXPECT_FLOAT_EQ(result[1], 10 + u1 * 10);
    const double r = reference.NextReal53();
    ASSERT_TRUE(run.Run(*Node("fPick"), {{1}, {2}, {3}}, &result));
    // The real times the three choices, cut to a whole number, is the position: 0.5 gives 1, the
    // choice 2.
    EXPECT_EQ(result, std::vector<float>{static_cast<float>(1 + static_cast<int>(r * 3))});
}

} // namespace
} // namespace HV50
