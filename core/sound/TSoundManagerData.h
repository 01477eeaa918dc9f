#pragma once

#include "compat/DSoundBuffer.h"
#include "compat/DSoundDevice.h"

namespace HV50
{

// The sound device and its primary buffer, set to 44.1 kHz 16-bit stereo. The device is
// published process-wide for the instances' buffers and for the platform, which sets the
// cooperative level once its window exists. Without a device the sound system carries on silent.
class TSoundManagerData
{
public:
    TSoundManagerData();
    ~TSoundManagerData();

    TSoundManagerData(const TSoundManagerData&) = delete;
    TSoundManagerData& operator=(const TSoundManagerData&) = delete;

    // The open device; null without one.
    static IDirectSound8* GetDirectSound();

private:
    IDirectSound8* m_device = nullptr;
    IDirectSoundBuffer* m_primary = nullptr;
};

} // namespace HV50
