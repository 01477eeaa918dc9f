#pragma once

namespace HV50
{

class qlCAudioManagerKV;
class qlIEngineFactory;
class qlIPlatform;
class qlIRenderer;
class qlIWindowManager;

// The framework's service getters. While the stub-mode flag is set (from process start until the
// game's start-up clears it) the factory and platform are the stub bindings, afterwards the engine
// bindings. Each binding is made on its first use and lives until exit.
qlIEngineFactory* GetEngineFactory();
qlIPlatform* GetPlatform();
qlIWindowManager* GetWindowManager();
qlIRenderer* GetRenderer();

bool IsFrameworkStubMode();
// Only the game's start-up calls it, once; nothing sets the flag again.
void ClearFrameworkStubMode();

// Services that the getters answer in place of their own while set (tests install fakes this
// way); a null member leaves that getter alone.
struct qlServiceOverrides
{
    qlIEngineFactory* factory = nullptr;
    qlIPlatform* platform = nullptr;
    qlIWindowManager* windowManager = nullptr;
    qlIRenderer* renderer = nullptr;
    // Answered by qlCAudioManagerKV::GetInstance.
    qlCAudioManagerKV* audioManager = nullptr;
};
// Answers the overrides it replaces.
qlServiceOverrides SetServiceOverrides(const qlServiceOverrides& overrides);
const qlServiceOverrides& GetServiceOverrides();

} // namespace HV50
