#pragma once

#include "core/assets/TAssetManager.h"
#include "core/files/FileIndexBuilder.h"
#include "core/model3d/TContainerFile.h"
#include "core/model3d/schema/q3dfile.pb.h"
#include "tests/core/files/FileLayerTest.h"

#include <memory>
#include <string>

namespace HV50
{

// A file layer over a temporary asset folder, a fresh asset manager and the container kind.
class Model3dTest : public FileLayerTest
{
protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        m_manager = std::make_unique<TAssetManager>();
        TContainerFile::RegisterAssetKind();
    }
    void TearDown() override
    {
        m_manager.reset();
        FileLayerTest::TearDown();
    }

    // Writes the scene as an asset file (relative to the asset folder) and indexes the folder.
    void WriteScene(const std::string& relative, const HvProtoBuf::Q3dFile& scene)
    {
        WriteBytes(relative, scene.SerializePartialAsString());
    }
    void WriteBytes(const std::string& relative, const std::string& bytes)
    {
        Asset(relative, bytes);
        BuildFileIndex();
    }

    bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }

    std::unique_ptr<TAssetManager> m_manager;
};

} // namespace HV50
