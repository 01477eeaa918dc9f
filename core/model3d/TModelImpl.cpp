/*
 * Holds a model's mesh entries and base transform, draws entries through the renderer, and
 * converts between entries and messages. The accessors and Draw first trigger a load if none has
 * been tried, so callers need not load explicitly. Drawing goes through DrawEntries, which takes
 * an optional skeleton and picks an effect for each entry with EffectOf. The free functions at the
 * end find published meshes by name and build entry lists from them.
 */
#include "core/model3d/TModelImpl.h"

#include "core/assets/TAssetManager.h"
#include "core/base/Log.h"
#include "core/model3d/ContainerNames.h"
#include "core/model3d/DefaultModelEffect.h"
#include "core/model3d/MessageConversions.h"
#include "core/model3d/TMesh.h"
#include "core/model3d/schema/effect.pb.h"
#include "core/render/TEffect.h"
#include "core/render/TRenderer.h"

namespace HV50
{

const void* TModelImpl::ClassId()
{
    static const char id = 0;
    return &id;
}

TModelImpl::TModelImpl(const TString& name, const TMeshDataList& entries, const TMat4& transform)
    : TModel(name), m_entries(entries), m_transform(transform)
{
}

std::shared_ptr<TModelImpl> TModelImpl::CreateFromMessage(const TString& /*baseName*/,
                                                          const HvProtoBuf::Model& /*message*/)
{
    return nullptr;
}

bool TModelImpl::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TModel::IsKindOf(classId);
}

// Only the NotLoaded state starts a load; a model whose load has failed is not tried again from
// here.
void TModelImpl::LoadWhenNotLoaded()
{
    if (GetLoadState() == NotLoaded)
        LoadAndWait();
}

const TMat4& TModelImpl::GetTransform()
{
    LoadWhenNotLoaded();
    return m_transform;
}

// Returns a reference, either to the entry's own pointer or to the shared default, so the result
// must not outlive the entry. The flag limits the log to one line per model, as this runs for each
// entry on each draw.
const std::shared_ptr<TEffect>& TModelImpl::EffectOf(const TModelMeshData& entry)
{
    if (entry.effect != nullptr)
        return entry.effect;
    if (!m_loggedMissingEffect)
    {
        m_loggedMissingEffect = true;
        Log(TString("TModel : %s has meshes without an effect; they draw with the default 3D effect") %
            GetName());
    }
    return DefaultModelEffect();
}

void TModelImpl::Draw(TMeshDataList& entries, const T3dAnimationInstanceList& /*animations*/,
                      const TMat4& world)
{
    // With a null skeleton, each mesh draws itself under the world matrix alone, and attachment
    // bones have no influence.
    LoadWhenNotLoaded();
    DrawEntries(entries, world, nullptr);
}

void TModelImpl::DrawEntries(TMeshDataList& entries, const TMat4& world, TSkeleton* skeleton)
{
    TRenderer& renderer = TRenderer::GetInstance();
    // The world matrix is shared renderer state, so it is saved here and put back after the loop.
    // The effect is not: the last one bound stays bound.
    TMat4 previousWorld;
    renderer.GetWorldMatrix(previousWorld);
    renderer.SetWorldMatrix(world);
    for (auto entry = entries.Begin(); !(entry == entries.End()); ++entry)
    {
        // The effect is bound before the mesh is tested, so even an entry without a mesh changes
        // the renderer's current effect.
        renderer.SetEffect(EffectOf(*entry));
        if (entry->mesh == nullptr)
            continue;
        if (skeleton != nullptr)
            skeleton->DrawMesh(*entry->mesh, entry->attachmentBone);
        else
            entry->mesh->Draw();
    }
    renderer.SetWorldMatrix(previousWorld);
}

TModel::TMeshDataList& TModelImpl::GetMeshes()
{
    LoadWhenNotLoaded();
    return m_entries;
}

TModelMeshData* TModelImpl::FindMeshEntry(const TString& meshName)
{
    LoadWhenNotLoaded();
    // Returns a pointer to the entry inside the list, so changes made through it alter the model.
    // With duplicate names, the earliest entry wins.
    for (auto entry = m_entries.Begin(); !(entry == m_entries.End()); ++entry)
    {
        if (entry->mesh != nullptr && entry->mesh->GetName() == meshName)
            return &*entry;
    }
    return nullptr;
}

void TModelImpl::SaveToMessage(HvProtoBuf::Model& message)
{
    message.set_name(GetName().c_str(), static_cast<std::size_t>(GetName().ByteLength()));
    // GetTransform also triggers the load, which is why it comes before m_entries is read directly
    // below.
    Mat4ToMessage(GetTransform(), *message.mutable_matrix());
    for (auto entry = m_entries.Begin(); !(entry == m_entries.End()); ++entry)
    {
        HvProtoBuf::Model::MeshData& data = *message.add_meshes();
        // One branch is a temporary, so the conditional yields a new string, and binding it to a
        // const reference keeps it alive for the rest of the iteration. An entry without a mesh is
        // saved with an empty name.
        const TString& meshName = entry->mesh != nullptr ? entry->mesh->GetName() : TString();
        data.set_mesh(meshName.c_str(), static_cast<std::size_t>(meshName.ByteLength()));
        data.set_flag(entry->flag);
        data.set_label(entry->attachmentBone.c_str(),
                       static_cast<std::size_t>(entry->attachmentBone.ByteLength()));
        if (entry->effect != nullptr)
            entry->effect->SaveToMessage(*data.mutable_effect());
    }
}

std::shared_ptr<TMesh> FindMeshAsset(const TString& baseName, const TString& meshName)
{
    TAssetManager* manager = GetAssetManager();
    if (manager == nullptr)
        return nullptr;
    const std::shared_ptr<TAsset> asset = manager->FindAsset(SubAssetName(baseName, meshName));
    // This check is what makes the static cast below valid, since the name could belong to another
    // type of asset.
    if (asset == nullptr || !asset->IsA(TMesh::ClassId()))
        return nullptr;
    return std::static_pointer_cast<TMesh>(asset);
}

TModel::TMeshDataList BuildModelMeshList(const TString& baseName, const HvProtoBuf::Model& message)
{
    TModel::TMeshDataList entries;
    for (const HvProtoBuf::Model::MeshData& data : message.meshes())
    {
        TModelMeshData entry;
        entry.mesh =
            FindMeshAsset(baseName, TString(data.mesh().data(), static_cast<int>(data.mesh().size())));
        // Skipped entries leave no gap, so positions in the result can differ from those in the
        // message: if the second of three meshes is missing, the third becomes entry 1, counted
        // from 0.
        if (entry.mesh == nullptr)
            continue;
        if (data.has_effect())
            entry.effect = TEffect::CreateFromMessage(baseName, data.effect());
        entry.flag = data.flag();
        entries.PushBack(entry);
    }
    return entries;
}

} // namespace HV50
