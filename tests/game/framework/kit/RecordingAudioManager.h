#pragma once

#include "game/framework/qlCAudioManagerKV.h"

#include <string>
#include <vector>

namespace HV50
{

// An audio manager that plays nothing: it records each PlaySound with its flags and each StopAll,
// in call order.
class RecordingAudioManager : public qlCAudioManagerKV
{
public:
    struct Play
    {
        std::string name;
        bool loop;
        bool music;
        bool operator==(const Play&) const = default;
    };

    void PlaySound(const TString& name, bool loop, bool music) override
    {
        plays.push_back({name.c_str(), loop, music});
        calls.push_back("PlaySound " + std::string(name.c_str()));
    }
    void StopAll() override { calls.push_back("StopAll"); }

    std::vector<Play> plays;
    std::vector<std::string> calls;
};

} // namespace HV50
