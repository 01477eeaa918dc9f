// Feeds arbitrary document bytes to the COLLADA container: the XML limits and every pass, skinning
// of every skin mesh, saving every mesh back to its message and posing every model with every
// animation; then every skin controller and material of the document asked for directly, as the
// scene pass asks for them.

#include "core/files/XmlFile.h"
#include "core/model3d/TDaeFile.h"
#include "core/model3d/TDaeReader.h"
#include "core/model3d/TSkinMesh.h"
#include "tests/fuzz/FuzzMemoryFile.h"
#include "tests/fuzz/FuzzModelPoses.h"
#include "tests/fuzz/FuzzSkinPose.h"

#include <cstddef>
#include <cstdint>
#include <tinyxml.h>
#include <vector>

namespace
{

void PoseAndSave(HV50::TMesh& mesh)
{
    if (mesh.IsKindOf(HV50::TSkinMesh::ClassId()))
    {
        auto& skin = static_cast<HV50::TSkinMesh&>(mesh);
        HvProtoBuf::Skin saved;
        skin.SaveSkinToMessage(saved);
        skin.ApplySkeleton(HV50::FuzzSkinPose(saved));
        saved.SerializeAsString();
    }
    else
    {
        HvProtoBuf::Mesh saved;
        mesh.SaveToMessage(saved);
        saved.SerializeAsString();
    }
}

// Every id of the elements of a kind inside the libraries of a kind.
std::vector<HV50::TString> IdsOf(const TiXmlElement& root, const char* library, const char* element)
{
    std::vector<HV50::TString> ids;
    for (const TiXmlElement* lib = root.FirstChildElement(library); lib;
         lib = lib->NextSiblingElement(library))
        for (const TiXmlElement* item = lib->FirstChildElement(element); item;
             item = item->NextSiblingElement(element))
            if (const char* id = item->Attribute("id"))
                ids.emplace_back(id);
    return ids;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const HV50::TFuzzMemoryFile file("fuzz.dae", data, size);
    HV50::TDaeFile scene(file.Name());
    scene.Load();
    HV50::TMeshList& meshes = scene.GetMeshes();
    for (auto mesh = meshes.Begin(); !(mesh == meshes.End()); ++mesh)
        PoseAndSave(**mesh);
    HV50::PoseEveryModel(scene);

    // The parts read on demand, asked for the way the scene pass asks.
    TiXmlDocument document;
    if (!HV50::LoadXmlBytes(document, data, size) || !document.RootElement())
        return 0;
    HV50::TDaeReader reader("fuzz", *document.RootElement(), HV50::TString());
    HV50::TDaeMeshRecords records;
    for (const HV50::TString& id : IdsOf(*document.RootElement(), "library_controllers", "controller"))
        reader.GetControllerRecords(id, "fuzz", records);
    for (HV50::TDaeMeshRecord& record : records)
        PoseAndSave(*record.mesh);
    for (const HV50::TString& id : IdsOf(*document.RootElement(), "library_materials", "material"))
    {
        std::shared_ptr<HV50::T3dEffect> effect;
        reader.GetMaterialEffect(id, effect);
    }
    return 0;
}
