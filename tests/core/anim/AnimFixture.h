#pragma once

// Animated-texture tests over the texture fixture (recording device, or OpenGL with Start(true)):
// animation files and sprite sheets written by the test into its folder, and a writer of the
// binary ".anm" format.

#include "core/anim/TAnimatedTexture.h"
#include "core/anim/TKeyFramedAnimation.h"
#include "core/base/Settings.h"
#include "tests/core/render/TextureFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace HV50
{

// Little-endian fields of an ".anm" file.
class AnmWriter
{
public:
    AnmWriter& Tag(const char* tag)
    {
        m_bytes.append(tag, 4);
        return *this;
    }
    AnmWriter& Int(std::int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF));
        return *this;
    }
    AnmWriter& Float(float value)
    {
        std::int32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return Int(bits);
    }
    AnmWriter& String(const std::string& text)
    {
        Int(static_cast<std::int32_t>(text.size()));
        m_bytes += text;
        return *this;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

class AnimFixture : public TextureFixture
{
protected:
    void SetUp() override { StartAnim(false); }
    void TearDown() override
    {
        TAnimatedTexture::ResetOldScriptFlag();
        TextureFixture::TearDown();
    }
    void StartAnim(bool useGL)
    {
        Start(useGL);
        TAnimatedTexture::ResetOldScriptFlag();
        TAnimatedTexture::RegisterAssetKind();
    }
    void SetOldScript(bool on)
    {
        SetSetting("animreadoldscript", on ? "1" : "0");
        TAnimatedTexture::ResetOldScriptFlag();
    }

    // A sheet of `frames` cells of 8 × 6 side by side; cell k is filled with grey 40 (k + 1),
    // opaque. Returns its engine name.
    std::string WriteSheet(const std::string& name, int frames)
    {
        const std::uint32_t width = 8 * static_cast<std::uint32_t>(frames);
        std::vector<std::uint8_t> bgra;
        for (std::uint32_t y = 0; y < 6; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
            {
                const auto grey = static_cast<std::uint8_t>(40 * (x / 8 + 1));
                bgra.insert(bgra.end(), {grey, grey, grey, 255});
            }
        return WritePng(name, width, 6, bgra, true);
    }
    // An animation file naming the sheet, with one 8 × 6 frame per cell, registration (4, 3).
    std::string WriteSheetXml(const std::string& name, const std::string& sheet, int frames,
                              const std::string& extra = "")
    {
        std::string xml = "<seq name=\"s\"><img name=\"" + sheet + "\"/><framelist>";
        for (int k = 0; k < frames; ++k)
            xml +=
                "<frame x=\"" + std::to_string(8 * k) + "\" y=\"0\" w=\"8\" h=\"6\" regx=\"4\" regy=\"3\"/>";
        xml += "</framelist>" + extra + "</seq>";
        return folder.Write(name, xml);
    }
    // A texture of that file name (options allowed) that loads nothing until asked.
    std::shared_ptr<TAnimatedTexture> Unloaded(const std::string& name)
    {
        return TAnimatedTexture::Create((folder.Path(name) + "?proxyload").c_str(), false);
    }
};

} // namespace HV50
