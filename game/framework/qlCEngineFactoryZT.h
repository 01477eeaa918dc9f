#pragma once

#include "game/framework/qlCKorvaneEngineFactory.h"

namespace HV50
{

// The factory before the engine runs: stub preferences and files, the engine's bindings for the
// rest.
class qlCEngineFactoryZT : public qlCKorvaneEngineFactory
{
public:
    std::shared_ptr<qlIPrefsDB> CreatePrefsDB() override;
    std::shared_ptr<qlIFile> CreateFile() override;
};

} // namespace HV50
