// The image, effect and material libraries: textures from the document's texture folder, and
// common-profile effects with their sampling, material and shade mode.

#include "core/base/Log.h"
#include "core/model3d/DaeValueReaders.h"
#include "core/model3d/TDaeReader.h"
#include "core/render/TSurfaceTexture.h"
#include "core/render/TTexture.h"
#include "core/render/TextureGetters.h"

#include <map>
#include <string>
#include <tinyxml.h>

namespace HV50
{

namespace
{

// Folds the filter names into two values. A missing or unknown name gives 1, the same as LINEAR.
// The transparent comparator lets the map be searched with a string_view without building a
// string.
std::int32_t FilterOf(std::string_view text)
{
    static const std::map<std::string, std::int32_t, std::less<>> filters = {
        {"NONE", 0},
        {"NEAREST", 0},
        {"LINEAR", 1},
        {"NEAREST_MIPMAP_NEAREST", 0},
        {"LINEAR_MIPMAP_NEAREST", 1},
        {"NEAREST_MIPMAP_LINEAR", 1},
        {"LINEAR_MIPMAP_LINEAR", 1},
    };
    const auto found = filters.find(text);
    return found == filters.end() ? 1 : found->second;
}

// A missing or unknown mode gives 1, the same as WRAP; BORDER and NONE are treated like CLAMP.
std::int32_t WrapOf(std::string_view text)
{
    static const std::map<std::string, std::int32_t, std::less<>> modes = {
        {"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 0}, {"BORDER", 0}, {"NONE", 0},
    };
    const auto found = modes.find(text);
    return found == modes.end() ? 1 : found->second;
}

// Backslashes are turned into slashes first so that paths written on Windows are cut as well:
// "art\wood\oak.png" gives "oak.png". A path that ends in a separator gives an empty name.
TString FileNameOf(std::string_view path)
{
    std::string name(path);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    return TString(name.c_str(), static_cast<int>(name.size()));
}

TString ChildText(const TiXmlElement* element, const char* child)
{
    const std::string_view text = DaeText(element ? element->FirstChildElement(child) : nullptr);
    return TString(text.data(), static_cast<int>(text.size()));
}

// The order of the name list decides, not the order in the document: a technique with both phong
// and lambert yields lambert. When none is found the shade mode keeps the caller's value.
const TiXmlElement* ShadingElement(const TiXmlElement& technique, std::int32_t& shadeMode)
{
    static const char* const names[] = {"lambert", "constant", "phong", "blinn"};
    for (const char* name : names)
    {
        if (const TiXmlElement* shading = technique.FirstChildElement(name))
        {
            shadeMode = std::string_view(name) == "constant" ? T3dEffect::ShadeFlat : T3dEffect::ShadeGouraud;
            return shading;
        }
    }
    return nullptr;
}

} // namespace

// The libraries are read once, on the first request, and a failure there goes into the reader's
// success flag rather than the return value. Effects and materials share one table, so either kind
// of id works here.
bool TDaeReader::GetMaterialEffect(const TString& id, std::shared_ptr<T3dEffect>& effect)
{
    if (!m_librariesRead)
    {
        m_success &= ReadLibraries();
        m_librariesRead = true;
    }
    const auto found = m_effects.find(id);
    effect = found == m_effects.end() ? nullptr : found->second;
    return true;
}

// The order matters: effects look up textures by image id, and materials look up effects by effect
// id. Reading a library before the one it refers to would leave null entries behind.
bool TDaeReader::ReadLibraries()
{
    bool success = true;
    for (const TiXmlElement* library = m_root.FirstChildElement("library_images"); library;
         library = library->NextSiblingElement("library_images"))
        success &= ReadImages(*library);
    for (const TiXmlElement* library = m_root.FirstChildElement("library_effects"); library;
         library = library->NextSiblingElement("library_effects"))
    {
        for (const TiXmlElement* effect = library->FirstChildElement("effect"); effect;
             effect = effect->NextSiblingElement("effect"))
            success &= ReadEffect(*effect);
    }
    for (const TiXmlElement* library = m_root.FirstChildElement("library_materials"); library;
         library = library->NextSiblingElement("library_materials"))
    {
        for (const TiXmlElement* material = library->FirstChildElement("material"); material;
             material = material->NextSiblingElement("material"))
            ReadMaterial(*material);
    }
    return success;
}

bool TDaeReader::ReadImages(const TiXmlElement& parent)
{
    bool success = true;
    for (const TiXmlElement* image = parent.FirstChildElement("image"); image;
         image = image->NextSiblingElement("image"))
        success &= ReadImage(*image);
    return success;
}

// Only the file name of the document's path is used, looked up in the texture folder; the
// directories written in the document are ignored. An image without init_from is not a failure and
// leaves its id out of the table.
bool TDaeReader::ReadImage(const TiXmlElement& image)
{
    const TiXmlElement* initFrom = image.FirstChildElement("init_from");
    if (!initFrom)
        return true;
    const TString path = m_textureFolder + TString("/") + FileNameOf(DaeText(initFrom));
    const TString id = DaeAttributeString(&image, "id");
    // A known texture is queued again when not loaded; GetTexture queues the one it makes.
    std::shared_ptr<TTexture> texture = FindTexture(path);
    if (texture && texture->GetLoadState() != TAsset::Loaded)
        texture->RequestLoad(false);
    if (!texture && TTexture::ResolveFileName(path).IsEmpty())
    {
        // A blank texture would draw the material black: without one it keeps its own colour.
        Log(TString::Printf("TDaeReader: %s: the picture %s of image %s is missing or of a kind the engine "
                            "does not read; materials using it draw with their own colour",
                            m_baseName.c_str(), path.c_str(), id.c_str()));
        // The id is entered with a null texture, and the missing picture does not count as a
        // failed read.
        m_images[id] = nullptr;
        return true;
    }
    if (!texture)
        texture = GetTexture(path);
    // Reached when the file name resolved but GetTexture still gave nothing; a 4 by 4 blank
    // texture then takes its place.
    if (!texture)
        texture = CreateBlankTexture(4, 4, false, TSurfaceTexture::KindPlain);
    m_images[id] = texture;
    return true;
}

// Images may be declared in the effect or in its profile as well as in the library, so both places
// are read before any parameter refers to them. An effect without a common profile, or without a
// known shading element, gets no table entry.
bool TDaeReader::ReadEffect(const TiXmlElement& effectElement)
{
    bool success = ReadImages(effectElement);
    const TiXmlElement* profile = effectElement.FirstChildElement("profile_COMMON");
    if (!profile)
        return success;
    success &= ReadImages(*profile);

    for (const TiXmlElement* newparam = profile->FirstChildElement("newparam"); newparam;
         newparam = newparam->NextSiblingElement("newparam"))
    {
        // A surface becomes a second name for its image in the same table. With image "img",
        // surface "surf" and sampler "samp", the texture reference "samp" leads to the sampler,
        // whose source "surf" leads to the texture of "img". An unknown image gives the surface a
        // null texture.
        if (const TiXmlElement* surface = newparam->FirstChildElement("surface"))
            m_images[DaeAttributeString(newparam, "sid")] = m_images[ChildText(surface, "init_from")];
    }
    // Samplers take a second walk over the same elements because one may stand before the surface
    // it names; in a single walk it would pick up a null texture.
    for (const TiXmlElement* newparam = profile->FirstChildElement("newparam"); newparam;
         newparam = newparam->NextSiblingElement("newparam"))
    {
        if (const TiXmlElement* sampler = newparam->FirstChildElement("sampler2D"))
            ReadSampler(*newparam, *sampler);
    }

    const TiXmlElement* technique = profile->FirstChildElement("technique");
    std::int32_t shadeMode = T3dEffect::ShadeGouraud;
    const TiXmlElement* shading = technique ? ShadingElement(*technique, shadeMode) : nullptr;
    if (!shading)
        return success;
    auto made = T3dEffect::Create();
    made->SetShadeMode(shadeMode);

    TMaterial material;
    material.emissive = ReadDaeColour(shading->FirstChildElement("emission"));
    material.ambient = ReadDaeColour(shading->FirstChildElement("ambient"));
    material.specular = ReadDaeColour(shading->FirstChildElement("specular"));
    material.power = ReadDaeShininess(shading->FirstChildElement("shininess"));
    const TiXmlElement* diffuse = shading->FirstChildElement("diffuse");
    if (const TiXmlElement* texture = diffuse ? diffuse->FirstChildElement("texture") : nullptr)
    {
        // With a texture the diffuse colour is plain white, and a colour element beside the
        // texture is not read.
        material.diffuse = TColor(1.0f, 1.0f, 1.0f, 1.0f);
        // The sampler table is shared between effects, and a later effect that reuses a sid
        // overwrites the entry. The values are therefore taken here, while this effect's own
        // parameters are the latest ones read. An undefined name yields a default sampler.
        const TDaeSampler& sampler = m_samplers[DaeAttributeString(texture, "texture")];
        made->SetTexture(sampler.texture);
        made->SetTextureFilter(sampler.filter);
        made->SetTextureAddressModes(sampler.wrapS, sampler.wrapT);
    }
    else
        material.diffuse = ReadDaeColour(diffuse);
    made->SetMaterial(material);
    made->SetCullMode(1);
    // Entered only once the effect is complete; a later effect or material with the same id
    // replaces it.
    m_effects[DaeAttributeString(&effectElement, "id")] = made;
    return success;
}

// The filter comes from magfilter alone; minfilter is not consulted. Since the name lookups supply
// defaults, a sampler read here has no -1 left in its filter or wrap modes.
void TDaeReader::ReadSampler(const TiXmlElement& newparam, const TiXmlElement& sampler)
{
    TDaeSampler& entry = m_samplers[DaeAttributeString(&newparam, "sid")];
    entry.texture = m_images[ChildText(&sampler, "source")];
    entry.filter = FilterOf(DaeText(sampler.FirstChildElement("magfilter")));
    entry.wrapS = WrapOf(DaeText(sampler.FirstChildElement("wrap_s")));
    entry.wrapT = WrapOf(DaeText(sampler.FirstChildElement("wrap_t")));
}

// A material is another key for the effect it instances: both ids share one object, so a change
// made through one is seen through the other. An unknown effect gives the material a null entry.
void TDaeReader::ReadMaterial(const TiXmlElement& material)
{
    const TiXmlElement* instance = material.FirstChildElement("instance_effect");
    const TString effectId = DaeReference(DaeAttribute(instance, "url"));
    const auto found = m_effects.find(effectId);
    m_effects[DaeAttributeString(&material, "id")] = found == m_effects.end() ? nullptr : found->second;
}

} // namespace HV50
