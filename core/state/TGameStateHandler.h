#pragma once

namespace HV50
{

// Everything that takes or filters game-state keys: built-in handlers and the handler objects of
// plug-in libraries. Keys and values travel as NUL-terminated UTF-8 texts, so that a separately
// built plug-in can implement the interface from this header alone; the order of the virtual
// operations is part of that contract and must not change.
class TGameStateHandler
{
public:
    virtual ~TGameStateHandler() = default;

    // True when the handler takes the value, so that no later handler sees it.
    virtual bool OnSetState(const char* key, const char* value) = 0;
    // The value to pass on to the next handler; it must stay valid until the caller copied it.
    virtual const char* FilterState(const char* /*key*/, const char* value) { return value; }
    virtual bool QueryRestartMode() { return false; }
    virtual bool QueryJumpToMenu() { return false; }
    virtual bool QueryMuteGame() { return false; }
    virtual bool QueryPaused() { return false; }
    virtual void Shutdown() { m_shutDown = true; }

    bool IsShutDown() const { return m_shutDown; }

private:
    bool m_shutDown = false;
};

} // namespace HV50
