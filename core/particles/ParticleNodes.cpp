/*
 * Implements the nodes that particle expressions are built from. A node reads its arguments from
 * the current frame of a TParticleValueStack and replaces them with its result through Push or
 * Commit; assign and fDebug push no result. Evaluate returns false on arguments it cannot use, and
 * GetResultComponents tells the result's size from the argument sizes without evaluating. Callers
 * reach the classes through the two name tables or the two Make functions at the end, and a node
 * that can also run over columns names its operation through GetColumnOp.
 */
#include "core/particles/ParticleNodes.h"

#include "core/base/TColor.h"
#include "core/base/TFailure.h"
#include "core/base/TStringFormatter.h"
#include "core/particles/ParticleRandom.h"
#include "core/particles/TParticleValueStack.h"
#include "core/particles/TParticleView.h"

#include <cmath>
#include <cstring>

namespace HV50
{
namespace
{

// Class identity and the factory of one named node class.
template <class Node> class TNamedNode : public TParticleFunction
{
public:
    // The address of the static identifies the class, not its value: each Node instantiates the
    // template anew and so has a static of its own.
    static const void* ClassId()
    {
        static const char id = 0;
        return &id;
    }
    // Needs a default constructor. FPush and FGetParticleParam take constructor arguments, so they
    // derive from TParticleFunction directly and are made by the Make functions instead.
    static std::shared_ptr<TParticleFunction> Create() { return std::make_shared<Node>(); }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || TParticleFunction::IsKindOf(classId);
    }
};

// Result size of nodes whose result has the size of their first argument.
std::uint8_t FirstCount(int argCount, const std::uint8_t* counts)
{
    // FIndex asks a parameter for its size with no arguments and null counts; for nodes that use
    // this helper the answer is then 0.
    return argCount > 0 && counts != nullptr ? counts[0] : 0;
}

// Converts toward zero: 2.9 gives 2 and -2.9 gives -2. Casting a float outside the range of int is
// undefined in C++, so such values become the nearest limit instead; NaN fails both comparisons
// and becomes INT32_MIN.
int Truncate(float value)
{
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return value > 0.0f ? INT32_MAX : INT32_MIN;
    return static_cast<int>(value);
}

// A constant of one to four floats, copied in so that the caller's array need not outlive the
// node. The constructor relies on MakeParticlePushNode to check the count, because m_values has
// room for four.
class FPush final : public TParticleFunction
{
public:
    FPush(const float* values, int count) : m_count(count)
    {
        std::memcpy(m_values, values, count * sizeof(float));
    }
    std::uint8_t GetResultComponents(int, const std::uint8_t*) const override
    {
        return static_cast<std::uint8_t>(m_count);
    }
    bool Evaluate(TParticleView&, TParticleValueStack& stack) override
    {
        return stack.Push(m_values, m_count);
    }

private:
    float m_values[4] = {};
    int m_count;
};

// Reads a value that lies in the particle's record or is supplied as a parameter; the sign of the
// offset tells which. Zero and up is a position in the record's floats, while negative offsets
// number the parameters: -1 is parameter 0, -2 is parameter 1.
class FGetParticleParam final : public TParticleFunction
{
public:
    FGetParticleParam(int offset, int count) : m_offset(offset), m_count(count) {}
    std::uint8_t GetResultComponents(int, const std::uint8_t*) const override
    {
        return static_cast<std::uint8_t>(m_count);
    }
    bool Evaluate(TParticleView& view, TParticleValueStack& stack) override
    {
        if (m_offset >= 0)
        {
            // A value may end exactly at the record's end: with 8 floats, offset 6 and count 2
            // fit, offset 7 and count 2 do not.
            if (m_offset + m_count > view.recordFloats)
                return false;
            return stack.Push(view.record + m_offset, m_count);
        }
        // The parameter is a node itself. It is evaluated with the same view and stack, so what it
        // pushes becomes the result here.
        TParticleFunction* parameter = stack.GetParameter(-m_offset - 1);
        return parameter != nullptr && parameter->Evaluate(view, stack);
    }

private:
    int m_offset;
    int m_count;
};

// Writes the first argument's floats into the record, starting at the offset given by the second.
// It pushes nothing, in line with its result size of 0; its effect shows only in the record.
class FAssign final : public TNamedNode<FAssign>
{
public:
    const char* GetClassName() const override { return "FAssign"; }
    TParticleColumnOp GetColumnOp() const override { return TParticleColumnOp::Assign; }
    std::uint8_t GetResultComponents(int, const std::uint8_t*) const override { return 0; }
    bool Evaluate(TParticleView& view, TParticleValueStack& stack) override
    {
        if (stack.ArgCount() != 3 || stack.ArgComponents(1) < 1)
            return false;
        const int offset = Truncate(stack.Arg(1)[0]);
        const int count = stack.ArgComponents(0);
        // The whole value must fit before the first float is written, so a refused assignment
        // leaves the record as it was.
        if (offset < 0 || offset + count > view.recordFloats)
            return false;
        const float* value = stack.Arg(0);
        float* target = view.record + offset;
        for (int i = 0; i < count; ++i)
            target[i] = value[i];
        return true;
    }
};

// Component-wise a op b over the first argument's floats; b must be as long.
template <class Node, class Op> class FBinary : public TNamedNode<Node>
{
public:
    std::uint8_t GetResultComponents(int n, const std::uint8_t* counts) const override
    {
        return FirstCount(n, counts);
    }
    bool Evaluate(TParticleView&, TParticleValueStack& stack) override
    {
        if (stack.ArgCount() != 2)
            return false;
        const int count = stack.ArgComponents(0);
        if (stack.ArgComponents(1) < count)
            return false;
        // Result() is where the first argument already lies, so the loop works in place and reads
        // each a[i] just before overwriting it. The result is as long as the first argument, so it
        // does not run into b; Commit then keeps those floats.
        float* a = stack.Result();
        const float* b = stack.Arg(1);
        for (int i = 0; i < count; ++i)
            a[i] = Op()(a[i], b[i]);
        return stack.Commit(count);
    }
};

// The operations are types, not function pointers, so FBinary and FScale can share one loop and
// still have the operation compiled into it.
struct AddOp
{
    float operator()(float a, float b) const { return a + b; }
};
struct SubOp
{
    float operator()(float a, float b) const { return a - b; }
};
struct MulOp
{
    float operator()(float a, float s) const { return a * s; }
};
struct DivOp
{
    float operator()(float a, float s) const { return a / s; }
};

// The class passes itself as Node so that the inherited ClassId and Create belong to FAdd and not
// to the shared template. The other nodes do the same.
class FAdd final : public FBinary<FAdd, AddOp>
{
public:
    const char* GetClassName() const override { return "FAdd"; }
    TParticleColumnOp GetColumnOp() const override { return TParticleColumnOp::Add; }
};
class FSub final : public FBinary<FSub, SubOp>
{
public:
    const char* GetClassName() const override { return "FSub"; }
    TParticleColumnOp GetColumnOp() const override { return TParticleColumnOp::Sub; }
};

// a times or divided by one float.
template <class Node, class Op> class FScale : public TNamedNode<Node>
{
public:
    std::uint8_t GetResultComponents(int n, const std::uint8_t* counts) const override
    {
        return FirstCount(n, counts);
    }
    bool Evaluate(TParticleView&, TParticleValueStack& stack) override
    {
        // The second argument must be exactly one float, whereas FBinary lets it be longer than
        // the first.
        if (stack.ArgCount() != 2 || stack.ArgComponents(1) != 1)
            return false;
        const int count = stack.ArgComponents(0);
        // One factor serves every component: (2, 4, 6) times 0.5 gives (1, 2, 3).
        const float s = stack.Arg(1)[0];
        float* a = stack.Result();
        for (int i = 0; i < count; ++i)
            a[i] = Op()(a[i], s);
        return stack.Commit(count);
    }
};

class FMul final : public FScale<FMul, MulOp>
{
public:
    const char* GetClassName() const override { return "FMul"; }
    TParticleColumnOp GetColumnOp() const override { return TParticleColumnOp::Mul; }
};
class FDiv final : public FScale<FDiv, DivOp>
{
public:
    const char* GetClassName() const override { return "FDiv"; }
    TParticleColumnOp GetColumnOp() const override { return TParticleColumnOp::Div; }
};

// Negates every component in place; the result keeps the argument's size.
class FUnm final : public TNamedNode<FUnm>
{
public:
    const char* GetClassName() const override { return "FUnm"; }
    TParticleColumnOp GetColumnOp() const override { return TParticleColumnOp::Unm; }
    std::uint8_t GetResultComponents(int n, const std::uint8_t* counts) const override
    {
        return FirstCount(n, counts);
    }
    bool Evaluate(TParticleView&, TParticleValueStack& stack) override
    {
        if (stack.ArgCount() != 1)
            return false;
        const int count = stack.ArgComponents(0);
        float* a = stack.Result();
        for (int i = 0; i < count; ++i)
            a[i] = -a[i];
        return stack.Commit(count);
    }
};

// Compares two single floats and yields 1 or 0, which fExpire and fSelect can take as they are. A
// NaN on either side makes both comparisons false and gives 0.
template <class Node, bool OrEqual> class FCompare : public TNamedNode<Node>
{
public:
    std::uint8_t GetResultComponents(int, const std::uint8_t*) const override { return 1; }
    bool Evaluate(TParticleView&, TParticleValueStack& stack) override
    {
        if (stack.ArgCount() != 2 || stack.ArgComponents(0) != 1 || stack.ArgComponents(1) != 1)
            return false;
        const float a = stack.Arg(0)[0];
        const float b = stack.Arg(1)[0];
        return stack.Push(OrEqual ? (a <= b ? 1.0f : 0.0f) : (a < b ? 1.0f : 0.0f));
    }
};

class FLt final : public FCompare<FLt, false>
{
public:
    const char* GetClassName() const override { return "FLt"; }
    TParticleColumnOp GetColumnOp() const override { return TParticleColumnOp::Lt; }
};
class FLe final : public FCompare<FLe, true>
{
public:
    const char* GetClassName() const override { return "FLe"; }
    TParticleColumnOp GetColumnOp() const override { return TParticleColumnOp::Le; }
};

// Reads one component, counted from 1 as in Lua, of a value named by its offset. As in
// FGetParticleParam, an offset of 0 or more points into the record and a negative one selects a
// parameter. In contrast to FVIndex, the first argument is the value's place and not the value
// itself.
class FIndex final : public TNamedNode<FIndex>
{
public:
    const char* GetClassName() const override { return "FIndex"; }
    TParticleColumnOp GetColumnOp() const override { return TParticleColumnOp::Index; }
    std::uint8_t GetResultComponents(int, const std::uint8_t*) const override { return 1; }
    bool Evaluate(TParticleView& view, TParticleValueStack& stack) override
    {
        if (stack.ArgCount() != 2 || stack.ArgComponents(0) != 1 || stack.ArgComponents(1) != 1)
            return false;
        const int offset = Truncate(stack.Arg(0)[0]);
        const int k = Truncate(stack.Arg(1)[0]) - 1;
        if (offset >= 0)
        {
            // Only the low eight bits of the offset give the position: 0x104 with index 2 reads
            // float 4 + 1 = 5. The unsigned cast turns a negative sum into a huge one, so one
            // comparison covers both ends of the record.
            const unsigned index = static_cast<unsigned>((offset & 0xFF) + k);
            if (index >= static_cast<unsigned>(view.recordFloats))
            {
                HV50_REPORT_FAILURE(TStringFormatter::Format("Out of range parameter index [%d]", k + 1));
                return false;
            }
            return stack.Push(view.record[index]);
        }
        TParticleFunction* parameter = stack.GetParameter(-offset - 1);
        if (parameter == nullptr)
            return false;
        // The size is asked without arguments, so a parameter whose size follows from its
        // arguments reports 0 here and no index is accepted for it.
        if (static_cast<unsigned>(k) >= parameter->GetResultComponents(0, nullptr))
        {
            HV50_REPORT_FAILURE(TStringFormatter::Format("Out of range parameter index [%d] when indexing %s",
                                                         k + 1, parameter->GetName()));
            return false;
        }
        // The parameter leaves its value on the stack from base on. The wanted float is copied out
        // first, then RewindTo drops the value so that Push replaces only this node's own
        // arguments. When the parameter fails or leaves fewer floats than it announced, the result
        // is 0 and the evaluation goes on.
        const int base = stack.Base();
        float value = 0.0f;
        if (parameter->Evaluate(view, stack) && k < stack.ArgComponentsAt(base))
            value = stack.FloatAt(base, k);
        stack.RewindTo(base);
        return stack.Push(value);
    }
};

// Picks one component of a value that is already on the stack, counted from 1: index 2 of (5, 6,
// 7) gives 6.
class FVIndex final : public TNamedNode<FVIndex>
{
public:
    const char* GetClassName() const override { return "FVIndex"; }
    TParticleColumnOp GetColumnOp() const override { return TParticleColumnOp::VIndex; }
    std::uint8_t GetResultComponents(int, const std::uint8_t*) const override { return 1; }
    bool Evaluate(TParticleView&, TParticleValueStack& stack) override
    {
        if (stack.ArgCount() != 2 || stack.ArgComponents(1) < 1)
            return false;
        // Index 0 becomes -1 and, as unsigned, the largest value, so the one comparison below
        // refuses it along with indices past the end.
        const unsigned k = static_cast<unsigned>(Truncate(stack.Arg(1)[0]) - 1);
        if (k >= static_cast<unsigned>(stack.ArgComponents(0)))
            return false;
        return stack.Push(stack.Arg(0)[k]);
    }
};

// The writing counterpart of FIndex: stores one float in the record at an offset plus an index
// counted from 1, and yields the stored float.
class FNewIndex final : public TNamedNode<FNewIndex>
{
public:
    const char* GetClassName() const override { return "FNewIndex"; }
    std::uint8_t GetResultComponents(int, const std::uint8_t*) const override { return 1; }
    bool Evaluate(TParticleView& view, TParticleValueStack& stack) override
    {
        if (stack.ArgCount() != 3 || stack.ArgComponents(0) != 1 || stack.ArgComponents(1) != 1 ||
            stack.ArgComponents(2) != 1)
            return false;
        const int offset = Truncate(stack.Arg(0)[0]);
        // A negative offset names a parameter, and those can be read but not written.
        if (offset < 0)
            return false;
        const unsigned index = static_cast<unsigned>((offset & 0xFF) + Truncate(stack.Arg(1)[0]) - 1);
        if (index >= static_cast<unsigned>(view.recordFloats))
            return false;
        const float x = stack.Arg(2)[0];
        view.record[index] = x;
        return stack.Push(x);
    }
};

// Turns a rate per second into a step for the elapsed time: with elapsedMs at 20 the factor is
// 0.02, so a speed of 50 becomes a step of 1.
class FTimeScale final : public TNamedNode<FTimeScale>
{
public:
    const char* GetClassName() const override { return "FTimeScale"; }
    TParticleColumnOp GetColumnOp() const override { return TParticleColumnOp::TimeScale; }
    std::uint8_t GetResultComponents(int n, const std::uint8_t* counts) const override
    {
        return FirstCount(n, counts);
    }
    bool Evaluate(TParticleView& view, TParticleValueStack& stack) override
    {
        if (stack.ArgCount() != 1)
            return false;
        const float scale = static_cast<float>(view.elapsedMs) / 1000.0f;
        const int count = stack.ArgComponents(0);
        float* v = stack.Result();
        for (int i = 0; i < count; ++i)
            v[i] *= scale;
        return stack.Commit(count);
    }
};

// Yields the view's elapsedMs in milliseconds. fTimeScale divides the same field by 1000, so what
// either one measures depends on how the caller filled the view.
class FAge final : public TNamedNode<FAge>
{
public:
    const char* GetClassName() const override { return "FAge"; }
    TParticleColumnOp GetColumnOp() const override { return TParticleColumnOp::Age; }
    std::uint8_t GetResultComponents(int, const std::uint8_t*) const override { return 1; }
    bool Evaluate(TParticleView& view, TParticleValueStack& stack) override
    {
        return stack.ArgCount() == 0 && stack.Push(static_cast<float>(view.elapsedMs));
    }
};

// Ends the particle when its argument is not zero, such as the 1 that fLess gives for a true
// comparison. It only clears alive and does not set it, so a later evaluation with zero does not
// bring the particle back.
class FExpire final : public TNamedNode<FExpire>
{
public:
    const char* GetClassName() const override { return "FExpire"; }
    TParticleColumnOp GetColumnOp() const override { return TParticleColumnOp::Expire; }
    std::uint8_t GetResultComponents(int, const std::uint8_t*) const override { return 1; }
    bool Evaluate(TParticleView& view, TParticleValueStack& stack) override
    {
        if (stack.ArgCount() != 1 || stack.ArgComponents(0) != 1)
            return false;
        if (stack.Arg(0)[0] != 0.0f)
        {
            view.alive = false;
            return stack.Push(1.0f);
        }
        return stack.Push(0.0f);
    }
};

// Joins one to four arguments into a vector. They already lie one after another from the start of
// the result, so committing the first n floats is enough: three single floats become one value of
// three without a copy.
class FVec final : public TNamedNode<FVec>
{
public:
    const char* GetClassName() const override { return "FVec"; }
    TParticleColumnOp GetColumnOp() const override { return TParticleColumnOp::Vec; }
    std::uint8_t GetResultComponents(int, const std::uint8_t*) const override { return 1; }
    bool Evaluate(TParticleView&, TParticleValueStack& stack) override
    {
        const int n = stack.ArgCount();
        if (n < 1 || n > 4)
            return false;
        int floats = 0;
        for (int i = 0; i < n; ++i)
            floats += stack.ArgComponents(i);
        // An empty argument could leave fewer floats than n, and Commit would then count floats
        // that no argument supplied.
        return floats >= n && stack.Commit(n);
    }
};

// Draws a random value between two values of equal size. Each component has its own draw, so a
// vector can land anywhere in the box between the two and not just on the line joining them.
class FRange final : public TNamedNode<FRange>
{
public:
    const char* GetClassName() const override { return "FRange"; }
    TParticleColumnOp GetColumnOp() const override { return TParticleColumnOp::Range; }
    std::uint8_t GetResultComponents(int n, const std::uint8_t* counts) const override
    {
        return FirstCount(n, counts);
    }
    bool Evaluate(TParticleView&, TParticleValueStack& stack) override
    {
        if (stack.ArgCount() != 2 || stack.ArgComponents(0) != stack.ArgComponents(1))
            return false;
        const int count = stack.ArgComponents(0);
        float* a = stack.Result();
        const float* b = stack.Arg(1);
        TRandom& random = ParticleRandom();
        // With a = 2, b = 6 and a draw of 0.25 the result is 3. Because this interpolates, b may
        // also be smaller than a.
        for (int i = 0; i < count; ++i)
            a[i] += random.RandomFloat() * (b[i] - a[i]);
        return stack.Commit(count);
    }
};

// Pushes argument i unchanged in place of all arguments.
bool PushArgument(TParticleValueStack& stack, int i)
{
    return stack.Push(stack.Arg(i), stack.ArgComponents(i));
}

// Yields one of its arguments at random. All of them are already evaluated by then, so random
// draws and cycle steps inside the ones not picked have happened too. The announced size is the
// first argument's, whichever is picked, so the alternatives should share one size.
class FPick final : public TNamedNode<FPick>
{
public:
    const char* GetClassName() const override { return "FPick"; }
    std::uint8_t GetResultComponents(int n, const std::uint8_t* counts) const override
    {
        return FirstCount(n, counts);
    }
    bool Evaluate(TParticleView&, TParticleValueStack& stack) override
    {
        const int n = stack.ArgCount();
        if (n < 1)
            return false;
        const int i = static_cast<int>(ParticleRandom().NextReal53() * n);
        // With three arguments a draw of 0.5 gives 1.5 and so index 1. The clamp covers a product
        // that reaches n.
        return PushArgument(stack, i < n ? i : n - 1);
    }
};

// Yields the alternative numbered by the first argument, counted from 0: in fSelect(s, x, y) an s
// of 0 gives x and an s of 1 gives y.
class FSelect final : public TNamedNode<FSelect>
{
public:
    const char* GetClassName() const override { return "FSelect"; }
    std::uint8_t GetResultComponents(int n, const std::uint8_t* counts) const override
    {
        return FirstCount(n, counts);
    }
    bool Evaluate(TParticleView&, TParticleValueStack& stack) override
    {
        const int n = stack.ArgCount();
        if (n < 2 || stack.ArgComponents(0) < 1)
            return false;
        const int selected = Truncate(stack.Arg(0)[0]);
        // Of n arguments n - 1 are alternatives. A number outside them fails the evaluation and is
        // not clamped as in FPick.
        if (selected < 0 || selected >= n - 1)
            return false;
        return PushArgument(stack, selected + 1);
    }
};

// fFade(t, x0, d0, x1, d1, ..., xk): d(j) is the time from x(j) to x(j + 1). Past the last
// value, and with a missing final value, the last value holds.
class FFade final : public TNamedNode<FFade>
{
public:
    const char* GetClassName() const override { return "FFade"; }
    TParticleColumnOp GetColumnOp() const override { return TParticleColumnOp::Fade; }
    std::uint8_t GetResultComponents(int n, const std::uint8_t* counts) const override
    {
        return n > 1 && counts != nullptr ? counts[1] : 0;
    }
    bool Evaluate(TParticleView&, TParticleValueStack& stack) override
    {
        const int n = stack.ArgCount();
        if (n < 2 || stack.ArgComponents(0) < 1)
            return false;
        // The last value sits at an odd index: n - 1 with an even count, n - 2 with an odd one.
        const int last = (n % 2 == 0) ? n - 1 : n - 2;
        // A negative time counts as 0 and so gives the first value.
        float t = std::max(stack.Arg(0)[0], 0.0f);
        int i = 1;
        float c = 0.0f;
        // Walks the segments, taking each passed duration off t. With t = 150 in fFade(t, x0, 100,
        // x1, 200, x2), last is 5: the first segment leaves t = 50 and i = 3, and 50 < 200 stops
        // the walk there, a quarter of the way from x1 to x2.
        while (i + 2 <= last)
        {
            if (stack.ArgComponents(i + 1) < 1)
                return false;
            c = stack.Arg(i + 1)[0];
            if (t < c)
                break;
            t -= c;
            i += 2;
        }
        // The walk ran out of segments, or there was none to begin with, as with two or three
        // arguments.
        if (i >= last)
            return PushArgument(stack, i);
        const int count = stack.ArgComponents(1);
        if (stack.ArgComponents(i) < count || stack.ArgComponents(i + 2) < count)
            return false;
        // The result overwrites the arguments from the first one on. Both y and z start further
        // along, because the time takes at least one float, so going upwards each float is read
        // before its place is written.
        float* out = stack.Result();
        const float* y = stack.Arg(i);
        const float* z = stack.Arg(i + 2);
        // The walk stopped because t < c, and t is not negative, so c is greater than 0 and f lies
        // from 0 up to but not including 1.
        const float f = t / c;
        for (int j = 0; j < count; ++j)
            out[j] = y[j] + (z[j] - y[j]) * f;
        return stack.Commit(count);
    }
};

// Converts one value of four floats, hue, saturation, lightness and alpha, to red, green, blue and
// alpha through TColor. Wrong arguments are reported with a message as well as refused.
class FHSL final : public TNamedNode<FHSL>
{
public:
    const char* GetClassName() const override { return "FHSL"; }
    std::uint8_t GetResultComponents(int n, const std::uint8_t* counts) const override
    {
        return FirstCount(n, counts);
    }
    bool Evaluate(TParticleView&, TParticleValueStack& stack) override
    {
        if (stack.ArgCount() != 1)
        {
            HV50_REPORT_FAILURE(TStringFormatter::Format(
                "fHsl: Wrong number of parameters. Expecting 1, found %d", stack.ArgCount()));
            return false;
        }
        if (stack.ArgComponents(0) != 4)
        {
            HV50_REPORT_FAILURE("fHsl: Parameter not a Color() value");
            return false;
        }
        const float* hsl = stack.Arg(0);
        const TColor colour = TColor::FromHSL(hsl[0], hsl[1], hsl[2], hsl[3]);
        // Copied into a plain array because Push takes consecutive floats.
        const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
        return stack.Push(rgba, 4);
    }
};

// Steps a + (b - a) x c / divisor(n) through c = 0 .. n - 1, one step per evaluation of this node.
template <class Node, bool Closed> class FCycle : public TNamedNode<Node>
{
public:
    std::uint8_t GetResultComponents(int, const std::uint8_t*) const override { return 1; }
    bool Evaluate(TParticleView&, TParticleValueStack& stack) override
    {
        if (stack.ArgCount() != 3 || stack.ArgComponents(0) != stack.ArgComponents(1) ||
            stack.ArgComponents(0) < 1 || stack.ArgComponents(2) < 1)
            return false;
        const float a = stack.Arg(0)[0];
        const float b = stack.Arg(1)[0];
        const float n = stack.Arg(2)[0];
        // With a = 0, b = 1 and n = 4 the open cycle gives 0, 0.25, 0.5, 0.75 and leaves b out, so
        // that it can repeat without a doubled value; the closed one divides by 3 and gives 0,
        // 1/3, 2/3, 1.
        const float divisor = Closed ? n - 1.0f : n;
        // A cycle of one step (closed) or none (open) has no fraction: it stays at a.
        const float value = divisor != 0.0f ? a + (b - a) * static_cast<float>(m_step) / divisor : a;
        // Wraps after step n - 1. An n of 1 or less keeps the step at 0.
        m_step = (static_cast<float>(m_step + 1) >= n) ? 0 : m_step + 1;
        return stack.Push(value);
    }

private:
    // Belongs to the node and not to a particle, so particles evaluated one after another by the
    // same node receive successive steps.
    std::uint32_t m_step = 0;
};

class FOpenCycle final : public FCycle<FOpenCycle, false>
{
public:
    const char* GetClassName() const override { return "FOpenCycle"; }
};
class FClosedCycle final : public FCycle<FClosedCycle, true>
{
public:
    const char* GetClassName() const override { return "FClosedCycle"; }
};

// Puts a new alpha on a colour: the first three floats come from the colour and the fourth from
// the second argument. A fourth float in the colour itself is ignored, so both three and four
// floats will do.
class FAlpha final : public TNamedNode<FAlpha>
{
public:
    const char* GetClassName() const override { return "FAlpha"; }
    TParticleColumnOp GetColumnOp() const override { return TParticleColumnOp::Alpha; }
    std::uint8_t GetResultComponents(int, const std::uint8_t*) const override { return 4; }
    bool Evaluate(TParticleView&, TParticleValueStack& stack) override
    {
        if (stack.ArgCount() != 2 || stack.ArgComponents(0) < 3 || stack.ArgComponents(1) < 1)
            return false;
        const float* colour = stack.Arg(0);
        const float rgba[4] = {colour[0], colour[1], colour[2], stack.Arg(1)[0]};
        return stack.Push(rgba, 4);
    }
};

// Reports its arguments as text, one bracketed group for each: a pair and a single float appear as
// "(1.000000,2.000000) (3.000000) ". It succeeds without pushing a result, and it reports on every
// evaluation.
class FDebug final : public TNamedNode<FDebug>
{
public:
    const char* GetClassName() const override { return "FDebug"; }
    std::uint8_t GetResultComponents(int, const std::uint8_t*) const override { return 0; }
    bool Evaluate(TParticleView&, TParticleValueStack& stack) override
    {
        TString values;
        for (int i = 0; i < stack.ArgCount(); ++i)
        {
            values += "(";
            for (int j = 0; j < stack.ArgComponents(i); ++j)
            {
                if (j > 0)
                    values += ",";
                values += TStringFormatter::Format("%f", static_cast<double>(stack.Arg(i)[j]));
            }
            values += ") ";
        }
        TFailure::Report(TStringFormatter::Format("Particle Values: %s", values));
        return true;
    }
};

// Straight-line distance over the components of the first argument: from (0, 0) to (3, 4) it is 5.
// The second may be longer, and its extra floats are ignored.
class FDistance final : public TNamedNode<FDistance>
{
public:
    const char* GetClassName() const override { return "FDistance"; }
    TParticleColumnOp GetColumnOp() const override { return TParticleColumnOp::Distance; }
    std::uint8_t GetResultComponents(int, const std::uint8_t*) const override { return 1; }
    bool Evaluate(TParticleView&, TParticleValueStack& stack) override
    {
        if (stack.ArgCount() != 2 || stack.ArgComponents(1) < stack.ArgComponents(0))
            return false;
        const float* a = stack.Arg(0);
        const float* b = stack.Arg(1);
        float sum = 0.0f;
        for (int i = 0; i < stack.ArgComponents(0); ++i)
            sum += (a[i] - b[i]) * (a[i] - b[i]);
        return stack.Push(std::sqrt(sum));
    }
};

// Yields a random point on the circle of the given radius around the origin. The radius itself is
// not random: a script that wants points inside the circle can pass a drawn radius such as one
// from fRange.
class F2dRadius final : public TNamedNode<F2dRadius>
{
public:
    const char* GetClassName() const override { return "F2dRadius"; }
    TParticleColumnOp GetColumnOp() const override { return TParticleColumnOp::Radius2d; }
    std::uint8_t GetResultComponents(int, const std::uint8_t*) const override { return 2; }
    bool Evaluate(TParticleView&, TParticleValueStack& stack) override
    {
        const int n = stack.ArgCount();
        if ((n != 1 && n != 2) || stack.ArgComponents(0) != 1 || (n == 2 && stack.ArgComponents(1) != 2))
            return false;
        const float r = stack.Arg(0)[0];
        // One draw is scaled to a full turn in radians: 0.25 gives a quarter turn, and with r = 2
        // a point close to (0, 2).
        const float angle = ParticleRandom().RandomFloat() * 2.0f * 3.1415927f;
        const float xy[2] = {r * std::cos(angle), r * std::sin(angle)};
        return stack.Push(xy, 2);
    }
};

// Yields the unit vector for an angle in radians: 0 gives (1, 0). It involves no random draw, so
// equal angles give equal results.
class F2dRotation final : public TNamedNode<F2dRotation>
{
public:
    const char* GetClassName() const override { return "F2dRotation"; }
    TParticleColumnOp GetColumnOp() const override { return TParticleColumnOp::Rotation2d; }
    std::uint8_t GetResultComponents(int, const std::uint8_t*) const override { return 2; }
    bool Evaluate(TParticleView&, TParticleValueStack& stack) override
    {
        if (stack.ArgCount() != 1 || stack.ArgComponents(0) != 1)
            return false;
        const float angle = stack.Arg(0)[0];
        const float xy[2] = {std::cos(angle), std::sin(angle)};
        return stack.Push(xy, 2);
    }
};

// Most of these names are Lua's metamethod names without their leading underscores. The classes
// are private to this source, so a named node that stands in neither table cannot be created from
// outside.
constexpr TParticleNodeEntry kOperators[] = {
    {"assign", &FAssign::Create},
    {"lt", &FLt::Create},
    {"le", &FLe::Create},
    {"add", &FAdd::Create},
    {"unm", &FUnm::Create},
    {"mul", &FMul::Create},
    {"div", &FDiv::Create},
    {"sub", &FSub::Create},
    {"index", &FIndex::Create},
    {"vindex", &FVIndex::Create},
    {"newindex", &FNewIndex::Create},
};

// The nodes listed under function names. fLess and fLessEqual use the same classes as the
// operators lt and le, so a change to FCompare alters both spellings.
constexpr TParticleNodeEntry kFunctions[] = {
    {"fTimeScale", &FTimeScale::Create},
    {"fAge", &FAge::Create},
    {"fPick", &FPick::Create},
    {"fSelect", &FSelect::Create},
    {"fFade", &FFade::Create},
    {"fHsl", &FHSL::Create},
    {"fOpenCycle", &FOpenCycle::Create},
    {"fClosedCycle", &FClosedCycle::Create},
    {"fAlpha", &FAlpha::Create},
    {"fDebug", &FDebug::Create},
    {"fDistance", &FDistance::Create},
    {"f2dRadius", &F2dRadius::Create},
    {"f2dRotation", &F2dRotation::Create},
    {"fVec", &FVec::Create},
    {"fRange", &FRange::Create},
    {"fExpire", &FExpire::Create},
    {"fLess", &FLt::Create},
    {"fLessEqual", &FLe::Create},
};

} // namespace

// The span points at a table with static storage, so it stays valid for the whole run and the
// caller frees nothing.
std::span<const TParticleNodeEntry> ParticleOperatorNodes()
{
    return kOperators;
}

std::span<const TParticleNodeEntry> ParticleFunctionNodes()
{
    return kFunctions;
}

// Returns null for a count outside 1 to 4, the room an FPush has, so the caller must test the
// result before using it.
std::shared_ptr<TParticleFunction> MakeParticlePushNode(const float* values, int count)
{
    if (count < 1 || count > 4)
        return nullptr;
    return std::make_shared<FPush>(values, count);
}

// Takes the offset unchecked, because a negative one is valid and names a parameter. Whether a
// record offset fits is tested in Evaluate, where the record's length is known.
std::shared_ptr<TParticleFunction> MakeParticleMemberNode(int offset, int count)
{
    return std::make_shared<FGetParticleParam>(offset, count);
}

} // namespace HV50
