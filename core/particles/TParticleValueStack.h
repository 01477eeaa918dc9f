#pragma once

#include <cstdint>
#include <cstring>

namespace HV50
{

class TParticleFunction;

// The evaluation stack of particle programs: up to 255 entries of float vectors in 1020 floats.
// A node's arguments are the entries from base to top; its result replaces them, starting at
// the first argument's floats, so results are written in place and nothing is allocated.
// Writes that would pass either limit fail instead.
class TParticleValueStack
{
public:
    static constexpr int kMaxEntries = 255;
    static constexpr int kMaxFloats = 1020;

    // The registered parameters that negative member offsets name (-1 is the first).
    void SetParameters(TParticleFunction* const* parameters, int count)
    {
        m_parameters = parameters;
        m_parameterCount = count;
    }
    // Parameter number k, or null when none has that number.
    TParticleFunction* GetParameter(int k) const
    {
        return k >= 0 && k < m_parameterCount ? m_parameters[k] : nullptr;
    }

    // A particle's program starts on an empty stack.
    void Clear() { m_base = m_top = 0; }
    // Before a node with n arguments: when the stack holds n entries, they become the arguments.
    // Otherwise base and argument count stay as they were.
    void BeginNode(std::uint8_t n)
    {
        if (m_top >= n)
        {
            m_base = m_top - n;
            m_argCount = n;
        }
    }
    // After each node: what it did not push is dropped.
    void EndNode() { m_top = m_base; }

    int ArgCount() const { return m_argCount; }
    int Base() const { return m_base; }
    int ArgComponents(int i) const { return m_counts[m_base + i]; }
    const float* Arg(int i) const { return m_data + m_offsets[m_base + i]; }
    // Component count and float j of entry i (entries below top, as left by an inner node).
    int ArgComponentsAt(int entry) const { return m_counts[entry]; }
    float FloatAt(int entry, int j) const { return m_data[m_offsets[entry] + j]; }
    // Floats from the first argument to the end of the stack's storage.
    int FloatsFromBase() const { return kMaxFloats - m_offsets[m_base]; }
    // Where a result starts: the first argument's floats.
    float* Result() { return m_data + m_offsets[m_base]; }

    // Declares the k floats at Result() to be the node's result. False when it would not fit.
    bool Commit(int k)
    {
        const int offset = m_offsets[m_base];
        if (m_base >= kMaxEntries || k < 0 || k > kMaxFloats - offset)
            return false;
        m_counts[m_base] = k;
        m_offsets[m_base + 1] = offset + k;
        m_base = m_top = m_base + 1;
        return true;
    }
    // Copies k floats into place and commits them. The values may be the node's own arguments:
    // they never lie before the result's place, so a forward copy is safe.
    bool Push(const float* values, int k)
    {
        const int offset = m_offsets[m_base];
        if (m_base >= kMaxEntries || k < 0 || k > kMaxFloats - offset)
            return false;
        float* out = m_data + offset;
        for (int i = 0; i < k; ++i)
            out[i] = values[i];
        return Commit(k);
    }
    bool Push(float value) { return Push(&value, 1); }
    // What a node of no arguments pushing k floats does, from BeginNode(0) to EndNode().
    bool PushOperand(const float* values, int k)
    {
        m_base = m_top;
        m_argCount = 0;
        return Push(values, k);
    }
    // PushOperand of a constant: all four floats are copied (the storage has room past its
    // end for them), only k are committed.
    bool PushConstant(const float (&values)[4], int k)
    {
        m_base = m_top;
        m_argCount = 0;
        const int offset = m_offsets[m_base];
        if (m_base >= kMaxEntries || k < 0 || k > kMaxFloats - offset)
            return false;
        std::memcpy(m_data + offset, values, sizeof values);
        return Commit(k);
    }

    // Moves base back to an entry below it, for a node that runs another node on its own
    // arguments and then replaces that node's result.
    void RewindTo(int base)
    {
        m_base = base;
        m_top = m_base;
    }

private:
    TParticleFunction* const* m_parameters = nullptr;
    int m_parameterCount = 0;
    // Plain ints throughout: stores through byte-sized members would alias the float data and
    // make every node reload the stack's position after each write.
    float m_data[kMaxFloats + 4] = {};
    int m_counts[kMaxEntries + 1] = {};
    int m_offsets[kMaxEntries + 1] = {};
    int m_base = 0;
    int m_top = 0;
    int m_argCount = 0;
};

} // namespace HV50
