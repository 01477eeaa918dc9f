#pragma once

#include "core/base/Settings.h"
#include "core/files/FileIndexBuilder.h"
#include "core/files/TFileIndex.h"
#include "tests/core/files/FileLayerTest.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace HV50
{

// A file layer on a fresh temporary folder with the data cipher's key set, as the game sets it
// at start-up; the player files live in "user/".
class PlayerRecordsTest : public FileLayerTest
{
protected:
    static constexpr const char* kKey = "QmxvdzFpc2g5";

    void SetUp() override
    {
        FileLayerTest::SetUp();
        SetSetting("encryptionkey", kKey);
    }

    std::string UserFile(const std::string& name) const { return m_folder / ("user/" + name); }

    // Places a file in the asset folder and indexes it, as the start-up does.
    void PlaceAsset(const std::string& name, const std::string& bytes)
    {
        Asset(name, bytes);
        ClearFileIndex();
        BuildFileIndex();
    }

    // The bytes of a system path, or nothing when it does not open.
    static std::optional<std::string> FileBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool LogHas(const std::string& text) const { return LogText().find(text) != std::string::npos; }
};

} // namespace HV50
