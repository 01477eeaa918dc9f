#pragma once

#include "core/base/TString.h"

#include <vector>

namespace HV50
{

// A level's incidental sounds (a creak, a bird call): one of them plays at a random moment every
// 15 to 45 seconds. The level window counts the countdown down and redraws it after each sound.
class CIncedentalSFXGroup
{
public:
    // Draws the first countdown.
    explicit CIncedentalSFXGroup(std::vector<TString> names);
    virtual ~CIncedentalSFXGroup() = default;

    // Plays a random name as a one-shot effect.
    virtual void PlayRandom();
    virtual TString PickRandom();
    virtual int GetCountdown() { return countdown; }

    // Random() mod (range + 1) + minimum, in unsigned 32-bit arithmetic.
    void DrawCountdown();

    int minimumDelay = 15000;
    int delayRange = 30000;
    int countdown = 0;
    std::vector<TString> names;
};

} // namespace HV50
