/*
 * Brings the engine's settings up in a fixed order: thread number, program paths, then the
 * settings file. SetupProgramPaths has to run before the load because it changes the current
 * folder, from which relative paths are taken. The file is parsed whole before anything is stored,
 * so a syntax error halfway through leaves no partial set of settings behind.
 */
#include "core/files/LoadSettings.h"

#include "core/base/Log.h"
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
    {
        // The name as the user knows it: a plain path, without the engine's "::" marker.
        const char* shown = name.Find("::") == 0 ? name.c_str() + 2 : name.c_str();
        if (document.ErrorId() == TiXmlBase::TIXML_ERROR_OPENING_FILE)
            LogError(TString::Printf("Settings: cannot read %s: the file cannot be opened", shown));
        else
            LogError(TString::Printf("Settings: cannot read %s: line %d: %s", shown, document.ErrorRow(),
                                     document.ErrorDesc()));
        return false;
    }
    EvaluateCheatFlag();
    const TiXmlElement* root = document.RootElement();
    for (const TiXmlElement* setting = root ? root->FirstChildElement() : nullptr; setting;
         setting = setting->NextSiblingElement())
    {
        const char* text = setting->GetText();
        // GetText gives null for an element that is empty or begins with a child element; such a
        // setting is stored as an empty string.
        SetSetting(setting->Value(), text ? text : "");
    }
    return true;
}

} // namespace HV50
