/*
 * Loads a COLLADA document into the container's lists. Load runs ReadDocument at most once and
 * remembers the result; ReadDocument parses the text, checks the root element, lets a TDaeReader
 * build the objects, copies them into the lists and publishes them. The load state is set only
 * after all of that, so code running inside the load still sees NotLoaded.
 */
#include "core/model3d/TDaeFile.h"

#include "core/base/Log.h"
#include "core/files/TFile.h"
#include "core/files/XmlFile.h"
#include "core/model3d/TDaeNumberTexts.h"
#include "core/model3d/TDaeReader.h"

#include <set>
#include <string>
#include <tinyxml.h>

namespace HV50
{

namespace
{

template <typename T> void AppendAll(TKvLinkList<T>& to, TKvLinkList<T>& from)
{
    // The source list keeps its entries, which ReadDocument relies on when it checks the reader's
    // list sizes afterwards.
    for (auto entry = from.Begin(); !(entry == from.End()); ++entry)
        to.PushBack(*entry);
}

// " (left out: <a>, <b>)", or nothing when the reader left nothing out.
std::string LeftOutList(const std::set<std::string>& names)
{
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? " (left out: <" : ", <") + name + ">";
    return list.empty() ? list : list + ")";
}

} // namespace

const void* TDaeFile::ClassId()
{
    static const char id = 0;
    return &id;
}

bool TDaeFile::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TContainerFileImpl::IsKindOf(classId);
}

bool TDaeFile::Load()
{
    // The remembered result keeps a second call from appending the same objects to the lists
    // again.
    if (m_loadResult)
        return *m_loadResult;
    if (GetLoadState() != NotLoaded)
        return GetLoadState() == Loaded;
    m_loadResult = ReadDocument();
    SetLoadState(*m_loadResult ? Loaded : LoadFailed);
    return *m_loadResult;
}

bool TDaeFile::ReadDocument()
{
    TFile file;
    if (!file.Open(m_fileName, TFileMode::Read))
        return false;
    TiXmlDocument document;
    // No row and column tracking: it costs a fifth of the parse, and nothing here reports them.
    document.SetTabSize(0);
    // The text holds the number lists that the parse kept out (TDaeNumberTexts.h).
    std::string text;
    // The lists refer to pieces of the text, and elements of the document point into the lists
    // through their user data. All three therefore have to stay alive and unchanged until the
    // reader is done.
    TDaeNumberTexts lists;
    const bool parsed = ReadXmlText(document, file, text) && lists.Parse(document, text);
    if (!parsed)
        Log(TString::Printf("TDaeFile: %s does not parse: %s", m_fileName.c_str(), document.ErrorDesc()));
    // A failed parse also ends in the branch below, so it logs both its own error and the missing
    // root.
    const TiXmlElement* root = parsed ? document.RootElement() : nullptr;
    if (!root)
    {
        Log(TString("ERROR: Collada File %s has no root element.") % m_fileName);
        return false;
    }
    if (std::string_view(root->Value()) != "COLLADA")
    {
        Log(TString("ERROR: Collada File %s missing 'COLLADA' element.") % m_fileName);
        return false;
    }

    TDaeReader reader(GetBaseName(), *root, TString());
    AppendAll(m_cameras, reader.GetCameras());
    AppendAll(m_models, reader.GetModels());
    AppendAll(m_meshes, reader.GetMeshes());
    AppendAll(m_animations, reader.GetAnimations());
    // Publishing comes before the checks on the result, so cameras or models that were read are
    // available even when the load then counts as failed.
    PublishContents();
    if (reader.GetMeshes().Size() == 0 && reader.GetAnimations().Size() == 0)
    {
        Log(TString::Printf("ERROR: Collada File %s holds nothing to show: no mesh and no animation was read%s",
                            m_fileName.c_str(), LeftOutList(reader.GetLeftOut()).c_str()));
        return false;
    }
    return reader.Succeeded();
}

} // namespace HV50
