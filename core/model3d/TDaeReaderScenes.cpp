// The visual-scene pass: the meshes and skins the nodes of a scene instance, with the effects of
// their bound materials, become one model per instanced scene; its skeleton is the node tree under
// the common root of the scene's skeleton references.

#include "core/model3d/DaeValueReaders.h"
#include "core/model3d/TDaeReader.h"
#include "core/model3d/TSkeleton.h"
#include "core/model3d/TSkinnedModel.h"

#include <optional>
#include <tinyxml.h>

namespace HV50
{

namespace
{

// Turns the visual scenes of a document into skinned models in two passes. The first walks every
// visual scene, settles one skeleton root for it, then visits its nodes and gathers mesh records
// in m_sceneRecords under the scene id. The second follows the scene instances and builds a model
// from the gathered records, fetching effects and the skeleton on the way. Gathering has to end
// before building starts, since BuildModel takes its meshes from what the first pass left.
// Skeletons are cached by id in m_skeletons, so models that name the same root share one.
template <typename Visit> void ForEachChild(const TiXmlElement& parent, const char* name, Visit visit)
{
    for (const TiXmlElement* child = parent.FirstChildElement(name); child;
         child = child->NextSiblingElement(name))
        visit(*child);
}

// The walk cannot be cut short: a visitor that wants a single hit, as in GetSkeleton, has to
// ignore the later scenes itself.
template <typename Visit> void ForEachVisualScene(const TiXmlElement& root, Visit visit)
{
    ForEachChild(root, "library_visual_scenes",
                 [&](const TiXmlElement& library) { ForEachChild(library, "visual_scene", visit); });
}

// Whether the subtree of `node` holds the ids a and b. The deepest node with an id that holds
// both becomes the ancestor; its parents then stop searching.
void FindCommonAncestor(const TiXmlElement& node, std::string_view a, std::string_view b, bool& hasA,
                        bool& hasB, std::optional<TString>& ancestor)
{
    bool childrenA = false;
    bool childrenB = false;
    // Children go first, so the deepest match wins. The flags gather over siblings: with a below
    // the first child and b below the second, neither child holds both, and this node becomes the
    // ancestor.
    for (const TiXmlElement* child = node.FirstChildElement("node"); child && !(childrenA && childrenB);
         child = child->NextSiblingElement("node"))
    {
        bool childA = false;
        bool childB = false;
        FindCommonAncestor(*child, a, b, childA, childB, ancestor);
        // Leaves hasA and hasB unset by this call, which is harmless because callers test the
        // ancestor before they use the flags.
        if (ancestor)
            return;
        childrenA |= childA;
        childrenB |= childB;
    }
    const std::string_view id = DaeAttribute(&node, "id");
    hasA = childrenA || id == a;
    hasB = childrenB || id == b;
    // A node may itself be a or b, so a joint that holds the other one is the result. A node
    // without an id cannot be referred to and hands both flags up to its parent instead.
    if (hasA && hasB && !id.empty())
        ancestor = DaeAttributeString(&node, "id");
}

// The common ancestor of a and b within one top-level node of the scene; none when no single
// top-level node holds both.
std::optional<TString> CommonAncestor(const TiXmlElement& scene, const TString& a, const TString& b)
{
    // Equal ids are returned without a search, so this case does not show that the id exists in
    // the scene.
    if (a == b)
        return a;
    std::optional<TString> ancestor;
    ForEachChild(scene, "node",
                 [&](const TiXmlElement& node)
                 {
                     bool hasA = false;
                     bool hasB = false;
                     if (!ancestor)
                         FindCommonAncestor(node, a.c_str(), b.c_str(), hasA, hasB, ancestor);
                 });
    return ancestor;
}

// Narrows the skeleton id to the node that holds every skeleton reference of the skin instances
// below `node`.
void CollectSkeletonRoot(const TiXmlElement& scene, const TiXmlElement& node, TString& skeletonId)
{
    ForEachChild(node, "instance_controller",
                 [&](const TiXmlElement& instance)
                 {
                     ForEachChild(instance, "skeleton",
                                  [&](const TiXmlElement& skeleton)
                                  {
                                      const TString reference = DaeReference(DaeText(&skeleton));
                                      // The first reference is taken as it stands, and later ones
                                      // can only move the root up: hip, then its sibling spine
                                      // under pelvis, gives pelvis. When no common ancestor exists
                                      // the id stays as it was.
                                      if (skeletonId.IsEmpty())
                                          skeletonId = reference;
                                      else if (const auto ancestor =
                                                   CommonAncestor(scene, skeletonId, reference))
                                          skeletonId = *ancestor;
                                  });
                 });
    // The whole scene goes along, since a common ancestor may lie above the node being visited.
    ForEachChild(node, "node",
                 [&](const TiXmlElement& child) { CollectSkeletonRoot(scene, child, skeletonId); });
}

// The first element of the subtree, the element itself included, whose id is `id`.
const TiXmlElement* FindElementById(const TiXmlElement& element, std::string_view id)
{
    if (DaeAttribute(&element, "id") == id)
        return &element;
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (const TiXmlElement* found = FindElementById(*child, id))
            return found;
    }
    return nullptr;
}

// Bones of the node and its children, parents first; nodes without an id add no bones.
void AddBones(const TiXmlElement& node, int parentIndex, float unitScale, std::vector<TBone>& bones)
{
    const TString id = DaeAttributeString(&node, "id");
    // Ends the whole branch: nodes below this one are not visited either, even if they have ids.
    if (id.IsEmpty())
        return;
    TMat4 matrix;
    if (const TiXmlElement* element = node.FirstChildElement("matrix"))
        matrix = ReadDaeMatrixText(DaeText(element), unitScale);
    const TString sid = DaeAttributeString(&node, "sid");
    bones.emplace_back(sid.IsEmpty() ? TString("NOT_A_BONE") : sid, id, parentIndex, matrix);
    // The index is taken before the children are added and passed on as a number, because the
    // vector may move its bones while it grows. A root with children A and B, and A1 below A,
    // gives the order root, A, A1, B with parent indices -1, 0, 1, 0.
    const int index = static_cast<int>(bones.size()) - 1;
    ForEachChild(node, "node", [&](const TiXmlElement& child) { AddBones(child, index, unitScale, bones); });
}

} // namespace

