/*
 * Replaces just the preferences and file creators with stubs that need no engine; the other
 * creators are inherited unchanged.
 */
#include "game/framework/qlCEngineFactoryZT.h"

#include "game/framework/qlCFileZT.h"
#include "game/framework/qlCPrefsDBZT.h"

namespace HV50
{

std::shared_ptr<qlIPrefsDB> qlCEngineFactoryZT::CreatePrefsDB()
{
    return std::make_shared<qlCPrefsDBZT>();
}

std::shared_ptr<qlIFile> qlCEngineFactoryZT::CreateFile()
{
    return std::make_shared<qlCFileZT>();
}

} // namespace HV50
