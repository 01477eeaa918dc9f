#include "core/particles/TParticleColumnProgram.h"

#include "core/particles/ParticleRandom.h"
#include "core/particles/ParticleRecordTiles.h"
#include "core/particles/TParticleCollection.h"
#include "core/particles/TParticleFunction.h"
#include "core/particles/TParticleValueStack.h"

#include <algorithm>
#include <bit>
#include <cmath>

// The column loops run with the widest vectors the processor has. Results stay those of the
// particle-by-particle run because the project compiles with -ffp-contract=off: GCC would
// otherwise fuse multiplies and adds in the x86-64-v3 clone, which has FMA, and not in the
// default one.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define HV50_WIDE_VECTORS __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define HV50_WIDE_VECTORS
#endif

namespace HV50
{
namespace
{

using TKind = TParticleStep::TKind;
using TOp = TParticleColumnOp;

// A constant's value truncated toward zero, as the nodes read offsets and indices; false when
// it does not fit an int with room to spare (the particle-by-particle run then decides).
bool ConstantInt(float value, int& out)
{
    if (!(value > -1073741824.0f && value < 1073741824.0f))
        return false;
    out = static_cast<int>(value);
    return true;
}

// The evaluation stack as compiling sees it: entry sizes and places, and which entries are
// constants pushed by a step of their own.
struct TStackShape
{
    int counts[TParticleValueStack::kMaxEntries + 1] = {};
    int offsets[TParticleValueStack::kMaxEntries + 1] = {};
    int producers[TParticleValueStack::kMaxEntries + 1] = {};
    bool constant[TParticleValueStack::kMaxEntries + 1] = {};
    float value[TParticleValueStack::kMaxEntries + 1] = {};
    int base = 0;
    int top = 0;
    int floats = 0;

