/*
 * Looks labels up in the engine table it was given, with null checked both before quietening and
 * before each lookup.
 */
#include "game/framework/qlCStringTableKV.h"

namespace HV50
{

qlCStringTableKV::qlCStringTableKV(TStringTable* table) : qlIBaseComponentWrapper<TStringTable>(table)
{
    if (table)
    {
        table->SetQuiet(true);
    }
}

TString qlCStringTableKV::GetString(const TString& label)
{
    return m_component ? m_component->GetString(label) : GetMissingText();
}

} // namespace HV50
