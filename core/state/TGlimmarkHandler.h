#pragma once

#include "core/state/TMetricsGameStateHandler.h"

namespace HV50
{

// The metrics handler that writes each block as one comma-separated line of the metrics file.
class TGlimmarkHandler : public TMetricsGameStateHandler
{
public:
    TGlimmarkHandler() = default;
    // Writes the due elapsed blocks and the time file, then the computer-specs records.
    ~TGlimmarkHandler() override;

    void WriteRecord(const TStatusBlock& block, TMetricsFile& file) override;
};

// At platform creation: adds a TGlimmarkHandler to the game-state store when the setting
// "glimmark" is on or metrics may be posted (FetchPostSettings without download).
void AddMetricsHandlerWhenWanted();

} // namespace HV50