    // The stack's own rule for a result of k floats at base.
    bool Commit(int k, int producer)
    {
        const int offset = offsets[base];
        if (base >= TParticleValueStack::kMaxEntries || k < 0 || k > TParticleValueStack::kMaxFloats - offset)
            return false;
        counts[base] = k;
        offsets[base + 1] = offset + k;
        producers[base] = producer;
        constant[base] = false;
        floats = std::max(floats, offset + k);
        base = top = base + 1;
        return true;
    }
};

// Result size of a node over its arguments, or -1 when the node could fail or would not give
// every particle the same layout.
int ResultCount(TOp op, int n, const int* c, const bool* constant, const float* value, int recordFloats,
                int& index)
{
    switch (op)
    {
    case TOp::Add:
    case TOp::Sub:
        return n == 2 && c[1] >= c[0] ? c[0] : -1;
    case TOp::Mul:
    case TOp::Div:
        return n == 2 && c[1] == 1 ? c[0] : -1;
    case TOp::Unm:
    case TOp::TimeScale:
        return n == 1 ? c[0] : -1;
    case TOp::Lt:
    case TOp::Le:
        return n == 2 && c[0] == 1 && c[1] == 1 ? 1 : -1;
    case TOp::Age:
        return n == 0 ? 1 : -1;
    case TOp::Expire:
        return n == 1 && c[0] == 1 ? 1 : -1;
    case TOp::Alpha:
        return n == 2 && c[0] >= 3 && c[1] >= 1 ? 4 : -1;
    case TOp::Assign:
        if (n != 3 || c[1] < 1 || !constant[1] || !ConstantInt(value[1], index))
            return -1;
        return index >= 0 && index + c[0] <= recordFloats ? 0 : -1;
    case TOp::Fade:
    {
        if (n < 2 || c[0] < 1)
            return -1;
        const int last = (n % 2 == 0) ? n - 1 : n - 2;
        for (int i = 1; i <= last; i += 2)
            if (c[i] != c[1] || (i + 1 < last && c[i + 1] < 1))
                return -1;
        return c[1];
    }
    case TOp::Range:
        return n == 2 && c[0] == c[1] ? c[0] : -1;
    case TOp::Vec:
    {
        int floats = 0;
        for (int i = 0; i < n; ++i)
            floats += c[i];
        return n >= 1 && n <= 4 && floats >= n ? n : -1;
    }
    case TOp::Distance:
        return n == 2 && c[1] >= c[0] ? 1 : -1;
    case TOp::Rotation2d:
        return n == 1 && c[0] == 1 ? 2 : -1;
    case TOp::Radius2d:
        return (n == 1 || (n == 2 && c[1] == 2)) && c[0] == 1 ? 2 : -1;
    case TOp::VIndex:
    {
        int i = 0;
        if (n != 2 || c[1] < 1 || !constant[1] || !ConstantInt(value[1], i))
            return -1;
        index = i - 1;
        return index >= 0 && index < c[0] ? 1 : -1;
    }
    case TOp::Index:
    {
        int offset = 0;
        int i = 0;
        if (n != 2 || c[0] != 1 || c[1] != 1 || !constant[0] || !constant[1] ||
            !ConstantInt(value[0], offset) || !ConstantInt(value[1], i) || offset < 0)
            return -1;
        index = (offset & 0xFF) + i - 1;
        return index >= 0 && index < recordFloats ? 1 : -1;
    }
    case TOp::None:
        break;
    }
    return -1;
}

// The nodes that read component c of their first argument before writing component c of the
// result, and all of their other arguments before any write: their result may take the place of
// their first argument.
bool WorksFloatByFloat(TOp op)
{
    switch (op)
    {
    case TOp::Add:
    case TOp::Sub:
    case TOp::Mul:
    case TOp::Div:
    case TOp::Unm:
    case TOp::TimeScale:
    case TOp::Lt:
    case TOp::Le:
    case TOp::Fade:
        return true;
    default:
        return false;
    }
}

// The first argument a node reads by its column offset alone, never by its place on the stack
// (the node's result goes where its first argument lies); the node's count when none is. A node
// from 0 reads its first argument where it lies and writes its result to the stack.
int ReadsInPlaceFrom(TOp op)
{
    if (op == TOp::Assign || WorksFloatByFloat(op))
        return 0;
    switch (op)
    {
    case TOp::Alpha:
    case TOp::Range:
    case TOp::Distance:
        return 1;
    default:
        return 255;
    }
}

// The span of record floats moved in tiles when records follow one another: from the first to
// the last of the floats given, unless it is too short to tile or mostly floats not asked for
// (then last is -1 and the floats move one by one).
TParticleColumnProgram::TSpan TileSpan(const std::vector<int>& floats)
{
    if (floats.empty())
        return {};
    const auto [first, last] = std::minmax_element(floats.begin(), floats.end());
    const int width = *last - *first + 1;
    if (width < ParticleRecordTiles::kRecords || width > 2 * static_cast<int>(floats.size()))
        return {};
    return {*first, *last};
}

// Column copies are short (a block at most): a loop the compiler vectorises beats a call.
// Columns are whole: two are the same (an assignment of a member to itself) or apart.
inline void CopyColumn(float* __restrict to, const float* __restrict from, int lanes)
{
    if (to == from)
        return;
    for (int l = 0; l < lanes; ++l)
        to[l] = from[l];
}

// out[l] = op(in[l], b[l]). The first argument lies where the result goes (on the stack) or
// apart from it (read in place); the second lies apart from the result.
template <class TOperation>
inline void Lanes(float* out, const float* in, const float* b, int width, TOperation op)
{
    if (out == in)
    {
        float* __restrict a = out;
        const float* __restrict r = b;
        for (int l = 0; l < width; ++l)
            a[l] = op(a[l], r[l]);
        return;
    }
    float* __restrict o = out;
    const float* __restrict a = in;
    const float* __restrict r = b;
    for (int l = 0; l < width; ++l)
        o[l] = op(a[l], r[l]);
}

// out[l] = op(in[l]), the argument in place or apart as for Lanes.
template <class TOperation> inline void Lanes(float* out, const float* in, int width, TOperation op)
{
    if (out == in)
    {
        for (int l = 0; l < width; ++l)
            out[l] = op(out[l]);
        return;
    }
    float* __restrict o = out;
    const float* __restrict a = in;
    for (int l = 0; l < width; ++l)
        o[l] = op(a[l]);
}

// Random draws a node takes per particle.
int Draws(TOp op, int resultCount)
{
    return op == TOp::Range ? resultCount : op == TOp::Radius2d ? 1 : 0;
}

} // namespace

void TParticleColumnProgram::Clear()
{
    m_built = false;
    m_recordFloats = -1;
    m_steps.clear();
    m_args.clear();
    m_draws = 0;
    m_loadedFloats.clear();
    m_writtenFloats.clear();
    m_tiledLoad = m_tiledStore = false;
    m_constants.clear();
}

bool TParticleColumnProgram::Prepare(std::span<const TParticleStep> steps, int recordFloats)
{
    if (recordFloats == m_recordFloats)
        return m_built;
    Clear();
    m_recordFloats = recordFloats;
    if (!BuildSteps(steps, recordFloats))
    {
        m_steps.clear();
        m_args.clear();
        return false;
    }
    m_built = true;
    return true;
}

void TParticleColumnProgram::UseRecordFloats(int first, int count, bool written)
{
    for (int f = first; f < first + count; ++f)
    {
        std::vector<int>& floats = written ? m_writtenFloats : m_loadedFloats;
        if (std::find(floats.begin(), floats.end(), f) == floats.end())
            floats.push_back(f);
        if (written)
            UseRecordFloats(f, 1, false);
    }
}

void TParticleColumnProgram::ReadInPlace(TArg& arg, int producer, int lastAssign)
{
    TStep& push = m_steps[producer];
    if (push.skip)
        return;
    if (push.kind == TKind::Member && lastAssign < producer)
    {
        arg.area = TArea::Record;
        arg.offset = static_cast<std::uint16_t>(push.index);
    }
    else if (push.kind == TKind::Constant)
    {
        arg.area = TArea::Constant;
        arg.offset = static_cast<std::uint16_t>(m_constants.size());
        m_constants.insert(m_constants.end(), push.values, push.values + push.outCount);
    }
    else
        return;
    push.skip = true;
}

bool TParticleColumnProgram::WriteInPlace(int producer, int index, int count, int lastAssign)
{
    TStep& node = m_steps[producer];
    if (node.op == TOp::Alpha)
    {
        // Its result lies where its first argument does: when that is the assigned member,
        // unchanged since its push, the member's own columns hold all but the alpha.
        TStep& member = m_steps[node.index];
        if (member.kind != TKind::Member || member.skip || member.index != index || member.outCount != count ||
            node.index <= lastAssign)
            return false;
        member.skip = true;
        node.out = static_cast<std::uint16_t>(index);
        node.outToRecord = true;
        return true;
    }
    if (!WorksFloatByFloat(node.op))
        return false;
    if (node.kind != TKind::Node || node.skip || node.outToRecord || node.outCount != count)
        return false;
    // The first argument may be the assigned member itself, the others must lie apart from it.
    for (int i = 0; i < node.argCount; ++i)
    {
        const TArg& arg = m_args[node.firstArg + i];
        if (arg.area != TArea::Record)
            continue;
        const bool apart = arg.offset + arg.count <= index || arg.offset >= index + count;
        if (!apart && (i > 0 || arg.offset != index))
            return false;
    }
    node.out = static_cast<std::uint16_t>(index);
    node.outToRecord = true;
    return true;
}

bool TParticleColumnProgram::BuildSteps(std::span<const TParticleStep> steps, int recordFloats)
{
    TStackShape stack;
    int lastAssign = -1;
    for (const TParticleStep& source : steps)
    {
        const int here = static_cast<int>(m_steps.size());
        TStep step;
        step.kind = source.kind;
        if (source.kind != TKind::Node)
        {
            if (source.kind == TKind::Member)
            {
                if (source.offset + source.count > recordFloats)
                    return false;
                UseRecordFloats(source.offset, source.count, false);
            }
            stack.base = stack.top;
            step.out = static_cast<std::uint16_t>(stack.offsets[stack.base]);
            step.outCount = source.count;
            step.index = source.offset;
            std::copy(source.values, source.values + 4, step.values);
            const int entry = stack.base;
            if (!stack.Commit(source.count, here))
                return false;
            stack.constant[entry] = source.kind == TKind::Constant;
            stack.value[entry] = source.values[0];
            m_steps.push_back(step);
            continue;
        }
        step.op = source.node != nullptr ? source.node->GetColumnOp() : TOp::None;
        const int n = source.argCount;
        if (step.op == TOp::None || stack.top < n)
            return false;
        stack.base = stack.top - n;
        const int base = stack.base;
        step.out = static_cast<std::uint16_t>(stack.offsets[base]);
        step.argCount = static_cast<std::uint8_t>(n);
        step.firstArg = static_cast<std::uint32_t>(m_args.size());
        for (int i = 0; i < n; ++i)
            m_args.push_back({static_cast<std::uint16_t>(stack.offsets[base + i]),
                              static_cast<std::uint8_t>(stack.counts[base + i])});
        const int result = ResultCount(step.op, n, stack.counts + base, stack.constant + base,
                                       stack.value + base, recordFloats, step.index);
        if (result < 0)
            return false;
        // Arguments read when compiling need no column.
        const auto compileTimeOnly = [&](int i)
        {
            if (stack.constant[base + i])
                m_steps[stack.producers[base + i]].skip = true;
        };
        if (step.op == TOp::Assign)
        {
            compileTimeOnly(1);
            compileTimeOnly(2);
            UseRecordFloats(step.index, stack.counts[base], true);
            // With nothing but its compile-time arguments between the value and the assignment,
            // the value may be computed where it is assigned: the copy is then done with.
            if (stack.constant[base + 2] &&
                WriteInPlace(stack.producers[base], step.index, stack.counts[base], lastAssign))
                step.skip = true;
        }
        for (int i = ReadsInPlaceFrom(step.op); i < n; ++i)
            ReadInPlace(m_args[step.firstArg + i], stack.producers[base + i], lastAssign);
        if (step.op == TOp::Assign)
            lastAssign = here;
        else if (step.op == TOp::Alpha)
            step.index = stack.producers[base];
        else if (step.op == TOp::VIndex)
            compileTimeOnly(1);
        else if (step.op == TOp::Index)
        {
            compileTimeOnly(0);
            compileTimeOnly(1);
            UseRecordFloats(step.index, 1, false);
        }
        step.outCount = static_cast<std::uint8_t>(result);
        step.random = m_draws;
        m_draws += Draws(step.op, result);
        if (step.op != TOp::Assign && !stack.Commit(result, here))
            return false;
        stack.top = stack.base;
        m_steps.push_back(step);
    }
    // Arguments read in place learn where their area begins.
    m_recordBase = stack.floats;
    const int constantBase = m_recordBase + recordFloats;
    for (TArg& arg : m_args)
        arg.offset = static_cast<std::uint16_t>(arg.offset + (arg.area == TArea::Record     ? m_recordBase
                                                              : arg.area == TArea::Constant ? constantBase
                                                                                            : 0));
    for (TStep& step : m_steps)
        if (step.outToRecord)
            step.out = static_cast<std::uint16_t>(step.out + m_recordBase);
    m_columns.assign(static_cast<std::size_t>(constantBase + static_cast<int>(m_constants.size())) * kBlock,
                     0.0f);
    for (std::size_t c = 0; c < m_constants.size(); ++c)
        std::fill_n(Column(constantBase + static_cast<int>(c)), kBlock, m_constants[c]);
    m_random.assign(static_cast<std::size_t>(m_draws) * kBlock, 0.0f);
    // The steps whose work was folded into others are done with.
    std::erase_if(m_steps, [](const TStep& step) { return step.skip; });
    m_loadSpan = TileSpan(m_loadedFloats);
    m_storeSpan = TileSpan(m_writtenFloats);
    m_tiledLoad = m_loadSpan.last >= 0;
    // A tiled store writes back every float of its span: all of them must have been loaded.
    m_tiledStore = m_tiledLoad && m_storeSpan.last >= 0;
    return true;
}

void TParticleColumnProgram::Run(TParticleCollection& collection, std::uint32_t elapsedMs)
{
    m_stride = collection.GetFloatsPerRecord();
    const bool tiles = m_tiles && ParticleRecordTiles::Available();
    // The live records follow one another but where the ring wraps: a block takes up to two
    // runs of them, the one before the wrap and the one after, each counted and moved in tiles.
    std::int32_t remaining = collection.GetCount();
    for (std::int32_t record = collection.FirstLive(); remaining > 0;)
    {
        TRecordRun runs[2];
        int runCount = 0;
        int lanes = 0;
        for (; runCount < 2 && remaining > 0 && lanes < kBlock; ++runCount)
        {
            const int count = std::min({kBlock - lanes, remaining, collection.RunFrom(record)});
            // A last tile of fewer records fills lanes up to the next multiple of 8: those past
            // the run are the next run's (moved after it) or unused, if the block has them.
            const int whole = count - count % ParticleRecordTiles::kRecords;
            const bool room = lanes + whole + ParticleRecordTiles::kRecords <= kBlock;
            runs[runCount] = {collection.Record(record), record, lanes, count,
                              tiles ? (room ? count : whole) : 0};
            lanes += count;
            remaining -= count;
            record = collection.NextLive(record + count - 1);
        }
        std::fill_n(m_alive, lanes, 1);
        for (int r = 0; r < runCount; ++r)
            LoadRecords(runs[r]);
        const bool allLive = RunBlock(lanes, elapsedMs);
        for (int r = 0; r < runCount; ++r)
            StoreRecords(runs[r]);
        if (!allLive)
            for (int r = 0; r < runCount; ++r)
                for (int l = 0; l < runs[r].lanes; ++l)
                    if (!m_alive[runs[r].firstLane + l])
                        collection.Expire(runs[r].record + l);
    }
    collection.DropExpired();
}

HV50_WIDE_VECTORS void TParticleColumnProgram::LoadRecords(const TRecordRun& run)
{
    const int tiled = m_tiledLoad ? run.tiled : 0;
    if (tiled > 0)
        ParticleRecordTiles::Load(run.records, m_stride, tiled, m_loadSpan.first, m_loadSpan.last,
                                  RecordColumn(0) + run.firstLane, kBlock);
    const std::int64_t stride = m_stride;
    for (const int f : m_loadedFloats)
    {
        const float* __restrict field = run.records + f;
        float* __restrict column = RecordColumn(f) + run.firstLane;
        for (int l = tiled; l < run.lanes; ++l)
            column[l] = field[l * stride];
    }
}

HV50_WIDE_VECTORS void TParticleColumnProgram::StoreRecords(const TRecordRun& run)
{
    const int tiled = m_tiledStore ? run.tiled : 0;
    if (tiled > 0)
        ParticleRecordTiles::Store(run.records, m_stride, tiled, m_storeSpan.first, m_storeSpan.last,
                                   RecordColumn(0) + run.firstLane, kBlock);
    const std::int64_t stride = m_stride;
    for (const int f : m_writtenFloats)
    {
        float* __restrict field = run.records + f;
        const float* __restrict column = RecordColumn(f) + run.firstLane;
        for (int l = tiled; l < run.lanes; ++l)
            field[l * stride] = column[l];
    }
}

HV50_WIDE_VECTORS bool TParticleColumnProgram::RunBlock(int lanes, std::uint32_t elapsedMs)
{
    TRandom& random = ParticleRandom();
    for (int l = 0; l < lanes; ++l)
        for (int r = 0; r < m_draws; ++r)
            Random(r)[l] = random.RandomFloat();
    // The column loops run over whole vectors: the lanes past the block's particles compute
    // floats nobody reads (they are never stored, and no draws are taken for them).
    const int width = (lanes + 7) & ~7;
    for (const TStep& step : m_steps)
    {
        float* out = Column(step.out);
        if (step.kind == TKind::Constant)
        {
            for (int c = 0; c < step.outCount; ++c)
                std::fill_n(Column(step.out + c), width, step.values[c]);
            continue;
        }
        if (step.kind == TKind::Member)
        {
            for (int c = 0; c < step.outCount; ++c)
                CopyColumn(Column(step.out + c), RecordColumn(step.index + c), width);
            continue;
        }
        const TArg* args = &m_args[step.firstArg];
        switch (step.op)
        {
        case TOp::Add:
        case TOp::Sub:
            for (int c = 0; c < step.outCount; ++c)
            {
                float* a = Column(step.out + c);
                const float* in = Column(args[0].offset + c);
                const float* b = Column(args[1].offset + c);
                if (step.op == TOp::Add)
                    Lanes(a, in, b, width, [](float x, float y) { return x + y; });
                else
                    Lanes(a, in, b, width, [](float x, float y) { return x - y; });
            }
            break;
        case TOp::Mul:
        case TOp::Div:
        {
            const float* s = Column(args[1].offset);
            for (int c = 0; c < step.outCount; ++c)
            {
                float* a = Column(step.out + c);
                const float* in = Column(args[0].offset + c);
                if (step.op == TOp::Mul)
                    Lanes(a, in, s, width, [](float x, float y) { return x * y; });
                else
                    Lanes(a, in, s, width, [](float x, float y) { return x / y; });
            }
            break;
        }
        case TOp::Unm:
            for (int c = 0; c < step.outCount; ++c)
                Lanes(Column(step.out + c), Column(args[0].offset + c), width, [](float x) { return -x; });
            break;
        case TOp::TimeScale:
        {
            const float scale = static_cast<float>(elapsedMs) / 1000.0f;
            for (int c = 0; c < step.outCount; ++c)
                Lanes(Column(step.out + c), Column(args[0].offset + c), width,
                      [scale](float x) { return x * scale; });
            break;
        }
        case TOp::Lt:
            Lanes(out, Column(args[0].offset), Column(args[1].offset), width,
                  [](float x, float y) { return x < y ? 1.0f : 0.0f; });
            break;
        case TOp::Le:
            Lanes(out, Column(args[0].offset), Column(args[1].offset), width,
                  [](float x, float y) { return x <= y ? 1.0f : 0.0f; });
            break;
        case TOp::Age:
            std::fill_n(out, width, static_cast<float>(elapsedMs));
            break;
        case TOp::Expire:
            for (int l = 0; l < width; ++l)
            {
                const std::int32_t stays = out[l] == 0.0f ? 1 : 0;
                m_alive[l] &= stays;
                out[l] = stays != 0 ? 0.0f : 1.0f;
            }
            break;
        case TOp::Alpha:
            if (args[1].offset != step.out + 3)
                CopyColumn(Column(step.out + 3), Column(args[1].offset), width);
            break;
        case TOp::Assign:
        {
            for (int c = 0; c < args[0].count; ++c)
                CopyColumn(RecordColumn(step.index + c), Column(args[0].offset + c), width);
            break;
        }
        case TOp::Fade:
        {
            const int n = step.argCount;
            if (n == 4)
            {
                // One stretch, x0 to x1 over d0: the common fade, as straight loops. Components
                // go in ascending order, each read before a write can reach it, as in the
                // particle-by-particle run.
                float* fraction = m_scratch;
                float* inside = m_scratch + kBlock;
                const float* time = Column(args[0].offset);
                const float* d = Column(args[2].offset);
                for (int l = 0; l < width; ++l)
                {
                    const float t = std::max(time[l], 0.0f);
                    inside[l] = t < d[l] ? 1.0f : 0.0f;
                    fraction[l] = t / d[l];
                }
                for (int j = 0; j < step.outCount; ++j)
                {
                    // A component's result lies apart from its own ends (they lie above it on
                    // the stack, or elsewhere), so the loop runs in vectors.
                    const float* __restrict y = Column(args[1].offset + j);
                    const float* __restrict z = Column(args[3].offset + j);
                    const float* __restrict f = fraction;
                    const float* __restrict in = inside;
                    float* __restrict result = Column(step.out + j);
                    for (int l = 0; l < width; ++l)
                    {
                        // A select of bits: GCC keeps a select of floats as a branch.
                        const float blended = y[l] + (z[l] - y[l]) * f[l];
                        const std::uint32_t keep = in[l] != 0.0f ? 0xFFFFFFFFu : 0u;
                        result[l] = std::bit_cast<float>((std::bit_cast<std::uint32_t>(blended) & keep) |
                                                         (std::bit_cast<std::uint32_t>(z[l]) & ~keep));
                    }
                }
                break;
            }
            const int last = (n % 2 == 0) ? n - 1 : n - 2;
            const float* time = Column(args[0].offset);
            for (int l = 0; l < lanes; ++l)
            {
                float t = std::max(time[l], 0.0f);
                int i = 1;
                float c = 0.0f;
                while (i + 2 <= last)
                {
                    c = Column(args[i + 1].offset)[l];
                    if (t < c)
                        break;
                    t -= c;
                    i += 2;
                }
                if (i >= last)
                {
                    for (int j = 0; j < step.outCount; ++j)
                        Column(step.out + j)[l] = Column(args[i].offset + j)[l];
                    continue;
                }
                const float f = t / c;
                for (int j = 0; j < step.outCount; ++j)
                {
                    const float y = Column(args[i].offset + j)[l];
                    const float z = Column(args[i + 2].offset + j)[l];
                    Column(step.out + j)[l] = y + (z - y) * f;
                }
            }
            break;
        }
        case TOp::Range:
            for (int c = 0; c < step.outCount; ++c)
            {
                float* a = Column(step.out + c);
                const float* b = Column(args[1].offset + c);
                const float* u = Random(step.random + c);
                for (int l = 0; l < width; ++l)
                    a[l] = a[l] + u[l] * (b[l] - a[l]);
            }
            break;
        case TOp::Vec:
            // The arguments' first floats already lie where the result goes.
            break;
        case TOp::Distance:
            for (int l = 0; l < lanes; ++l)
            {
                float sum = 0.0f;
                for (int i = 0; i < args[0].count; ++i)
                {
                    const float d = Column(args[0].offset + i)[l] - Column(args[1].offset + i)[l];
                    sum += d * d;
                }
                out[l] = std::sqrt(sum);
            }
            break;
        case TOp::Rotation2d:
        {
            float* y = Column(step.out + 1);
            for (int l = 0; l < lanes; ++l)
            {
                const float angle = out[l];
                out[l] = std::cos(angle);
                y[l] = std::sin(angle);
            }
            break;
        }
        case TOp::Radius2d:
        {
            float* y = Column(step.out + 1);
            const float* u = Random(step.random);
            for (int l = 0; l < lanes; ++l)
            {
                const float r = out[l];
                const float angle = u[l] * 2.0f * 3.1415927f;
                out[l] = r * std::cos(angle);
                y[l] = r * std::sin(angle);
            }
            break;
        }
        case TOp::VIndex:
            if (step.index != 0)
                CopyColumn(out, Column(step.out + step.index), width);
            break;
        case TOp::Index:
            CopyColumn(out, RecordColumn(step.index), width);
            break;
        case TOp::None:
            break;
        }
    }
    int allLive = 1;
    for (int l = 0; l < lanes; ++l)
        allLive &= m_alive[l];
    return allLive != 0;
}

} // namespace HV50
