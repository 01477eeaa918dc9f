#pragma once

#include "core/base/TString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace HV50
{

// Encodes a sine tone of `seconds` at half of full scale into an Ogg Vorbis file; every channel
// carries the same tone. Returns the number of sample frames written.
long WriteOggTone(const std::filesystem::path& path, int channels, int sampleRate, double seconds,
                  double frequency);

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
