/*
 * Fills a scene's object list from its picture, either from separate layer files placed by a
 * coords file or from the layers of the picture itself. Both ways settle the sub-scene first, then
 * try the object factory, fall back to a plain scene object and attach a sprite. The sub-scene
 * counter is shared across layers and moves on at background layers, so the layers must be handled
 * in their stored order.
 */
#include "game/adventure/SceneLayerLoader.h"

#include "core/base/Log.h"
#include "game/adventure/CoordsFile.h"
#include "game/adventure/PhotoshopLayers.h"
#include "game/adventure/SceneObjectFactory.h"
#include "game/adventure/qlCSceneObject.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCColour32KV.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIFile.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlITexture.h"

namespace HV50
{

namespace
{

constexpr char kBackground[] = "Background";
// Scene layers sit above the scene sprite's own (empty) picture.
constexpr int kLayerSpriteLayer = 1;

// The engine factory is used here without a test; Load has already returned if there is none. An
// object whose sprite could not be made simply gets no position.
void PlaceSprite(qlCPickableObject& object, const std::shared_ptr<qlITexture>& texture, qlV3d position)
{
    object.SetSprite(GetEngineFactory()->CreateSpriteFromTexture(texture, kLayerSpriteLayer));
    if (object.GetSprite())
    {
        object.GetSprite()->SetPosition(&position);
    }
}

} // namespace

SceneLayerLoader::SceneLayerLoader(const TString& pictureName, IPickableObjectOwner* owner, ObjectList& objects)
    : m_pictureName(pictureName), m_splitFolder(SplitFolder(pictureName)), m_owner(owner), m_objects(objects)
{
}

void SceneLayerLoader::Load()
{
    qlIEngineFactory* factory = GetEngineFactory();
    if (m_pictureName.IsEmpty() || !factory)
    {
        return;
    }
    const std::shared_ptr<qlIFile> coords = factory->CreateFile();
    const TString coordsName = m_splitFolder + "coords.txt";
    // Whether the coords file opens decides the form. Once it has opened, a reading problem ends
    // the load with no objects, and the layered picture is not tried instead.
    if (coords && coords->Open(coordsName, 0))
    {
        TString problem;
        const std::vector<CoordsRecord> records = ReadCoordsFile(*coords, &problem);
        if (problem.NotEmpty())
        {
            // The split form is used whole or not at all.
            Log(TString::Printf("Scene coords file %s cannot be read: %s", coordsName.c_str(), problem.c_str()));
            return;
        }
        for (const CoordsRecord& record : records)
        {
            LoadSplitLayer(record);
        }
        return;
    }
    for (const PhotoshopLayer& layer : ReadPhotoshopLayers(m_pictureName))
    {
        LoadPhotoshopLayer(layer);
    }
}

TString SceneLayerLoader::SplitFolder(const TString& pictureName)
{
    // "rooms/attic.psd" gives "rooms/split/". A name without a slash gives -1, so nothing is kept
    // before "split/".
    const int slash = pictureName.FindChar(U'/', TStringFlags::Backward);
    return pictureName.Substr(0, slash + 1) + "split/";
}

TString SceneLayerLoader::SplitBaseName(const TString& fileName)
{
    // "box&lamp-m2.png" loses its extension, then "-m2", and becomes "box/lamp". The extension has
    // to go first, since the mask cut removes everything from "-m" on. A digit must follow "-m",
    // so "old-map.png" keeps its full base name "old-map".
    TString name = fileName;
    const int dot = name.FindChar(U'.', TStringFlags::Backward);
    if (dot >= 0)
    {
        name.Erase(dot, -1);
    }
    const int mask = name.Find("-m", TStringFlags::Backward);
    if (mask >= 0 && mask + 2 < name.Length() && TString::IsDigitAscii(name.CharAt(mask + 2)))
    {
        name.Erase(mask, -1);
    }
    name.Replace("&", "/", TStringFlags::All);
    return name;
}

void SceneLayerLoader::DivideSubScenes(const TString& layerName)
{
    // A background met while the list is still empty belongs to the current sub-scene; a later one
    // opens the next. This must run before the layer's own object is added, or the first
    // background would count too.
    if (!m_objects.empty() && layerName.Find(kBackground) >= 0)
    {
        ++m_subScene;
    }
}

qlCPickableObject* SceneLayerLoader::CreateObject(const TString& name)
{
    // The list's growth tells whether the factory knew the name. The returned pointer is still
    // owned by the list, and null asks the caller to make a plain object.
    const std::size_t before = m_objects.size();
    CreateSceneObjectInto(name, static_cast<std::uint16_t>(m_subScene), m_owner, m_objects);
    return m_objects.size() > before ? m_objects.back().get() : nullptr;
}

void SceneLayerLoader::LoadSplitLayer(const CoordsRecord& record)
{
    const TString name = SplitBaseName(record.fileName);
    // The raw file name is tested here, and the counter moves before the object is made, so a
    // background already carries the number of the sub-scene it opens.
    DivideSubScenes(record.fileName);
    const qlV3d position(static_cast<float>(record.x), static_cast<float>(record.y), 1.0f);
    const TString picture = m_splitFolder + record.fileName;
    const std::shared_ptr<qlIFile> file = GetEngineFactory()->CreateFile();
    // The file is opened only to log a missing picture. Loading goes on regardless, so the layer
    // still gets its object.
    if (!file || !file->Open(picture, 0))
    {
        Log(TString::Printf("Scene layer picture %s cannot be read: no such file", picture.c_str()));
    }
    const std::shared_ptr<qlITexture> texture = GetEngineFactory()->LoadTexture(picture);
    qlCPickableObject* object = record.fileName.Find(kBackground) >= 0 ? nullptr : CreateObject(name);
    if (object)
    {
        PlaceSprite(*object, texture, position);
        // The start position has depth 0, while the sprite was placed at depth 1.
        object->SetStartPosition(qlV3d(position.x, position.y, 0.0f));
        return;
    }
    // Backgrounds and unmarked layers are plain scene objects; they keep no start position.
    m_objects.push_back(qlCSceneObject::Create(name, m_owner, static_cast<std::uint16_t>(m_subScene)));
    PlaceSprite(*m_objects.back(), texture, position);
}

void SceneLayerLoader::LoadPhotoshopLayer(const PhotoshopLayer& layer)
{
    if (layer.label.IsEmpty())
    {
        return;
    }
    // The sprite is placed by the middle of the layer's page area. Halving drops the remainder: x
    // 10 and width 25 give 22. The half is cast to int before the addition so that a negative
    // offset keeps its sign: -30 and width 100 give 20.
    const qlV3d centre(static_cast<float>(layer.x + static_cast<int>(layer.pageWidth / 2)),
                       static_cast<float>(layer.y + static_cast<int>(layer.pageHeight / 2)), 1.0f);
    DivideSubScenes(layer.label);
    qlCPickableObject* object = CreateObject(layer.label);
    if (!object)
    {
        m_objects.push_back(
            qlCSceneObject::Create(layer.label, m_owner, static_cast<std::uint16_t>(m_subScene)));
        object = m_objects.back().get();
    }
    PlaceSprite(*object, GetEngineFactory()->CreateTexture(static_cast<int>(layer.columns),
                                                           static_cast<int>(layer.rows)),
                centre);
    // The texture is fetched back through the object's sprite. Without one the pixels are skipped,
    // but the start position is still set.
    if (const std::shared_ptr<qlITexture> texture = object->GetSpriteTexture())
    {
        CopyLayerPixels(layer, *texture);
    }
    object->SetStartPosition(centre);
}

void SceneLayerLoader::CopyLayerPixels(const PhotoshopLayer& layer, qlITexture& texture)
{
    qlCColour32KV writer;
    // Lock receives the address of this pointer and can redirect it, so the pixels are reached
    // through cursor and not through writer.
    qlCColour32KV* cursor = &writer;
    int pitch = 0;
    if (!texture.Lock(&cursor, &pitch) || !cursor->pixels)
    {
        return;
    }
    // Only the area that layer and texture share is copied, so a texture of another size is not
    // overrun. A negative texture size counts as 0.
    const unsigned columns = std::min(layer.columns, static_cast<unsigned>(std::max(texture.GetWidth(), 0)));
    const unsigned rows = std::min(layer.rows, static_cast<unsigned>(std::max(texture.GetHeight(), 0)));
    // The pitch is used as a count of pixels, not bytes. With a pitch of 64, row 2, column 5 is
    // pixel 133. A pitch of zero or less falls back to the texture's width.
    const unsigned rowPitch = pitch > 0 ? static_cast<unsigned>(pitch) : static_cast<unsigned>(texture.GetWidth());
    for (unsigned row = 0; row < rows; ++row)
    {
        for (unsigned column = 0; column < columns; ++column)
        {
            // The source rows are packed at the layer's full width, so the index uses
            // layer.columns and not the clipped count. In a layer 50 columns wide, row 2, column 5
            // starts at byte 420.
            const std::uint8_t* rgba = &layer.rgba[(static_cast<std::size_t>(row) * layer.columns + column) * 4];
            cursor->pixels[static_cast<std::size_t>(row) * rowPitch + column] =
                TColor32(rgba[0], rgba[1], rgba[2], rgba[3]).argb;
        }
    }
    texture.Unlock();
}

} // namespace HV50
