#pragma once

namespace HV50
{

// The engine's main script. For now only its close hook exists, and it does nothing; the script
// layer fills it in.
class TWindowScript
{
public:
    virtual ~TWindowScript() = default;
    // The player asked to close the main window.
    virtual void OnQuitRequest() {}
};

} // namespace HV50
