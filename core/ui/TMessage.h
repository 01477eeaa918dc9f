#pragma once

#include "core/base/TString.h"

#include <cstdint>

namespace HV50
{

class TWindow;

// A message between windows and scripts: a button press, a closed dialog, a changed field, a
// key press. The window manager delivers it to a window, it bubbles up the window tree, and
// what no window handles reaches the window script. Scripts see it as userdata with the fields
// "type" and "name" (see LuaMessageUserdata.h).
class TMessage
{
public:
    // Type codes shared by the engine and the built-in script.
    enum : std::int32_t
    {
        kGeneric = 0,
        kCloseWindow = 1,
        kDefaultAction = 2,
        kButtonPress = 3,
        kPressAnyKey = 4,
        kQuitNow = 5,
        kModalClosed = 6,
        kTextEditChanged = 7,
        kCommandOnly = 8,
        kSliderValChanged = 9,
        kSliderMouseUp = 10,
        kSliderPageUp = 11,
        kSliderPageDown = 12,
        kLowMemoryWarning = 13,
        kUserMessageBase = 1000,
    };

    // The sender is not owned; null for a message that comes from no window.
    explicit TMessage(std::int32_t type = kGeneric, const TString& name = TString(),
                      TWindow* sender = nullptr)
        : m_type(type), m_name(name), m_sender(sender)
    {
    }
    virtual ~TMessage() = default;
    TMessage(const TMessage&) = delete;
    TMessage& operator=(const TMessage&) = delete;

    // Class identity: a unique address per class.
    static const void* ClassId();
    virtual const char* GetClassName() const { return "TMessage"; }
    virtual bool IsKindOf(const void* classId) const { return classId == ClassId(); }
    virtual bool IsA(const void* classId) const { return IsKindOf(classId); }

    std::int32_t GetType() const { return m_type; }
    const TString& GetName() const { return m_name; }
    TWindow* GetSender() const { return m_sender; }
    void SetSender(TWindow* sender) { m_sender = sender; }

private:
    std::int32_t m_type;
    TString m_name;
    TWindow* m_sender;
};

} // namespace HV50
