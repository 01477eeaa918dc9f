#pragma once

#include "core/ui/TMessage.h"
#include "game/framework/qlIComponentWrapper.h"
#include "game/framework/qlIMessage.h"

namespace HV50
{

class qlCWindowKV;

// A message as the game sees it. Either a view of an engine message that reached a window (the
// component, not owned), or a message of its own that the game sends: being an engine message
// itself, it goes to SendMessage, which takes it over.
class qlCMessageKV : public qlIComponentWrapper<TMessage>, public qlIMessage
{
public:
    // A view of the engine message, valid while the engine delivers it.
    explicit qlCMessageKV(TMessage* component) { m_component = component; }
    // A message named name from the window the sender stands for.
    qlCMessageKV(qlCWindowKV* sender, const TString& name);

    // The component's name when set, else its own.
    TString GetName() override;
};

} // namespace HV50
