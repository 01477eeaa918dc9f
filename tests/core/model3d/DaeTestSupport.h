#pragma once

#include "core/files/XmlFile.h"
#include "core/model3d/TDaeReader.h"
#include "tests/core/model3d/Model3dTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tinyxml.h>

namespace HV50
{

// The identity matrix as a COLLADA matrix text.
inline constexpr const char* kIdentity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";

// A COLLADA document around the given body (the root's children).
inline std::string DaeDocument(const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
           "version=\"1.4.1\">" +
           body + "</COLLADA>\n";
}

// A float source of `stride`-component elements named by the given parameter names.
inline std::string DaeFloatSource(const std::string& id, const std::string& values, int count, int stride,
                                  const std::string& params)
{
    return "<source id=\"" + id + "\"><float_array id=\"" + id + "-array\" count=\"" +
           std::to_string(count * stride) + "\">" + values +
           "</float_array><technique_common><accessor source=\"#" + id + "-array\" count=\"" +
           std::to_string(count) + "\" stride=\"" + std::to_string(stride) + "\">" + params +
           "</accessor></technique_common></source>";
}

inline std::string DaeParams(const std::string& names)
{
    std::string params;
    for (char name : names)
        params += std::string("<param name=\"") + name + "\" type=\"float\"/>";
    return params;
}

// One geometry of one mesh: positions "<id>-pos" (XYZ), the extra sources and the primitives.
inline std::string DaeGeometry(const std::string& id, const std::string& positions, int positionCount,
                               const std::string& extraSources, const std::string& primitives)
{
    return "<geometry id=\"" + id + "\"><mesh>" +
           DaeFloatSource(id + "-pos", positions, positionCount, 3, DaeParams("XYZ")) + extraSources +
           "<vertices id=\"" + id + "-vtx\"><input semantic=\"POSITION\" source=\"#" + id +
           "-pos\"/></vertices>" + primitives + "</mesh></geometry>";
}

// Parses a document and reads it; the reader lives as long as the fixture.
class DaeReaderTest : public Model3dTest
{
protected:
    TDaeReader& Read(const std::string& text, const TString& baseName = "models/scene")
    {
        m_document = std::make_unique<TiXmlDocument>();
        EXPECT_TRUE(LoadXmlBytes(*m_document, text.data(), text.size())) << m_document->ErrorDesc();
        m_reader = std::make_unique<TDaeReader>(baseName, *m_document->RootElement(), TString());
        return *m_reader;
    }

    std::vector<std::shared_ptr<TMesh>> Meshes() const
    {
        std::vector<std::shared_ptr<TMesh>> meshes;
        TMeshList& list = m_reader->GetMeshes();
        for (auto entry = list.Begin(); !(entry == list.End()); ++entry)
            meshes.push_back(*entry);
        return meshes;
    }

    std::unique_ptr<TiXmlDocument> m_document;
    std::unique_ptr<TDaeReader> m_reader;
};

} // namespace HV50
