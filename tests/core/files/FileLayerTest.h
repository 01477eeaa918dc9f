#pragma once

#include "compat/CompatLog.h"
#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/TExcludedAssets.h"
#include "core/files/TFile.h"
#include "core/files/TFileIndex.h"
#include "core/files/VirtualPaths.h"
#include "tests/core/files/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace HV50
{

inline void PrintTo(const TString& text, std::ostream* out)
{
    *out << '"' << text.c_str() << '"';
}

// Starts every test with an empty file layer whose program folder is a fresh temporary folder
// (assets in "assets/", data folders in "user/", "common/" and "desktop/") and a log in "log/".
class FileLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.Path().empty());
        ClearSettings();
        ClearFileIndex();
        ParseExcludedList("-*", true);
        SetFolderRoots(
            {(m_folder / "user").c_str(), (m_folder / "common").c_str(), (m_folder / "desktop").c_str()});
        SetSetting("programdir", (m_folder.Path().string() + "/").c_str());
        InitLog((m_folder / "log").c_str());
        // As in the game, the stand-in layer's lines go to the log.
        SetCompatLogSink([](const char* line) { Log(line); });
    }

    void TearDown() override
    {
        SetCompatLogSink(nullptr);
        InitLog(nullptr);
    }

    std::string Asset(const std::string& relative, const std::string& bytes) const
    {
        return m_folder.Write("assets/" + relative, bytes);
    }

    // The whole content of an engine path read through TFile, or nothing when it does not open.
    static std::optional<std::string> ReadAll(const TString& name)
    {
        TFile file;
        if (!file.Open(name, TFileMode::Read))
            return std::nullopt;
        std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
        bytes.resize(file.Read(bytes.data(), bytes.size()));
        return bytes;
    }

    // Every indexed name below a folder, in enumeration order.
    static std::vector<std::string> Enumerate(const TString& folder, bool recursive)
    {
        std::vector<std::string> names;
        TString cursor;
        while (NextIndexedFile(folder, cursor, recursive))
            names.push_back(cursor.c_str());
        return names;
    }

    std::string LogText() const
    {
        std::ifstream in(m_folder / "log/logfile.txt");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TemporaryFolder m_folder;
};

} // namespace HV50
