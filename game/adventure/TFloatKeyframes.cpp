/*
 * Stores keys in the order given and interpolates between the two that surround a time, repeating
 * after the last key.
 */
#include "game/adventure/TFloatKeyframes.h"

namespace HV50
{

void TFloatKeyframes::AddKey(int time, float value)
{
    m_keys.push_back({time, value});
}

float TFloatKeyframes::ValueAt(int t) const
{
    if (m_keys.empty() || m_keys.back().time <= 0)
    {
        return 0.0f;
    }
    const int period = m_keys.back().time;
    // The second modulo brings negative times into range: with a period of 1000, -250 becomes 750.
    // A time equal to the period becomes 0 and starts the curve again.
    t = ((t % period) + period) % period;
    for (std::size_t i = 0; i < m_keys.size(); ++i)
    {
        const Key& key = m_keys[i];
        if (key.time < t)
        {
            continue;
        }
        if (key.time == t || i == 0)
        {
            return key.value;
        }
        // Every earlier key lies before t, so the span is never empty.
        const Key& previous = m_keys[i - 1];
        return previous.value + (key.value - previous.value) / static_cast<float>(key.time - previous.time) *
                                    static_cast<float>(t - previous.time);
    }
    return m_keys.back().value;
}

} // namespace HV50
