#include "core/files/LoadSettings.h"

#include "core/base/Settings.h"
#include "core/base/TThreadNumber.h"
#include "core/files/ProgramPaths.h"
#include "core/files/XmlFile.h"

namespace HV50
{

void LoadSettings()
{
    InitThreadNumber();
    SetupProgramPaths();
    LoadSettingsFile("::assets/settings.xml");
}

bool LoadSettingsFile(const TString& name)
{
    TiXmlDocument document;
    if (!LoadXmlFile(document, name))
        return false;
    EvaluateCheatFlag();
    const TiXmlElement* root = document.RootElement();
    for (const TiXmlElement* setting = root ? root->FirstChildElement() : nullptr; setting;
         setting = setting->NextSiblingElement())
    {
        const char* text = setting->GetText();
        SetSetting(setting->Value(), text ? text : "");
    }
    return true;
}

} // namespace HV50
