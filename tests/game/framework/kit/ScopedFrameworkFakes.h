#pragma once

#include "game/framework/FrameworkServices.h"
#include "tests/game/framework/kit/FakeEngineFactory.h"
#include "tests/game/framework/kit/FakePlatform.h"
#include "tests/game/framework/kit/FakeRenderer.h"
#include "tests/game/framework/kit/RecordingAudioManager.h"
#include "tests/game/framework/kit/RecordingWindowManager.h"

namespace HV50
{

// While it lives, the framework getters answer its fakes; it gives back what they answered
// before when it goes. Nest them only in order.
class ScopedFrameworkFakes
{
public:
    ScopedFrameworkFakes()
        : m_previous(SetServiceOverrides({&factory, &platform, &windowManager, &renderer, &audio}))
    {
    }
    ~ScopedFrameworkFakes() { SetServiceOverrides(m_previous); }
    ScopedFrameworkFakes(const ScopedFrameworkFakes&) = delete;
    ScopedFrameworkFakes& operator=(const ScopedFrameworkFakes&) = delete;

    FakeEngineFactory factory;
    FakePlatform platform;
    RecordingWindowManager windowManager;
    FakeRenderer renderer;
    RecordingAudioManager audio;

private:
    qlServiceOverrides m_previous;
};

} // namespace HV50