// Results are joined with &=, so a failing scene does not keep later ones from being built. A
// document without a scene element succeeds with no models.
bool TDaeReader::ReadVisualScenes()
{
    ForEachVisualScene(m_root, [&](const TiXmlElement& scene) { ReadVisualScene(scene); });
    bool success = true;
    ForEachChild(m_root, "scene",
                 [&](const TiXmlElement& scene)
                 {
                     const TiXmlElement* instance = scene.FirstChildElement("instance_visual_scene");
                     if (instance)
                         success &= BuildModel(DaeReference(DaeAttribute(instance, "url")));
                 });
    return success;
}

void TDaeReader::ReadVisualScene(const TiXmlElement& scene)
{
    TString skeletonId;
    // The skeleton root needs a walk over the whole scene before any node is read: a skin in the
    // last node may still move it up, and the skins of the scene must all get the final id.
    ForEachChild(scene, "node",
                 [&](const TiXmlElement& node) { CollectSkeletonRoot(scene, node, skeletonId); });
    const TString sceneId = DaeAttributeString(&scene, "id");
    ForEachChild(scene, "node", [&](const TiXmlElement& node) { ReadNode(node, sceneId, skeletonId); });
}

void TDaeReader::ReadNode(const TiXmlElement& node, const TString& sceneId, const TString& skeletonId)
{
    const TString nodeId = DaeAttributeString(&node, "id");
    NoteLeftOutChildren(node);
    ForEachChild(node, "instance_controller",
                 [&](const TiXmlElement& instance) { ReadInstance(instance, nodeId, sceneId, skeletonId); });
    // The empty skeleton id is what sends ReadInstance to the geometry lookup instead of the
    // controllers.
    ForEachChild(node, "instance_geometry",
                 [&](const TiXmlElement& instance) { ReadInstance(instance, nodeId, sceneId, TString()); });
    ForEachChild(node, "node", [&](const TiXmlElement& child) { ReadNode(child, sceneId, skeletonId); });
}

