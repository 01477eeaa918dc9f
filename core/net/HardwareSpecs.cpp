/*
 * Builds the specs report as a TinyXML document and returns it as text. CollectSpecs first writes
 * the device's abilities through AddCaps, or one NoDX9 element, then reads the diagnostic file and
 * copies chosen elements from three of its sections. FindPath gives null for a missing section and
 * CopyItems ignores null, so an unreadable file or an absent section shortens the report without
 * failing it.
 */
#include "core/net/HardwareSpecs.h"

#include "core/files/XmlFile.h"

#include <initializer_list>

namespace HV50
{

namespace
{

// The order here is the order in the report. CopyItems looks each name up afresh, so the repeated
// name copies the same first element twice.
constexpr const char* kSystemItems[] = {"MachineName", "OperatingSystem", "Language",       "PageFile",
                                        "Processor",   "Memory",          "DirectXVersion", "Processor"};
constexpr const char* kDisplayItems[] = {"CardName",         "Manufacturer",  "ChipType",    "DACType",
                                         "DeviceKey",        "DisplayMemory", "CurrentMode", "MonitorMaxRes",
                                         "DriverVersion",    "DriverDate",    "DriverSize",  "DDIVersion",
                                         "DeviceIdentifier", "VendorID",      "DeviceID",    "RevisionID"};
constexpr const char* kSoundItems[] = {"Description", "HardwareID",     "DriverDate",
                                       "DriverSize",  "DriverProvider", "PrimaryBuffers"};

void AddItem(TiXmlElement& specs, const char* name, const TString& text)
{
    // InsertEndChild stores a copy of the node, so the text must be in the item before the item
    // goes into specs.
    TiXmlElement item(name);
    item.InsertEndChild(TiXmlText(text.c_str()));
    specs.InsertEndChild(item);
}

void AddCaps(TiXmlElement& specs, const D3DCaps& caps)
{
    AddItem(specs, "MaxTextureSize",
            TString::Printf("%dx%d", static_cast<int>(caps.MaxTextureWidth),
                            static_cast<int>(caps.MaxTextureHeight)));
    AddItem(specs, "PixelShaderMask", TString::Printf("%x", caps.PixelShaderVersion));
    AddItem(specs, "VertexShaderMask", TString::Printf("%x", caps.VertexShaderVersion));
    AddItem(specs, "MaxSimultaneousTextures",
            TString::Printf("%d", static_cast<int>(caps.MaxSimultaneousTextures)));
    AddItem(specs, "MaxPrimitiveCount", TString::Printf("%d", static_cast<int>(caps.MaxPrimitiveCount)));
    AddItem(specs, "StretchRectFilterCaps", TString::Printf("%x", caps.StretchRectFilterCaps));
    AddItem(specs, "TextureAddressCaps", TString::Printf("%x", caps.TextureAddressCaps));
    AddItem(specs, "PrimitiveMiscCaps", TString::Printf("%x", caps.PrimitiveMiscCaps));
    AddItem(specs, "RasterCaps", TString::Printf("%x", caps.RasterCaps));
    AddItem(specs, "DevCaps", TString::Printf("%x", caps.DevCaps));
    AddItem(specs, "FVFCaps", TString::Printf("%x", caps.FVFCaps));
}

// The child element at the end of a path of element names, or null when one is missing.
const TiXmlElement* FindPath(const TiXmlNode* node, std::initializer_list<const char*> path)
{
    // Null is tested before each step, so a null start or a missing element ends the walk with
    // null; the last step's result is tested after the loop.
    for (const char* name : path)
    {
        if (!node)
            return nullptr;
        node = node->FirstChildElement(name);
    }
    return node ? node->ToElement() : nullptr;
}

// Copies the first child of each name, in the order of names and not of the source. Count is
// deduced from the array, so a table can grow without a second edit.
template <size_t Count>
void CopyItems(TiXmlElement& specs, const TiXmlElement* source, const char* const (&names)[Count])
{
    if (!source)
        return;
    for (const char* name : names)
    {
        const TiXmlElement* item = source->FirstChildElement(name);
        if (item)
            AddItem(specs, name, item->GetText() ? item->GetText() : "none");
    }
}

} // namespace

TString CollectSpecs(const D3DCaps* caps)
{
    TiXmlDocument document;
    TiXmlElement specs("specs");
    if (caps)
        AddCaps(specs, *caps);
    else
        AddItem(specs, "NoDX9", "DirectX 9 lib not found or couldn't load");

    // FindPath returns pointers into this document, so it must live until the last CopyItems call.
    TiXmlDocument diagnostic;
    const TiXmlElement* diagnosticRoot =
        LoadXmlFile(diagnostic, "user:dxdiag.xml") ? FindPath(&diagnostic, {"DxDiag"}) : nullptr;
    CopyItems(specs, FindPath(diagnosticRoot, {"SystemInformation"}), kSystemItems);
    CopyItems(specs, FindPath(diagnosticRoot, {"DisplayDevices", "DisplayDevice"}), kDisplayItems);
    CopyItems(specs, FindPath(diagnosticRoot, {"DirectSound", "SoundDevices", "SoundDevice"}), kSoundItems);

    // The insert copies specs, so it comes after all items have been added.
    document.InsertEndChild(specs);
    return PrintXmlToString(document);
}

} // namespace HV50
