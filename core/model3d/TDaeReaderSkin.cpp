// Skin controllers: each mesh of the bound geometry becomes a skin mesh with at most four sorted,
// normalised joint influences per vertex.

#include "core/base/Log.h"
#include "core/model3d/ContainerNames.h"
#include "core/model3d/DaeValueReaders.h"
#include "core/model3d/TDaeReader.h"
#include "core/model3d/TMeshImpl.h"
#include "core/model3d/TSkinMesh.h"

#include <algorithm>
#include <tinyxml.h>

namespace HV50
{

namespace
{

// Builds skin meshes out of controllers and hands out their records. GetControllerRecords answers
// from m_controllerRecords and reads the controller when nothing is stored; ReadController then
// fetches the meshes of the geometry, and ReadSkin binds each one. Influences in the document
// belong to positions, while a mesh may hold several vertices for one position, so ReadSkin
// computes an entry per position and copies it to the vertices made from it. Stored records name
// neither skeleton nor node: the first is filled in on the copies, the second by the scene pass.
struct TInfluence
{
    float weight;
    std::uint16_t joint;
};

// Heavier first; equal weights by the higher joint index (65535 for none).
bool Precedes(const TInfluence& a, const TInfluence& b)
{
    // Without the rule for ties, std::sort could put equal weights in either order, and which
    // influence falls past the last kept place would not be fixed.
    if (a.weight != b.weight)
        return a.weight > b.weight;
    return a.joint > b.joint;
}

// The place of the input of a semantic among the inputs, or -1.
int InputPosition(const TiXmlElement& parent, std::string_view semantic, TString* source)
{
    // Positions follow the order of the input elements and serve as slots inside a tuple of v:
    // JOINT, then WEIGHT, gives slots 0 and 1, with a stride of 2 from InputCount. Later inputs of
    // the same semantic are ignored, and source stays untouched when none matches.
    int position = 0;
    int found = -1;
    for (const TiXmlElement* input = parent.FirstChildElement("input"); input;
         input = input->NextSiblingElement("input"), ++position)
    {
        if (found < 0 && DaeAttribute(input, "semantic") == semantic)
        {
            found = position;
            if (source)
                *source = DaeReference(DaeAttribute(input, "source"));
        }
    }
    return found;
}

int InputCount(const TiXmlElement& parent)
{
    int count = 0;
    for (const TiXmlElement* input = parent.FirstChildElement("input"); input;
         input = input->NextSiblingElement("input"))
        ++count;
    return count;
}

// M becomes inverse(inverse(M) with its translation scaled); a singular matrix inverts to the
// identity.
TMat4 ScaleInverseBind(const TMat4& inverseBind, float scale)
{
    TMat4 bind;
    if (!inverseBind.Invert(bind))
        bind.SetIdentity();
    // Scaling happens on the bind matrix, so its rotation part is kept. For a pure translation of
    // -100 in the inverse, bind holds 100; a scale of 0.01 makes it 1, and the result holds -1.
    for (int row = 0; row < 3; ++row)
        bind.m[row][3] *= scale;
    TMat4 result;
    if (!bind.Invert(result))
        result.SetIdentity();
    return result;
}

// The entry of one vertex from its n influences; a fresh entry when their kept weights sum to 0.
TSkinVertex MakeEntry(std::vector<TInfluence>& influences)
{
    std::sort(influences.begin(), influences.end(), Precedes);
    const std::size_t kept = std::min<std::size_t>(influences.size(), TSkinVertex::MaxInfluences);
    TSkinVertex entry;
    float sum = 0.0f;
    for (std::size_t j = 0; j < kept; ++j)
        sum += influences[j].weight;
    // Division by a zero sum, or by one that is infinite or NaN, would spoil the weights, so the
    // entry keeps its defaults.
    if (kept == 0 || !(sum != 0.0f) || !std::isfinite(sum))
        return entry;
    for (std::size_t j = 0; j < kept; ++j)
    {
        entry.joints[j] = influences[j].joint;
        // The sum covers the kept influences only, which makes up for dropped ones. Weights 0.6
        // and 0.2 sum to 0.8 and become 0.75 and 0.25.
        entry.weights[j] = influences[j].weight / sum;
    }
    for (std::size_t j = kept; j < TSkinVertex::MaxInfluences; ++j)
        entry.weights[j] = 0.0f;
    return entry;
}

} // namespace

bool TDaeReader::GetControllerRecords(const TString& controllerId, const TString& skeletonName,
                                      TDaeMeshRecords& records)
{
    const auto copyRecords = [&]()
    {
        const auto found = m_controllerRecords.find(controllerId);
        if (found == m_controllerRecords.end() || found->second.empty())
            return false;
        for (TDaeMeshRecord record : found->second)
        {
            // Set on the copy, so the stored record stays free of a skeleton and can serve a scene
            // that uses another.
            record.skeletonName = skeletonName;
            records.push_back(std::move(record));
        }
        return true;
    };
    if (copyRecords())
        return true;
    for (const TiXmlElement* library = m_root.FirstChildElement("library_controllers"); library;
         library = library->NextSiblingElement("library_controllers"))
    {
        for (const TiXmlElement* controller = library->FirstChildElement("controller"); controller;
             controller = controller->NextSiblingElement("controller"))
        {
            if (DaeAttribute(controller, "id") != std::string_view(controllerId.c_str()))
                continue;
            const bool read = ReadController(*controller);
            // Records from some meshes count as success even if another mesh failed. With no
            // records the result of the read decides, and a later request reads the controller
            // again.
            return copyRecords() || read;
        }
    }
    return false;
}

bool TDaeReader::ReadController(const TiXmlElement& controller)
{
    const TiXmlElement* skin = controller.FirstChildElement("skin");
    if (!skin)
        return false;
    TDaeMeshRecords sources;
    if (!GetGeometryRecords(DaeReference(DaeAttribute(skin, "source")), sources))
        return false;
    const TString controllerId = DaeAttributeString(&controller, "id");
    bool success = true;
    for (const TDaeMeshRecord& source : sources)
        success &= ReadSkin(*skin, controllerId, source);
    return success;
}

bool TDaeReader::ReadSkin(const TiXmlElement& skin, const TString& controllerId, const TDaeMeshRecord& source)
{
    bool success = true;
    // The sources come first, because the accessor lookups below depend on them.
    for (const TiXmlElement* element = skin.FirstChildElement("source"); element;
         element = element->NextSiblingElement("source"))
        success &= m_sources.ReadSource(*element);

    TMat4 bindShape;
    if (const TiXmlElement* matrix = skin.FirstChildElement("bind_shape_matrix"))
        bindShape = ReadDaeMatrixText(DaeText(matrix), m_unitScale);

    const TiXmlElement* weightsElement = skin.FirstChildElement("vertex_weights");
    const TiXmlElement* jointsElement = skin.FirstChildElement("joints");
    const TiXmlElement* vcountElement =
        weightsElement ? weightsElement->FirstChildElement("vcount") : nullptr;
    const TiXmlElement* vElement = weightsElement ? weightsElement->FirstChildElement("v") : nullptr;
    // A skin that lacks one of these parts yields no record, yet this alone is not reported as a
    // failure.
    if (!vcountElement || !vElement || !jointsElement)
        return success;

    TString weightsSource, jointNamesSource, inverseBindSource;
    const int jointSlot = InputPosition(*weightsElement, "JOINT", nullptr);
    const int weightSlot = InputPosition(*weightsElement, "WEIGHT", &weightsSource);
    const int stride = InputCount(*weightsElement);
    InputPosition(*jointsElement, "JOINT", &jointNamesSource);
    InputPosition(*jointsElement, "INV_BIND_MATRIX", &inverseBindSource);
    const TDaeAccessor* weights = m_sources.FindFloatAccessor(weightsSource);
    const TDaeAccessor* inverseBinds = m_sources.FindFloatAccessor(inverseBindSource);
    const TDaeAccessor* jointNames = m_sources.FindNameAccessor(jointNamesSource);
    // Joint names are not required here; without them the list of names given to the skin mesh
    // stays empty.
    if (!weights || !inverseBinds || jointSlot < 0 || weightSlot < 0)
        return success;

    const int positionCount = DaeIntAttribute(weightsElement, "count");
    // The count is checked before it sizes vcount, so a negative or huge value never reaches the
    // allocation.
    if (positionCount < 0 || positionCount > kDaeMaxIndexValues)
    {
        Log(TString::Printf("TDaeReader: controller %s: vertex_weights count %d refused",
                            controllerId.c_str(), positionCount));
        return false;
    }
    std::vector<std::int32_t> vcount = ParseDaeInts(DaeText(vcountElement));
    // A short list is filled up with zeros and a long one cut. With a count of 5 and three
    // numbers, positions 3 and 4 have no influences.
    vcount.resize(static_cast<std::size_t>(positionCount), 0);
    const std::vector<std::int32_t> v = ParseDaeInts(DaeText(vElement));

    // Read with a scale of 1, because the unit scale has to act on the translation of the bind
    // matrix, which ScaleInverseBind recovers first.
    std::vector<TMat4> inverseBindMatrices = inverseBinds->ReadMatrices(1.0f);
    for (TMat4& matrix : inverseBindMatrices)
    {
        if (m_unitScale != 1.0f)
            matrix = ScaleInverseBind(matrix, m_unitScale);
        TMat4 product;
        // Folds the bind shape into each inverse bind matrix, as the skin mesh is given no bind
        // shape of its own.
        MultiplyMat4(product, matrix, bindShape);
        matrix = product;
    }

    const auto innerMesh = std::dynamic_pointer_cast<TMeshImpl>(source.mesh);
    const std::map<int, std::vector<int>>* origins = FindVertexOrigins(source.mesh.get());
    if (!innerMesh || !origins)
        return false;
    std::vector<TSkinVertex> entries(static_cast<std::size_t>(innerMesh->GetVertexCount()));
    // Start of the current position's tuples in v. With a stride of 2 and vcount 2, 1, position 0
    // reads v[0] to v[3] and position 1 reads v[4] and v[5].
    std::int64_t k = 0;
    std::vector<TInfluence> influences;
    for (std::size_t i = 0; i < vcount.size(); ++i)
    {
        const std::int64_t n = vcount[i];
        // Both slots are smaller than the stride, so this one test covers each index into v below.
        // The 64-bit sum keeps a large n from overflowing.
        if (n < 0 || k + n * stride > static_cast<std::int64_t>(v.size()))
        {
            Log(TString::Printf(
                "TDaeReader: controller %s: influences of position %zu lie outside v; the skin is "
                "refused",
                controllerId.c_str(), i));
            return false;
        }
        // A position this mesh does not use is skipped, but k still moves past its tuples;
        // otherwise later positions would read the wrong influences.
        const auto made = origins->find(static_cast<int>(i));
        if (made != origins->end())
        {
            influences.clear();
            for (std::int64_t j = 0; j < n; ++j)
            {
                // The cast to 16 bits below turns a joint of -1 into 65535, the value Precedes
                // knows as none.
                const std::int64_t at = k + j * stride;
                influences.push_back(
                    TInfluence{weights->GetFloat(v[static_cast<std::size_t>(at + weightSlot)], 0),
                               static_cast<std::uint16_t>(v[static_cast<std::size_t>(at + jointSlot)])});
            }
            const TSkinVertex entry = MakeEntry(influences);
            for (const int vertex : made->second)
                entries[static_cast<std::size_t>(vertex)] = entry;
        }
        k += n * stride;
    }

    std::vector<TString> names;
    const int jointCount = jointNames ? jointNames->GetCount() : 0;
    for (int j = 0; j < jointCount; ++j)
        names.push_back(jointNames->GetName(j, 0));

    auto skinMesh =
        std::make_shared<TSkinMesh>(controllerId, innerMesh, std::move(entries), names, inverseBindMatrices);
    // Registering comes after the last check, so a refused skin leaves no mesh and no record
    // behind.
    RegisterUnderFreeName(controllerId, skinMesh);
    m_controllerRecords[controllerId].push_back(
        TDaeMeshRecord{skinMesh, source.material, TString(), TString()});
    m_meshes.PushBack(skinMesh);
    return success;
}

} // namespace HV50
