/*
 * Implements the clickable layers that open sub-scenes, their hidden-object variant, and hot spots
 * that reuse the class but behave like ordinary finds. An opener reads its target number from its
 * name and, when clicked, asks the scene that owns it to go there. It counts as placed only while
 * that target has outstanding work. The makers at the end build the objects and give the openers
 * their marker effects.
 */
#include "game/adventure/qlCActionObject.h"

#include "game/adventure/CPickableScene.h"
#include "game/adventure/SceneObjectNames.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIFxSprite.h"
#include "game/framework/qlISprite.h"

namespace HV50
{

namespace
{

constexpr char kSubSceneSound[] = "audio/sfx/subscene.ogg";

std::shared_ptr<qlIFxSprite> MakeMarker(const char* script)
{
    qlIEngineFactory* factory = GetEngineFactory();
    return factory ? factory->CreateFxSprite(script, 0) : nullptr;
}

} // namespace

qlCActionObject::qlCActionObject(const TString& layerName, IPickableObjectOwner* owner, std::uint16_t subScene)
    : qlCPickableObject(layerName, owner, subScene)
{
}

bool qlCActionObject::MatchesLayerName(const TString& layerName)
{
    return ContainsMarker(layerName, "sub");
}

bool qlCActionObject::IsListItem()
{
    return false;
}

bool qlCActionObject::CanDeactivate()
{
    return true;
}

bool qlCActionObject::IsFindable()
{
    return false;
}

void qlCActionObject::PlayFoundSound()
{
    if (GetOwner())
    {
        GetOwner()->PlaySoundEffect(kSubSceneSound);
    }
}

bool qlCActionObject::MarkFound(qlPoint* /*point*/)
{
    m_clicked = true;
    if (CPickableScene* scene = GetScene())
    {
        scene->GoToSubScene(GetOpenedSubScene());
    }
    // False because the click only changes the sub-scene; the opener is not found and can be used
    // again.
    return false;
}

bool qlCActionObject::IsInCurrentSubScene()
{
    CPickableScene* scene = GetScene();
    // An opener in sub-scene 0 passes whatever the current sub-scene is; one in another sub-scene
    // must be in the current one. Without a number there is no target to ask about.
    if (!scene || (GetSubScene() != 0 && GetSubScene() != scene->GetCurrentSubScene()) || !HasSubSceneNumber())
    {
        return false;
    }
    return scene->SubSceneHasWork(GetOpenedSubScene(), [scene](qlCPickableObject& object, bool hiddenObject) {
        return scene->IsOutstanding(object, hiddenObject);
    });
}

void qlCActionObject::Activate()
{
    if (!IsActive() || !IsEnabled() || !m_effect)
    {
        return;
    }
    m_effect->Draw();
    qlV3d position = GetSpritePosition();
    m_effect->SetLocus(&position);
}

void qlCActionObject::CreateEffects()
{
    // Back buttons keep a null effect, which Activate takes as nothing to draw.
    if (!IsBackButton())
    {
        m_effect = MakeMarker("fx/hints/popup.lua");
    }
}

bool qlCActionObject::IsBackButton() const
{
    // The whole first segment is compared, so "sub0-door" is a back button and "sub10-door" is
    // not, while "back" counts anywhere in the name.
    return NameSegment(0, GetName()) == "sub0" || ContainsMarker(GetName(), "back");
}

bool qlCActionObject::HasSubSceneNumber() const
{
    return NameSegment(0, GetName()).FindOneOf("0123456789") >= 0;
}

int qlCActionObject::GetOpenedSubScene() const
{
    const TString segment = NameSegment(0, GetName());
    const int digit = segment.FindOneOf("0123456789");
    // For "sub12-door" the segment is "sub12", the first digit is at index 3 and the result is 12.
    // Without a digit the answer is 0, the same as for "sub0", so HasSubSceneNumber is needed to
    // tell them apart.
    return digit < 0 ? 0 : segment.ToInt(digit);
}

CPickableScene* qlCActionObject::GetScene() const
{
    // Null when there is no owner or it is not a CPickableScene, so callers check before use.
    return dynamic_cast<CPickableScene*>(GetOwner());
}

bool qlCHOGObject::MatchesLayerName(const TString& layerName)
{
    return ContainsMarker(layerName, "subH");
}

bool qlCHOGObject::IsFindable()
{
    return true;
}

bool qlCHOGObject::MarkFound(qlPoint* /*point*/)
{
    CPickableScene* scene = GetScene();
    if (scene && !scene->IsListFlagSet())
    {
        scene->GoToSubScene(GetOpenedSubScene());
    }
    return false;
}

void qlCHOGObject::CreateEffects()
{
    if (GetName() == "subH0" || ContainsMarker(GetName(), "back"))
    {
        // Names the base class explicitly, because this class's own MarkFound would try to change
        // the sub-scene instead of marking the button found.
        qlCPickableObject::MarkFound(nullptr);
        return;
    }
    SetEffect(MakeMarker("fx/hints/hog.lua"));
}

bool qlCNonListPickableObject::MatchesLayerName(const TString& layerName)
{
    return ContainsMarker(layerName, "hot-");
}

bool qlCNonListPickableObject::IsFindable()
{
    return true;
}

bool qlCNonListPickableObject::MarkFound(qlPoint* point)
{
    // Skips the opener's version, which would change the sub-scene instead of picking the hot
    // spot.
    return qlCPickableObject::MarkFound(point);
}

bool qlCNonListPickableObject::IsInCurrentSubScene()
{
    // Also goes past the opener's test, which refuses names without a sub-scene number.
    return qlCPickableObject::IsInCurrentSubScene();
}

std::unique_ptr<qlCPickableObject> MakeActionObject(const TString& layerName, IPickableObjectOwner* owner,
                                                    std::uint16_t subScene)
{
    auto object = std::make_unique<qlCActionObject>(layerName, owner, subScene);
    object->CreateEffects();
    return object;
}

std::unique_ptr<qlCPickableObject> MakeHOGObject(const TString& layerName, IPickableObjectOwner* owner,
                                                 std::uint16_t subScene)
{
    auto object = std::make_unique<qlCHOGObject>(layerName, owner, subScene);
    // Called after construction because CreateEffects is virtual: run from the base constructor,
    // it would pick the base version and not the hidden-object one.
    object->CreateEffects();
    return object;
}

std::unique_ptr<qlCPickableObject> MakeNonListPickableObject(const TString& layerName, IPickableObjectOwner* owner,
                                                             std::uint16_t subScene)
{
    return std::make_unique<qlCNonListPickableObject>(layerName, owner, subScene);
}

} // namespace HV50
