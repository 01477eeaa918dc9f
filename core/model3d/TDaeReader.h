#pragma once

#include "core/base/TString.h"
#include "core/model3d/TAnimationChannel.h"
#include "core/model3d/TContainerFile.h"
#include "core/model3d/TDaeSourceStore.h"
#include "core/render/T3dEffect.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TiXmlElement;

namespace HV50
{

class TMesh;
class TSkeleton;
class TTexture;

// The unit by which geometries, controllers and scenes pass meshes to one another.
struct TDaeMeshRecord
{
    std::shared_ptr<TMesh> mesh;
    // The primitive's material symbol, later the bound material id.
    TString material;
    // Set for meshes that come through a skin controller.
    TString skeletonName;
    // The `node` that instanced the mesh.
    TString nodeId;
};

using TDaeMeshRecords = std::vector<TDaeMeshRecord>;

// The texture and its sampling of a `sampler2D`. A sampler never defined has no texture and
// -1 everywhere.
struct TDaeSampler
{
    std::shared_ptr<TTexture> texture;
    std::int32_t filter = -1;
    std::int32_t wrapS = -1;
    std::int32_t wrapT = -1;
};

// Reads one COLLADA 1.4 document into engine objects. Construction runs the whole read; the
// lists and the success flag are then collected by the container. The tables by which the
// elements refer to one another live as long as the reader.
class TDaeReader
{
public:
    // An empty texture folder is the "textures" folder beside the document.
    TDaeReader(const TString& baseName, const TiXmlElement& root, const TString& textureFolder);

    TCameraList& GetCameras() { return m_cameras; }
    TMeshList& GetMeshes() { return m_meshes; }
    TModelList& GetModels() { return m_models; }
    TAnimationList& GetAnimations() { return m_animations; }
    bool Succeeded() const { return m_success; }
    // The names of the elements met that the reader does not read, each logged once.
    const std::set<std::string>& GetLeftOut() const { return m_leftOut; }
    float GetUnitScale() const { return m_unitScale; }
    const TString& GetTextureFolder() const { return m_textureFolder; }

    // Appends copies of the geometry's records; false when it has none.
    bool GetGeometryRecords(const TString& geometryId, TDaeMeshRecords& records) const;
    // Appends the controller's records with the skeleton name set, building its skin meshes on
    // first use. False when the document has no such controller or it built nothing.
    bool GetControllerRecords(const TString& controllerId, const TString& skeletonName,
                              TDaeMeshRecords& records);
    // The effect of an effect or material id (none when unknown); reads the image, effect and
    // material libraries on the first call. Always true.
    bool GetMaterialEffect(const TString& id, std::shared_ptr<T3dEffect>& effect);
    // The source position each vertex of a mesh built here was made from, by position.
    const std::map<int, std::vector<int>>* FindVertexOrigins(const TMesh* mesh) const;
    std::shared_ptr<TTexture> FindImage(const TString& id) const;
    // The skeleton rooted at the scene element of that id, built on first use; empty when no
    // element has the id. Always true.
    bool GetSkeleton(const TString& id, std::shared_ptr<TSkeleton>& skeleton);

private:
    void ReadUnit();
    // Logs the children of the element that the reader does not read, each name once.
    void NoteLeftOutChildren(const TiXmlElement& parent);
    // Geometry pass.
    bool ReadGeometries();
    bool ReadMesh(const TiXmlElement& mesh, const TString& geometryId);
    bool ReadPrimitive(const TiXmlElement& primitive, std::int32_t primitiveType, const TString& geometryId,
                       const TDaeAccessor* positions);
    // Skins.
    bool ReadController(const TiXmlElement& controller);
    bool ReadSkin(const TiXmlElement& skin, const TString& controllerId, const TDaeMeshRecord& source);
    // Visual scenes and models.
    bool ReadVisualScenes();
    void ReadVisualScene(const TiXmlElement& scene);
    void ReadNode(const TiXmlElement& node, const TString& sceneId, const TString& skeletonId);
    void ReadInstance(const TiXmlElement& instance, const TString& nodeId, const TString& sceneId,
                      const TString& skeletonId);
    bool BuildModel(const TString& sceneId);
    // Animations.
    bool ReadAnimations();
    bool ReadAnimation(const TiXmlElement& animation, std::vector<TAnimationChannel>& channels,
                       float& length);
    // Libraries.
    bool ReadLibraries();
    bool ReadImage(const TiXmlElement& image);
    bool ReadImages(const TiXmlElement& parent);
    bool ReadEffect(const TiXmlElement& effect);
    void ReadMaterial(const TiXmlElement& material);
    void ReadSampler(const TiXmlElement& newparam, const TiXmlElement& sampler);

    TCameraList m_cameras;
    TMeshList m_meshes;
    TAnimationList m_animations;
    TModelList m_models;
    bool m_success = true;
    TDaeSourceStore m_sources;
    TString m_baseName;
    TString m_textureFolder;
    float m_unitScale = 1.0f;
    const TiXmlElement& m_root;
    std::map<TString, std::shared_ptr<TTexture>> m_images;
    std::map<TString, std::shared_ptr<T3dEffect>> m_effects;
    // The source position of each vertex, by vertex number; turned into origins by position only
    // for the meshes a skin asks for.
    std::map<const TMesh*, std::vector<int>> m_vertexPositions;
    mutable std::map<const TMesh*, std::map<int, std::vector<int>>> m_vertexOrigins;
    std::map<TString, TDaeMeshRecords> m_geometryRecords;
    std::map<TString, TDaeMeshRecords> m_controllerRecords;
    std::map<TString, TDaeMeshRecords> m_sceneRecords;
    std::map<TString, std::shared_ptr<TSkeleton>> m_skeletons;
    std::map<TString, TDaeSampler> m_samplers;
    bool m_librariesRead = false;
    std::set<std::string> m_leftOut;
};

} // namespace HV50
