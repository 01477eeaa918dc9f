#pragma once

#include <vector>

namespace HV50
{

// A repeating curve of (time, value) keys read by linear interpolation: the pulse and pick effects.
class TFloatKeyframes
{
public:
    struct Key
    {
        int time; // ms
        float value;
    };

    // Keys go in rising time order.
    void AddKey(int time, float value);
    // t is taken modulo the last key's time; a table without a last time above 0 answers 0.
    float ValueAt(int t) const;

private:
    std::vector<Key> m_keys;
};

} // namespace HV50