void TDaeReader::ReadInstance(const TiXmlElement& instance, const TString& nodeId, const TString& sceneId,
                              const TString& skeletonId)
{
    const TString target = DaeReference(DaeAttribute(&instance, "url"));
    // A list of this instance's own, so writing the node and material into it leaves the stored
    // controller records alone, and several nodes can instance the same controller.
    TDaeMeshRecords added;
    // Nothing found for the url is no failure of the scene.
    if (!skeletonId.IsEmpty())
        GetControllerRecords(target, skeletonId, added);
    else
        GetGeometryRecords(target, added);

    const TiXmlElement* bindMaterial = instance.FirstChildElement("bind_material");
    const TiXmlElement* technique =
        bindMaterial ? bindMaterial->FirstChildElement("technique_common") : nullptr;
    for (TDaeMeshRecord& record : added)
    {
        record.nodeId = nodeId;
        if (!technique)
            continue;
        for (const TiXmlElement* bound = technique->FirstChildElement("instance_material"); bound;
             bound = bound->NextSiblingElement("instance_material"))
        {
            if (DaeAttribute(bound, "symbol") == std::string_view(record.material.c_str()))
            {
                record.material = DaeReference(DaeAttribute(bound, "target"));
                // Stopping here matters: record.material now holds the target, and a later symbol
                // equal to it would replace it again.
                break;
            }
        }
    }
    TDaeMeshRecords& records = m_sceneRecords[sceneId];
    records.insert(records.end(), added.begin(), added.end());
}

bool TDaeReader::BuildModel(const TString& sceneId)
{
    const auto found = m_sceneRecords.find(sceneId);
    // An unknown scene id, or a scene that gathered no records, adds no model and is no error.
    if (found == m_sceneRecords.end() || found->second.empty())
        return true;
    bool success = true;
    TModel::TMeshDataList entries;
    TString modelSkeletonId;
    for (const TDaeMeshRecord& record : found->second)
    {
        if (!record.mesh)
            continue;
        // One model poses one skeleton: skins of another are left out.
        if (!modelSkeletonId.IsEmpty() && !record.skeletonName.IsEmpty() &&
            record.skeletonName != modelSkeletonId)
            continue;
        // The first record with a skeleton decides for the model, and records without one always
        // pass. With skeletons A, none and B, the first two records become entries and the third
        // is skipped.
        if (!record.skeletonName.IsEmpty())
            modelSkeletonId = record.skeletonName;
        std::shared_ptr<T3dEffect> effect;
        // A failure here only turns the result to false; the mesh still goes in, with a null
        // effect if none was set.
        success &= GetMaterialEffect(record.material, effect);
        TModelMeshData entry;
        entry.mesh = record.mesh;
        entry.effect = effect;
        entry.attachmentBone = record.nodeId;
        entries.PushBack(entry);
    }
    std::shared_ptr<TSkeleton> skeleton;
    if (!modelSkeletonId.IsEmpty())
        success &= GetSkeleton(modelSkeletonId, skeleton);
    // Reached even when an effect or the skeleton failed, so a false result does not mean that
    // m_models is unchanged.
    m_models.PushBack(std::make_shared<TSkinnedModel>(sceneId, skeleton, entries, TMat4()));
    return success;
}

// An id found in no visual scene gives a null skeleton and still returns true. That miss is not
// cached, so the next call searches again.
bool TDaeReader::GetSkeleton(const TString& id, std::shared_ptr<TSkeleton>& skeleton)
{
    const auto known = m_skeletons.find(id);
    if (known != m_skeletons.end())
    {
        skeleton = known->second;
        return true;
    }
    skeleton = nullptr;
    ForEachVisualScene(m_root,
                       [&](const TiXmlElement& scene)
                       {
                           if (skeleton || !scene.FirstChildElement("node"))
                               return;
                           const TiXmlElement* root = FindElementById(scene, id.c_str());
                           if (!root)
                               return;
                           std::vector<TBone> bones;
                           AddBones(*root, -1, m_unitScale, bones);
                           // The name has to be read before the bones are moved into the skeleton.
                           const TString name = bones.empty() ? TString() : bones.front().GetName();
                           skeleton = std::make_shared<TSkeleton>(name, std::move(bones));
                       });
    if (skeleton)
        m_skeletons[id] = skeleton;
    return true;
}

} // namespace HV50
