/*
 * Checks how the DAE reader turns scene elements into models: which effect each primitive gets,
 * which nodes become bones and what is left when references lead nowhere. String builders supply
 * one two-primitive geometry, two materials, skin controllers and node trees, and each test joins
 * them into a whole document and reads it. The fixture then copies the reader's models, their mesh
 * entries and their bones into vectors that can be compared with expected values. Node ids, node
 * sids and joint names must agree between the builders, since the documents tie skins to skeletons
 * through them.
 */
#include "core/model3d/TSkinMesh.h"
#include "core/model3d/TSkinnedModel.h"
#include "tests/core/model3d/DaeTestSupport.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// A triangle geometry "g" of two primitives bound to the symbols "front" and "back".
std::string Geometries()
{
    // Both primitives use the same three positions, so they differ in their material symbol alone.
    const std::string triangle = "<input semantic=\"VERTEX\" source=\"#g-vtx\" offset=\"0\"/><p>0 1 2</p>";
    return "<library_geometries>" +
           DaeGeometry("g", "0 0 0 1 0 0 0 1 0", 3, "",
                       "<triangles material=\"front\" count=\"1\">" + triangle +
                           "</triangles><triangles material=\"back\" count=\"1\">" + triangle +
                           "</triangles>") +
           "</library_geometries>";
}

// Effects "red" and "blue" and the materials "redMat" and "blueMat" that use them.
std::string Materials()
{
    // The two effects can be told apart by shading as well as colour: the lambert one is Gouraud
    // shaded, the constant one flat.
    return "<library_effects>"
           "<effect id=\"red\"><profile_COMMON><technique><lambert><diffuse><color>1 0 0 1</color></diffuse>"
           "</lambert></technique></profile_COMMON></effect>"
           "<effect id=\"blue\"><profile_COMMON><technique><constant/></technique></profile_COMMON></effect>"
           "</library_effects><library_materials>"
           "<material id=\"redMat\"><instance_effect url=\"#red\"/></material>"
           "<material id=\"blueMat\"><instance_effect url=\"#blue\"/></material></library_materials>";
}

// A skin over "g" whose every position follows joint 0 of the given names.
std::string Controller(const std::string& id, const std::string& joints, int jointCount)
{
    // One identity matrix of 16 numbers for each joint. The space after each keeps its last number
    // from running into the first of the next.
    std::string matrices;
    for (int j = 0; j < jointCount; ++j)
        matrices += std::string(kIdentity) + " ";
    // Source ids start with the controller's id ("skinA-j", "skinB-j"), so several controllers can
    // share a document. The three vcount entries match the three positions of "g", and each vertex
    // takes one index pair, 0 0: joint 0 with weight 0, whose value is 1. The number of names in
    // joints must equal jointCount, which is written as the count of the arrays.
    return "<controller id=\"" + id + "\"><skin source=\"#g\"><source id=\"" + id + "-j\"><Name_array id=\"" +
           id + "-ja\" count=\"" + std::to_string(jointCount) + "\">" + joints +
           "</Name_array><technique_common><accessor source=\"#" + id + "-ja\" count=\"" +
           std::to_string(jointCount) +
           "\"><param name=\"JOINT\" type=\"name\"/></accessor></technique_common></source>" +
           DaeFloatSource(id + "-ibm", matrices, jointCount, 16,
                          "<param name=\"TRANSFORM\" type=\"float4x4\"/>") +
           DaeFloatSource(id + "-w", "1", 1, 1, DaeParams("W")) +
           "<joints><input semantic=\"JOINT\" source=\"#" + id +
           "-j\"/><input semantic=\"INV_BIND_MATRIX\" source=\"#" + id +
           "-ibm\"/></joints><vertex_weights count=\"3\"><input semantic=\"JOINT\" source=\"#" + id +
           "-j\" offset=\"0\"/><input semantic=\"WEIGHT\" source=\"#" + id +
           "-w\" offset=\"1\"/><vcount>1 1 1</vcount><v>0 0 0 0 0 0</v></vertex_weights></skin></controller>";
}

