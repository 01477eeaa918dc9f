/*
 * Answers movie requests with a failure or the caller's default, as there is no player to pass
 * them to. BuildFlashVars is the part that computes something: it needs no instance and reads the
 * string table through the window manager's host.
 */
#include "core/ui/TFlashHost.h"

#include "core/base/Log.h"
#include "core/files/TStringTable.h"
#include "core/net/UrlEncode.h"
#include "core/ui/TWindowManager.h"

namespace HV50
{

TFlashHost::TFlashHost(const TString& movie) : m_movie(movie) {}

TFlashHost::~TFlashHost()
{
    Stop();
}

bool TFlashHost::IsFlashInstalled()
{
    // A local static is initialised once, so the lambda logs on the first call and later calls go
    // straight to the answer.
    static const bool logged = []
    {
        Log("TFlashHost: no movie player is installed on this platform; movies are skipped");
        return true;
    }();
    (void)logged;
    return false;
}

bool TFlashHost::Play(bool /*needsVariables*/, bool /*takesInput*/)
{
    // No player is ever installed here, so the start fails at its first step, before anything
    // is changed.
    IsFlashInstalled();
    return false;
}

void TFlashHost::Stop() {}

void TFlashHost::SetVariable(const TString& /*name*/, const TString& /*value*/) {}

TString TFlashHost::GetVariable(const TString& /*name*/, const TString& defaultValue) const
{
    return defaultValue;
}

TString TFlashHost::BuildFlashVars()
{
    TWindowManager* manager = TWindowManager::Instance();
    TWindowManager::THost* host = manager ? manager->GetHost() : nullptr;
    TStringTable* table = host ? host->GetStringTable() : nullptr;
    if (!table)
        return TString();
    TStringTable::TLabelList labels;
    table->GetFlashLabels(labels);
    TString vars;
    for (const auto& entry : labels)
    {
        const TString& label = entry.first;
        TString name;
        // The prefix tests are case-sensitive. FLASH_TITLE with the text "A&B" becomes
        // TITLE=A%26B, and flashHint keeps its full name. The text is still looked up under the
        // full label.
        if (label.Substr(0, 6) == "FLASH_")
            name = label.Substr(6);
        else if (label.Substr(0, 5) == "flash")
            name = label;
        else
            continue;
        if (!vars.IsEmpty())
            vars += "&";
        vars += name + "=" + UrlEncode(table->GetString(label));
    }
    return vars;
}

} // namespace HV50
