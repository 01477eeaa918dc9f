#pragma once

#include "core/ui/TWindow.h"

#include <memory>

namespace HV50
{

// The options dialog's window (the window type "OptionsWindow"). It shows the screen mode, the
// sound switch and both volume levels of the current player when it opens, hands slider moves
// to the sound system at once, and publishes SaveVolumes, which stores the sliders' levels.
// Toggling the screen mode and the sound switch is the dialog script's, through the
// application's own functions.
class ObjectLuaGlobals;

class TOptions : public TWindow
{
public:
    TOptions();
    ~TOptions() override;

    static TWindow* Create() { return new TOptions(); }
    static const void* ClassId() { return reinterpret_cast<const void*>(&TOptions::Create); }
    const char* GetClassName() const override { return "TOptions"; }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || TWindow::IsKindOf(classId);
    }

    void PostChildrenInit(const TWindowStyle& style) override;
    // A moved volume slider sets its group's volume.
    bool OnMessage(TMessage* message) override;

    // Stores each slider's level (of 1000) for the current player.
    void SaveVolumes();

private:
    std::unique_ptr<ObjectLuaGlobals> m_globals;
};

} // namespace HV50