// Both arguments are given without the "#". The skeleton is a node's id, such as "Hips_A", whereas
// the joint names in a controller follow the sid, such as "Hips".
std::string SkinInstance(const std::string& controller, const std::string& skeleton)
{
    return "<instance_controller url=\"#" + controller + "\"><skeleton>#" + skeleton +
           "</skeleton></instance_controller>";
}

// A character: a hip node with a leg below it.
std::string Character(const std::string& suffix)
{
    // The suffix goes into the ids but not the sids. Two characters therefore have the same joint
    // names, and their ids are what tells their bones apart.
    return "<node id=\"Hips_" + suffix + "\" sid=\"Hips\"><node id=\"Leg_" + suffix +
           "\" sid=\"Leg\"/></node>";
}

// Reads the results of the shared DAE fixture back as plain vectors, in the order the lists give
// them.
class TDaeReaderScenesTest : public DaeReaderTest
{
protected:
    std::vector<std::shared_ptr<TSkinnedModel>> Models() const
    {
        std::vector<std::shared_ptr<TSkinnedModel>> models;
        TModelList& list = m_reader->GetModels();
        // A model of another type becomes a null entry instead of being skipped, so the vector's
        // size is still the number of models.
        for (auto entry = list.Begin(); !(entry == list.End()); ++entry)
            models.push_back(std::dynamic_pointer_cast<TSkinnedModel>(*entry));
        return models;
    }

    // Returns copies of the entries, one for each primitive placed in the model: a single instance
    // of "g" gives two.
    static std::vector<TModelMeshData> Entries(TModel& model)
    {
        std::vector<TModelMeshData> entries;
        TModel::TMeshDataList& list = model.GetMeshes();
        for (auto entry = list.Begin(); !(entry == list.End()); ++entry)
            entries.push_back(*entry);
        return entries;
    }

    // Writes each bone as name/id/parent index, with -1 for a root. "Leg/Leg_A/1" is the bone Leg
    // of node Leg_A, whose parent is the bone at index 1.
    static std::vector<std::string> BoneNames(const TSkeleton& skeleton)
    {
        std::vector<std::string> names;
        for (const TBone& bone : skeleton.GetBones())
            names.push_back(std::string(bone.GetName().c_str()) + "/" + bone.GetId().c_str() + "/" +
                            std::to_string(bone.GetParentIndex()));
        return names;
    }
};

TEST_F(TDaeReaderScenesTest, BoundMaterialsGiveEachPrimitiveItsEffect)
{
    // The symbol "unused" belongs to no primitive and must do no harm. "back" is bound twice,
    // first to blueMat and then to redMat.
    Read(DaeDocument(Geometries() + Materials() +
                     "<library_visual_scenes><visual_scene id=\"Room\"><node id=\"Table\"><instance_geometry "
                     "url=\"#g\"><bind_material><technique_common>"
                     "<instance_material symbol=\"unused\" target=\"#blueMat\"/>"
                     "<instance_material symbol=\"front\" target=\"#redMat\"/>"
                     "<instance_material symbol=\"back\" target=\"#blueMat\"/>"
                     "<instance_material symbol=\"back\" target=\"#redMat\"/>"
                     "</technique_common></bind_material></instance_geometry></node></visual_scene>"
                     "</library_visual_scenes><scene><instance_visual_scene url=\"#Room\"/></scene>"));
    EXPECT_TRUE(m_reader->Succeeded());
    const auto models = Models();
    ASSERT_EQ(models.size(), 1u);
    ASSERT_TRUE(models[0]);
    EXPECT_EQ(models[0]->GetName(), TString("Room"));
    // Nothing in this scene is skinned, so the model has no skeleton.
    EXPECT_FALSE(models[0]->GetSkeleton());
    const auto entries = Entries(*models[0]);
    ASSERT_EQ(entries.size(), 2u);
    // Entries follow the order of the primitives: "front" comes first and is bound to redMat,
    // "back" second.
    const auto red = std::dynamic_pointer_cast<T3dEffect>(entries[0].effect);
    const auto blue = std::dynamic_pointer_cast<T3dEffect>(entries[1].effect);
    ASSERT_TRUE(red && blue);
    EXPECT_FLOAT_EQ(red->GetMaterial().diffuse.r, 1.0f);
    EXPECT_EQ(red->GetShadeMode(), T3dEffect::ShadeGouraud);
    // The first binding of a symbol wins.
    EXPECT_EQ(blue->GetShadeMode(), T3dEffect::ShadeFlat);
    for (const TModelMeshData& entry : entries)
    {
        // The entry carries the id of the node holding the instance, even though the model has no
        // bones.
        EXPECT_EQ(entry.attachmentBone, TString("Table"));
        ASSERT_TRUE(entry.mesh);
        EXPECT_EQ(entry.mesh->GetName(), TString("g"));
    }
}

