#pragma once

#include "core/particles/ParticleColumnOp.h"
#include "core/particles/TParticleStep.h"

#include <cstdint>
#include <span>
#include <vector>

namespace HV50
{

class TParticleCollection;

// A particle program run over the live particles in blocks: each step works on whole columns
// of the evaluation stack (one float of one entry for every particle of the block), so the
// arithmetic runs as plain loops the compiler vectorises and nodes are dispatched once per
// block instead of once per particle.
//
// The record floats the program reads or assigns are moved into columns of their own once per
// block and the assigned ones written back once at its end, so members and assignments are
// column copies rather than one strided pass over the records each. A block's records follow
// one another in memory (the collection keeps them so) but where the ring of live records wraps,
// which splits them in two runs; the moves go eight records of a run at a time
// (ParticleRecordTiles) where the processor has them.
//
// Only programs whose stack layout is the same for every particle take this form: every node
// has a column form, every argument count and size is fixed when compiling, and nothing can
// fail at run time. Such a program gives every particle the floats the particle-by-particle
// run gives it, bit for bit: each particle touches its own record only, the random draws are
// taken beforehand in the order that run takes them (particle by particle, step by step), and
// expired particles leave the live list in the same order.
class TParticleColumnProgram
{
public:
    static constexpr int kBlock = 256;

    // Builds the column form of the steps over records of recordFloats floats, unless it was
    // built (or found impossible) for that size since the last Clear. False when the steps
    // need the particle-by-particle run.
    bool Prepare(std::span<const TParticleStep> steps, int recordFloats);
    // Forgets the column form; the program's steps changed.
    void Clear();

    // One pass of elapsedMs over every live particle; expired ones are removed.
    void Run(TParticleCollection& collection, std::uint32_t elapsedMs);
    // Whether record floats may move in tiles (on by default); off, they move one by one,
    // which gives the same floats.
    void SetTiledMoves(bool enabled) { m_tiles = enabled; }

    // Record floats first..last; empty when last is -1.
    struct TSpan
    {
        int first = 0;
        int last = -1;
    };

private:
    // Where an argument's columns lie: on the stack, among the record columns (a member only
    // read) or among the constant columns (a constant only read), which are filled once.
    enum class TArea : std::uint8_t
    {
        Stack,
        Record,
        Constant
    };
    struct TArg
    {
        std::uint16_t offset;
        std::uint8_t count;
        TArea area = TArea::Stack;
    };
    struct TStep
    {
        TParticleStep::TKind kind = TParticleStep::TKind::Node;
        TParticleColumnOp op = TParticleColumnOp::None;
        // First stack float of the result (that of the first argument) and its size.
        std::uint16_t out = 0;
        std::uint8_t outCount = 0;
        std::uint8_t argCount = 0;
        std::uint32_t firstArg = 0;
        // The record float a member, assignment or index names; the element a VIndex picks; the
        // step that pushed an alpha's first argument.
        int index = 0;
        // First column of the random draws taken for this step.
        int random = 0;
        float values[4] = {};
        // A constant only a compile-time argument reads (an assignment's offset) is not filled.
        bool skip = false;
        // The result goes straight to the record columns from `out` on (a record float then),
        // where the assignment that takes it would have copied it.
        bool outToRecord = false;
    };

    bool BuildSteps(std::span<const TParticleStep> steps, int recordFloats);
    // Marks record floats first..first+count-1 as loaded for each block, and as written back.
    void UseRecordFloats(int first, int count, bool written);
    // Lets argument i of the node being built read a member or constant where it lies instead
    // of from a stack copy, when nothing can change it in between; its push is then skipped.
    void ReadInPlace(TArg& arg, int producer, int lastAssign);
    // Lets the node at producer write its result to record floats index..index+count-1, which
    // the assignment that takes it names; false when it must go through the stack.
    bool WriteInPlace(int producer, int index, int count, int lastAssign);
    // Runs the steps over lanes 0..lanes-1; false when a particle expired.
    bool RunBlock(int lanes, std::uint32_t elapsedMs);
    // Records that follow one another in memory, and the lanes of the block they fill.
    struct TRecordRun
    {
        float* records = nullptr;
        std::int32_t record = 0;
        int firstLane = 0;
        int lanes = 0;
        // The first lanes of the run that may move in tiles.
        int tiled = 0;
    };
    // Moves the floats of a run's lanes between its records and the columns.
    void LoadRecords(const TRecordRun& run);
    void StoreRecords(const TRecordRun& run);
    float* Column(int f) { return m_columns.data() + static_cast<std::size_t>(f) * kBlock; }
    // The column holding record float f of every particle of the block.
    float* RecordColumn(int f) { return Column(m_recordBase + f); }
    float* Random(int r) { return m_random.data() + static_cast<std::size_t>(r) * kBlock; }

    bool m_built = false;
    // Record size of the last Prepare; -1 after Clear.
    int m_recordFloats = -1;
    std::vector<TStep> m_steps;
    std::vector<TArg> m_args;
    // Random draws per particle; column r holds draw r of every particle.
    int m_draws = 0;
    std::vector<float> m_columns;
    std::vector<float> m_random;
    // Record floats loaded at the start of a block, and those written back at its end.
    std::vector<int> m_loadedFloats;
    std::vector<int> m_writtenFloats;
    // The spans of those moved in tiles, when the spans are worth tiling.
    TSpan m_loadSpan;
    TSpan m_storeSpan;
    bool m_tiledLoad = false;
    bool m_tiledStore = false;
    // The columns after the stack's: one per record float, then the constants read in place.
    int m_recordBase = 0;
    std::vector<float> m_constants;
    bool m_tiles = true;
    // Floats of a record.
    int m_stride = 0;
    // 1 while the particle of the lane lives (ints: the expiry loop runs in vectors).
    std::int32_t m_alive[kBlock] = {};
    // Working columns of a step.
    float m_scratch[2 * kBlock] = {};
};

} // namespace HV50
