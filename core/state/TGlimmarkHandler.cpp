/*
 * Writes metrics blocks as lines of a file, and adds the handler that does so when the settings
 * ask for it.
 */
#include "core/state/TGlimmarkHandler.h"

#include "core/base/Settings.h"
#include "core/state/MetricsPosts.h"
#include "core/state/TGameState.h"

namespace HV50
{

TGlimmarkHandler::~TGlimmarkHandler()
{
    // This cannot wait for the base destructor, from which virtual calls no longer reach this
    // class's WriteRecord.
    FinishSession();
}

void TGlimmarkHandler::WriteRecord(const TStatusBlock& block, TMetricsFile& file)
{
    file.WriteLine(block.GetName(), block.GetValues(file));
}

void AddMetricsHandlerWhenWanted()
{
    if (GetSettingBool("glimmark") || FetchPostSettings(false))
        TGameState::AddHandler(new TGlimmarkHandler());
}

} // namespace HV50
