#include "core/ui/TUrlOpenGrant.h"

#include "core/base/Log.h"

namespace HV50
{

namespace
{

bool StartsPress(const TInputEvent& event)
{
    switch (event.type)
    {
    case TInputEvent::kLeftButtonDown:
    case TInputEvent::kKeyDown:
        return true;
    case TInputEvent::kOtherButton:
        return event.code == TInputEvent::kRightDown || event.code == TInputEvent::kMiddleDown ||
               event.code == TInputEvent::kExtraButton1Down || event.code == TInputEvent::kExtraButton2Down;
    default:
        return false;
    }
}

// A button acts on its release and Enter on its character: they answer the press before them.
bool EndsPress(const TInputEvent& event)
{
    return event.type == TInputEvent::kLeftButtonUp || event.type == TInputEvent::kCharacter;
}

} // namespace

void TUrlOpenGrant::BeginInput(const TInputEvent& event)
{
    if (StartsPress(event))
        m_pressUsed = false;
    m_routingPress = StartsPress(event) || EndsPress(event);
}

bool TUrlOpenGrant::Take(const TString& address)
{
    if (m_routingPress && !m_pressUsed)
    {
        m_pressUsed = true;
        return true;
    }
    if (!m_dropReported)
    {
        m_dropReported = true;
        Log(TString::Printf("Not opened %s: a web address opens once per click or key of the player; "
                            "later ones are dropped without a line",
                            address.c_str()));
    }
    return false;
}

} // namespace HV50
