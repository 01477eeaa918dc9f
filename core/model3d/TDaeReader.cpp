/*
 * Reads a whole COLLADA document from the constructor and then answers lookups on the tables that
 * the read filled. The unit scale is settled first, because the geometry and animation passes
 * multiply by it. Geometries, visual scenes and animations follow in that order, and each pass
 * runs even when an earlier one failed, its result being folded into one success flag. The lookups
 * below hand out mesh records by geometry id, vertex origins by mesh and textures by image id.
 */
#include "core/model3d/TDaeReader.h"

#include "core/base/Log.h"
#include "core/model3d/DaeValueReaders.h"

#include <cmath>
#include <tinyxml.h>

namespace HV50
{

namespace
{

// For a base name "a/b/ship" and no given folder the result is "a/b/textures"; a base name without
// a slash gives plain "textures".
TString TextureFolderFor(const TString& baseName, const TString& given)
{
    TString folder = given;
    if (folder.IsEmpty())
    {
        const std::string_view base(baseName.c_str(), static_cast<std::size_t>(baseName.ByteLength()));
        const std::size_t slash = base.rfind('/');
        const std::string_view directory =
            slash == std::string_view::npos ? std::string_view() : base.substr(0, slash + 1);
        folder = TString(directory.data(), static_cast<int>(directory.size())) + TString("textures");
    }
    const std::string_view text(folder.c_str(), static_cast<std::size_t>(folder.ByteLength()));
    // ReadImage puts its own "/" between folder and file name, so one trailing slash is dropped
    // here: "art/" becomes "art".
    if (text.ends_with('/'))
        return TString(text.data(), static_cast<int>(text.size() - 1));
    return folder;
}

} // namespace

// The root is kept by reference and read again later, for instance when the libraries are loaded
// on demand, so the parsed document must outlive the reader.
TDaeReader::TDaeReader(const TString& baseName, const TiXmlElement& root, const TString& textureFolder)
    : m_baseName(baseName), m_textureFolder(TextureFolderFor(baseName, textureFolder)), m_root(root)
{
    ReadUnit();
    NoteLeftOutChildren(m_root);
    for (const TiXmlElement* library = m_root.FirstChildElement("library_controllers"); library;
         library = library->NextSiblingElement("library_controllers"))
    {
        for (const TiXmlElement* controller = library->FirstChildElement("controller"); controller;
             controller = controller->NextSiblingElement("controller"))
            NoteLeftOutChildren(*controller);
    }
    // The up axis is left as the document has it: no axis conversion is made.
    m_success &= ReadGeometries();
    m_success &= ReadVisualScenes();
    m_success &= ReadAnimations();
}

void TDaeReader::ReadUnit()
{
    const TiXmlElement* asset = m_root.FirstChildElement("asset");
    const TiXmlElement* unit = asset ? asset->FirstChildElement("unit") : nullptr;
    double meter = 0.0;
    if (!unit || unit->QueryDoubleAttribute("meter", &meter) != TIXML_SUCCESS)
        return;
    const float scale = static_cast<float>(meter);
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    // A refused unit leaves the scale at 1; a meter of 0.01 turns a coordinate of 250 into 2.5.
    if (!(scale > 0.0f) || !std::isfinite(scale))
    {
        Log(TString::Printf("TDaeReader: %s: unit of %g meter ignored; positions keep their values",
                            m_baseName.c_str(), meter));
        return;
    }
    m_unitScale = scale;
}

// Records already in the list stay in place, and on false the list is untouched.
bool TDaeReader::GetGeometryRecords(const TString& geometryId, TDaeMeshRecords& records) const
{
    const auto found = m_geometryRecords.find(geometryId);
    if (found == m_geometryRecords.end() || found->second.empty())
        return false;
    records.insert(records.end(), found->second.begin(), found->second.end());
    return true;
}

// Inverts the vertex-to-position table on the first request and caches it: positions {4, 7, 4}
// become 4 -> {0, 2} and 7 -> {1}. The cache is mutable, so this const method can write. A mesh
// that the geometry pass did not record gives null.
const std::map<int, std::vector<int>>* TDaeReader::FindVertexOrigins(const TMesh* mesh) const
{
    if (const auto found = m_vertexOrigins.find(mesh); found != m_vertexOrigins.end())
        return &found->second;
    const auto positions = m_vertexPositions.find(mesh);
    if (positions == m_vertexPositions.end())
        return nullptr;
    std::map<int, std::vector<int>>& origins = m_vertexOrigins[mesh];
    for (std::size_t vertex = 0; vertex < positions->second.size(); ++vertex)
        origins[positions->second[vertex]].push_back(static_cast<int>(vertex));
    return &origins;
}

// Null means either an unknown id or an image entered without a texture because its picture was
// not found.
std::shared_ptr<TTexture> TDaeReader::FindImage(const TString& id) const
{
    const auto found = m_images.find(id);
    return found == m_images.end() ? nullptr : found->second;
}

} // namespace HV50