TEST_F(TDaeReaderScenesTest, TheSkeletonIsRootedAtTheCommonAncestorOfTheSkinsSkeletons)
{
    // The two skins lie over the same geometry but name different joints, and each is bound to
    // another character's hips below.
    const std::string controllers = "<library_controllers>" + Controller("skinA", "Hips", 1) +
                                    Controller("skinB", "Leg", 1) + "</library_controllers>";
    // This node stands beside the characters, outside their trees, and must not appear among the
    // bones.
    const std::string skins = "<node id=\"Bodies\">" + SkinInstance("skinA", "Hips_A") +
                              SkinInstance("skinB", "Hips_B") + "</node>";
    struct Case
    {
        const char* what;
        std::string nodes;
        // The expected bones in the form BoneNames writes, each parent ahead of its children.
        std::vector<std::string> bones;
    };
    // Under one root, the nearest node above both Hips_A and Hips_B is Root, so the skeleton takes
    // in both characters: Hips_B is bone 3 and its leg has parent 3. Apart, no node lies above
    // both, and the skeleton is the first character's tree alone.
    const Case cases[] = {
        {"under one root",
         "<node id=\"Root\" sid=\"Root\"><matrix>1 0 0 200 0 1 0 0 0 0 1 0 0 0 0 1</matrix>" +
             Character("A") + Character("B") + "</node>" + skins,
         {"Root/Root/-1", "Hips/Hips_A/0", "Leg/Leg_A/1", "Hips/Hips_B/0", "Leg/Leg_B/3"}},
        {"apart", Character("A") + Character("B") + skins, {"Hips/Hips_A/-1", "Leg/Leg_A/0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Read(DaeDocument("<asset><unit meter=\"0.01\"/></asset>" + Geometries() + controllers +
                         "<library_visual_scenes><visual_scene id=\"Crowd\">" + c.nodes +
                         "</visual_scene></library_visual_scenes><scene><instance_visual_scene "
                         "url=\"#Crowd\"/></scene>"));
        EXPECT_TRUE(m_reader->Succeeded());
        const auto models = Models();
        ASSERT_EQ(models.size(), 1u);
        // A reference into the model, which the models vector keeps alive for the rest of this
        // pass.
        const std::shared_ptr<TSkeleton>& skeleton = models[0]->GetSkeleton();
        ASSERT_TRUE(skeleton);
        EXPECT_EQ(BoneNames(*skeleton), c.bones);
        // The node matrix takes the document's unit.
        EXPECT_FLOAT_EQ(skeleton->GetBones()[0].GetBindMatrix().m[0][3], c.bones.size() == 5 ? 2.0f : 0.0f);
        // The skeleton is named after its first bone. The text before the first slash is that
        // name: "Root/Root/-1" gives "Root".
        EXPECT_EQ(skeleton->GetName(), TString(c.bones[0].substr(0, c.bones[0].find('/')).c_str()));
        // Both characters' skins are in the model, two primitives each.
        const auto entries = Entries(*models[0]);
        // Two skins of two primitives make four entries. The number is the same when the
        // characters stand apart, although the skeleton then lacks the second one.
        ASSERT_EQ(entries.size(), 4u);
        for (const TModelMeshData& entry : entries)
        {
            EXPECT_TRUE(entry.mesh && entry.mesh->IsKindOf(TSkinMesh::ClassId()));
            EXPECT_EQ(entry.attachmentBone, TString("Bodies"));
        }
    }
}

