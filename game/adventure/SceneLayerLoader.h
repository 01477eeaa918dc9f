#pragma once

#include "core/base/TString.h"

#include <memory>
#include <vector>

namespace HV50
{

class IPickableObjectOwner;
class qlCPickableObject;
class qlITexture;
struct CoordsRecord;
struct PhotoshopLayer;

// Turns a scene picture into scene objects, one per layer in layer order, each with its sprite
// (layer 1) and position. A "Background" layer after the first starts the next sub-scene. The
// picture is either split (one image per layer listed in split/coords.txt beside it) or layered
// Photoshop; the split form wins when its coords.txt exists.
class SceneLayerLoader
{
public:
    using ObjectList = std::vector<std::unique_ptr<qlCPickableObject>>;

    SceneLayerLoader(const TString& pictureName, IPickableObjectOwner* owner, ObjectList& objects);

    // Appends the picture's objects; an empty picture name or an unreadable picture adds none.
    void Load();

    void LoadSplitLayer(const CoordsRecord& record);
    void LoadPhotoshopLayer(const PhotoshopLayer& layer);

    // find/castle/castle.psd gives find/castle/split/.
    static TString SplitFolder(const TString& pictureName);
    // The object name of a split file: no extension, no "-m<digit>" mask suffix, "&" for "/".
    static TString SplitBaseName(const TString& fileName);
    // Copies the layer's RGBA bytes into the texture's pixels.
    static void CopyLayerPixels(const PhotoshopLayer& layer, qlITexture& texture);

private:
    // Counts the sub-scene up for a "Background" layer that is not the first.
    void DivideSubScenes(const TString& layerName);
    qlCPickableObject* CreateObject(const TString& name);

    TString m_pictureName;
    TString m_splitFolder;
    IPickableObjectOwner* m_owner;
    ObjectList& m_objects;
    int m_subScene = 0;
};

} // namespace HV50
