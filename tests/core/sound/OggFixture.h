#pragma once

#include "core/base/TString.h"
#include "tools/oggtone/OggToneWriter.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace HV50
{

// A fresh folder for each test's sound files, the Ogg builder registered, no settings left over.
class OggFileTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path FilePath(const std::string& name) const { return m_folder / name; }
    // The engine's name for a file of the folder.
    TString EngineName(const std::string& name) const;

private:
    std::filesystem::path m_folder;
};

} // namespace HV50
