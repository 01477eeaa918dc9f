/*
 * Builds messages that the game sends, and reads the name of either kind of message.
 */
#include "game/framework/qlCMessageKV.h"

#include "game/framework/qlCWindowKV.h"

namespace HV50
{

// A null sender is allowed and gives a message with no source window.
qlCMessageKV::qlCMessageKV(qlCWindowKV* sender, const TString& name)
    : qlIComponentWrapper<TMessage>(TMessage::kGeneric, name, sender ? sender->GetEngineWindow() : nullptr)
{
}

TString qlCMessageKV::GetName()
{
    return GetTarget()->GetName();
}

} // namespace HV50