TEST_F(TDaeReaderScenesTest, BonesFromNodes)
{
    // Nodes without sid are bones named NOT_A_BONE; a node without id adds nothing, nor do its
    // children.
    const std::string nodes = "<node id=\"Pelvis\" sid=\"Hips\"><node id=\"Spine\"/><node><node id=\"Lost\" "
                              "sid=\"Lost\"/></node><node id=\"Tail\" sid=\"\"><node id=\"Tip\" sid=\"Tip\"/>"
                              "</node></node><node id=\"Mesh\">" +
                              SkinInstance("skinA", "Pelvis") + "</node>";
    // Four scene elements follow the library: two that name S, one that names a missing visual
    // scene and an empty one.
    Read(DaeDocument(
        Geometries() + "<library_controllers>" + Controller("skinA", "Hips", 1) +
        "</library_controllers><library_visual_scenes><visual_scene id=\"S\">" + nodes +
        "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#S\"/></scene>"
        "<scene><instance_visual_scene url=\"#S\"/></scene><scene><instance_visual_scene "
        "url=\"#Nothing\"/></scene><scene/>"));
    const auto models = Models();
    // Two scenes name S: two models of that name; the others make none.
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[0]->GetName(), TString("S"));
    EXPECT_EQ(models[1]->GetName(), TString("S"));
    ASSERT_TRUE(models[0]->GetSkeleton());
    // The name comes from the root node's sid, "Hips", not from its id, "Pelvis".
    EXPECT_EQ(models[0]->GetSkeleton()->GetName(), TString("Hips"));
    // Pelvis is bone 0, Spine 1 and Tail 2, so Tip has parent 2. An empty sid, as on Tail, counts
    // as none. Lost has both an id and a sid but is absent because the node above it has no id.
    EXPECT_EQ(
        BoneNames(*models[0]->GetSkeleton()),
        (std::vector<std::string>{"Hips/Pelvis/-1", "NOT_A_BONE/Spine/0", "NOT_A_BONE/Tail/0", "Tip/Tip/2"}));
    // Each model has a skeleton of its own.
    EXPECT_NE(models[0]->GetSkeleton(), models[1]->GetSkeleton());
}

TEST_F(TDaeReaderScenesTest, AScenePartWithoutItsTargetsMakesWhatItCan)
{
    // An instance naming nothing, a skin without a skeleton reference (its url names no
    // geometry) and a skeleton reference matching no node.
    Read(DaeDocument(
        Geometries() + "<library_controllers>" + Controller("skinA", "Hips", 1) +
        "</library_controllers><library_visual_scenes>"
        "<visual_scene id=\"A\"><node id=\"n\"><instance_geometry url=\"#missing\"/>"
        "<instance_controller url=\"#skinA\"/><instance_geometry url=\"#g\"/></node></visual_scene>"
        "<visual_scene id=\"B\"><node id=\"m\">" +
        SkinInstance("skinA", "NoSuchNode") +
        "</node></visual_scene></library_visual_scenes>"
        "<scene><instance_visual_scene url=\"#A\"/></scene><scene><instance_visual_scene "
        "url=\"#B\"/></scene>"));
    // References that lead nowhere are passed over; they do not make the read fail.
    EXPECT_TRUE(m_reader->Succeeded());
    const auto models = Models();
    ASSERT_EQ(models.size(), 2u);
    // Both entries come from the instance of "g". The missing geometry and the skin without a
    // skeleton reference add none, and they do not stop the instance after them.
    EXPECT_EQ(Entries(*models[0]).size(), 2u);
    EXPECT_FALSE(models[0]->GetSkeleton());
    // The skin does name a skeleton here, so its two primitives are placed although no node
    // matches that name. The model just has no skeleton.
    EXPECT_EQ(Entries(*models[1]).size(), 2u);
    EXPECT_FALSE(models[1]->GetSkeleton());
}

} // namespace
} // namespace HV50
