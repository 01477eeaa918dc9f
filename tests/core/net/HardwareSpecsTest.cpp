/*
 * Checks the XML report that CollectSpecs makes from the device capabilities and from a DirectX
 * diagnostic file at user/dxdiag.xml. Tests that need the file write it before collecting, then
 * parse the report and compare its elements in order. The device elements come first, with
 * kCapsItems as their shared expectation, and whatever the diagnostic file adds follows them.
 */
#include "core/net/HardwareSpecs.h"

#include "core/files/XmlFile.h"
#include "tests/core/files/FileLayerTest.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace HV50
{
namespace
{

using Items = std::vector<std::pair<std::string, std::string>>;

// Reports are compared as vectors of pairs, which keep order and duplicates: Processor, DriverDate
// and DriverSize each occur twice in the full report.
class HardwareSpecsTest : public FileLayerTest
{
protected:
    // The report's elements in order, each with its text.
    static Items Parse(const TString& report)
    {
        TiXmlDocument document;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns Items. The code below copes with a missing root by
        // itself.
        EXPECT_TRUE(LoadXmlBytes(document, report.c_str(), static_cast<size_t>(report.ByteLength())))
            << report.c_str();
        const TiXmlElement* specs = document.RootElement();
        EXPECT_TRUE(specs && specs->ValueStr() == "specs") << report.c_str();
        Items items;
        // Without a root the loop does not run and the result is empty. GetText gives null for an
        // element without text, which becomes an empty string here.
        for (const TiXmlElement* item = specs ? specs->FirstChildElement() : nullptr; item;
             item = item->NextSiblingElement())
            items.emplace_back(item->Value(), item->GetText() ? item->GetText() : "");
        return items;
    }

    // Drops the texts, for tests about which elements appear and in what order.
    static std::vector<std::string> Names(const Items& items)
    {
        std::vector<std::string> names;
        for (const auto& item : items)
            names.push_back(item.first);
        return names;
    }

    // Supplies the DxDiag root, so a body holds just the groups below it. The test with another
    // root or broken XML writes the file directly.
    void WriteDiagnostic(const std::string& body)
    {
        m_folder.Write("user/dxdiag.xml", "<?xml version=\"1.0\"?>\n<DxDiag>" + body + "</DxDiag>\n");
    }

    // Width and height differ, so swapping them would show. Shader versions and capability masks
    // are expected as lowercase hexadecimal without a prefix, such as 0x3F as "3f", while sizes
    // and counts stay decimal, such as 1048575.
    static D3DCaps Caps()
    {
        D3DCaps caps{};
        caps.MaxTextureWidth = 4096;
        caps.MaxTextureHeight = 2048;
        caps.PixelShaderVersion = 0xFFFF0200;
        caps.VertexShaderVersion = 0xFFFE0300;
        caps.MaxSimultaneousTextures = 8;
        caps.MaxPrimitiveCount = 1048575;
        caps.StretchRectFilterCaps = 0x3030300;
        caps.TextureAddressCaps = 0x3F;
        caps.PrimitiveMiscCaps = 0x2CEF2;
        caps.RasterCaps = 0x7732191;
        caps.DevCaps = 0x1BBEF0;
        caps.FVFCaps = 0x100008;
        return caps;
    }
};

// What Caps() must turn into, in report order. Width and height join in one element, which makes
// eleven in all, so elements from the diagnostic file start at index 11.
const Items kCapsItems = {
    {"MaxTextureSize", "4096x2048"},
    {"PixelShaderMask", "ffff0200"},
    {"VertexShaderMask", "fffe0300"},
    {"MaxSimultaneousTextures", "8"},
    {"MaxPrimitiveCount", "1048575"},
    {"StretchRectFilterCaps", "3030300"},
    {"TextureAddressCaps", "3f"},
    {"PrimitiveMiscCaps", "2cef2"},
    {"RasterCaps", "7732191"},
    {"DevCaps", "1bbef0"},
    {"FVFCaps", "100008"},
};

TEST_F(HardwareSpecsTest, WithoutADiagnosticFileTheReportHoldsTheDeviceAlone)
{
    const D3DCaps caps = Caps();
    EXPECT_EQ(Parse(CollectSpecs(&caps)), kCapsItems);
    // Without capabilities a single element that gives the reason takes the place of the whole
    // device part.
    EXPECT_EQ(Parse(CollectSpecs(nullptr)), (Items{{"NoDX9", "DirectX 9 lib not found or couldn't load"}}));
}

TEST_F(HardwareSpecsTest, DiagnosticFileGivesItsElementsInTheReportOrder)
{
    // Written in another order than the report's, with an empty and a missing element.
    WriteDiagnostic(
        "<DirectSound><SoundDevices><SoundDevice>"
        "<PrimaryBuffers>1</PrimaryBuffers><Description>Speakers</Description><HardwareID>HDA</HardwareID>"
        "<DriverDate>2020</DriverDate><DriverSize>123</DriverSize><DriverProvider>Acme</DriverProvider>"
        "</SoundDevice></SoundDevices></DirectSound>"
        "<SystemInformation><Memory>2048MB RAM</Memory><MachineName>DESK</MachineName>"
        "<OperatingSystem>Windows XP</OperatingSystem><Language>English</Language>"
        "<PageFile>100MB used</PageFile><Processor>Pentium 4</Processor>"
        "<DirectXVersion>DirectX 9.0c</DirectXVersion></SystemInformation>"
        "<DisplayDevices><DisplayDevice><CardName>Card</CardName><Manufacturer>Maker</Manufacturer>"
        "<ChipType>Chip</ChipType><DACType>Internal</DACType><DeviceKey>Key</DeviceKey>"
        "<DisplayMemory>256 MB</DisplayMemory><CurrentMode>1024 x 768</CurrentMode>"
        "<MonitorMaxRes></MonitorMaxRes><DriverVersion>6.14</DriverVersion><DriverDate>2008</DriverDate>"
        "<DriverSize>99</DriverSize><DDIVersion>9</DDIVersion><DeviceIdentifier>{id}</DeviceIdentifier>"
        "<VendorID>0x10DE</VendorID><DeviceID>0x0191</DeviceID>"
        "</DisplayDevice></DisplayDevices>");
    const D3DCaps caps = Caps();
    const Items items = Parse(CollectSpecs(&caps));

    // System elements are expected before display and sound ones, although the file starts with
    // sound. Processor stands at 15 among the system elements and again at 18, just before the
    // display ones.
    const std::vector<std::string> expected = {"MaxTextureSize",
                                               "PixelShaderMask",
                                               "VertexShaderMask",
                                               "MaxSimultaneousTextures",
                                               "MaxPrimitiveCount",
                                               "StretchRectFilterCaps",
                                               "TextureAddressCaps",
                                               "PrimitiveMiscCaps",
                                               "RasterCaps",
                                               "DevCaps",
                                               "FVFCaps",
                                               "MachineName",
                                               "OperatingSystem",
                                               "Language",
                                               "PageFile",
                                               "Processor",
                                               "Memory",
                                               "DirectXVersion",
                                               "Processor",
                                               "CardName",
                                               "Manufacturer",
                                               "ChipType",
                                               "DACType",
                                               "DeviceKey",
                                               "DisplayMemory",
                                               "CurrentMode",
                                               "MonitorMaxRes",
                                               "DriverVersion",
                                               "DriverDate",
                                               "DriverSize",
                                               "DDIVersion",
                                               "DeviceIdentifier",
                                               "VendorID",
                                               "DeviceID",
                                               "Description",
                                               "HardwareID",
                                               "DriverDate",
                                               "DriverSize",
                                               "DriverProvider",
                                               "PrimaryBuffers"};
    EXPECT_EQ(Names(items), expected) << "RevisionID is missing from the file";
    // Ends the test on a size mismatch, since the fixed indexes below could reach past the end.
    ASSERT_EQ(items.size(), expected.size());
    EXPECT_EQ(items[15], (std::pair<std::string, std::string>{"Processor", "Pentium 4"}));
    // The file holds Processor once, so the second element must repeat the text of the first.
    EXPECT_EQ(items[18], items[15]);
    EXPECT_EQ(items[16].second, "2048MB RAM");
    // An element that is present but empty is reported as "none", whereas one absent from the
    // file, here RevisionID, gets no element at all.
    EXPECT_EQ(items[26], (std::pair<std::string, std::string>{"MonitorMaxRes", "none"}));
    // The last element is PrimaryBuffers, which comes first within its group in the file.
    EXPECT_EQ(items.back().second, "1");
}

TEST_F(HardwareSpecsTest, MissingGroupsOfTheDiagnosticFileAreLeftOut)
{
    // In the first case Processor is expected twice, as in the full report. In the second an empty
    // display group adds nothing and the sound element still follows. In the third a system group
    // without children adds no element, not even one that reads "none".
    const struct
    {
        const char* body;
        std::vector<std::string> tail; // after the device elements
    } cases[] = {
        {"<SystemInformation><Processor>P</Processor></SystemInformation>"
         "<DisplayDevices><DisplayDevice><CardName>C</CardName></DisplayDevice></DisplayDevices>",
         {"Processor", "Processor", "CardName"}},
        {"<DisplayDevices/><DirectSound><SoundDevices><SoundDevice><Description>S</Description>"
         "</SoundDevice></SoundDevices></DirectSound>",
         {"Description"}},
        {"<SystemInformation/>", {}},
    };
    const D3DCaps caps = Caps();
    for (const auto& c : cases)
    {
        // Written anew before each report, so CollectSpecs has to read the file on each call
        // instead of keeping an earlier result.
        WriteDiagnostic(c.body);
        std::vector<std::string> expected = Names(kCapsItems);
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(Names(Parse(CollectSpecs(&caps))), expected) << c.body;
    }
}

TEST_F(HardwareSpecsTest, AnUnreadableDiagnosticFileAddsNothing)
{
    // The first text ends before its closing tags and does not parse; the second is well formed
    // but has a root other than DxDiag.
    for (const std::string text : {"<DxDiag><SystemInformation>", "<Other><SystemInformation/></Other>"})
    {
        m_folder.Write("user/dxdiag.xml", text);
        const D3DCaps caps = Caps();
        // Compares texts as well as names, so the device part has to come through whole.
        EXPECT_EQ(Parse(CollectSpecs(&caps)), kCapsItems) << text;
    }
}

} // namespace
} // namespace HV50
