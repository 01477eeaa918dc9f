/*
 * Checks how a layer name becomes a scene object. FindSceneObjectKind looks for a marker in the
 * name and returns its table entry, or null when none fits; CreateSceneObject builds the class for
 * that entry and hands it the owner and the sub-scene number. CreateSceneObjectInto appends the
 * result to a list and leaves the list alone for a name without a marker. The fixture supplies the
 * framework fakes and an owner, which the objects point back to.
 */
#include "game/adventure/SceneObjectFactory.h"

#include "game/adventure/qlCBonusObject.h"
#include "game/adventure/qlCEmptySceneObject.h"
#include "game/adventure/qlCHOGToggleObject.h"
#include "game/adventure/qlCKeyObject.h"
#include "game/adventure/qlCNavigationObject.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/adventure/qlCRequiredObject.h"
#include "game/adventure/qlCSceneObject.h"
#include "tests/game/adventure/FakePickableObjectOwner.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"

#include <gtest/gtest.h>
#include <typeindex>
#include <typeinfo>

namespace HV50
{
namespace
{

class SceneObjectFactoryTest : public ::testing::Test
{
protected:
    // Declared before the owner so that the fakes are set up first and torn down last, since
    // members are destroyed in reverse order.
    ScopedFrameworkFakes m_fakes;
    FakePickableObjectOwner m_owner;
};

TEST_F(SceneObjectFactoryTest, TheFirstMarkerInTableOrderChoosesTheKind)
{
    struct Case
    {
        const char* layerName;
        const char* kind;
    };
    // Names with two markers fix the order of the table: pick-Background is a qlCSceneObject, so
    // Background is tried before pick-, and tut-pick-cup shows the tutorial marker coming before
    // pick- too. A marker need not start the name, as act2-pick-golden_key shows.
    const Case cases[] = {
        {"Background2", "qlCSceneObject"},
        {"pick-Background", "qlCSceneObject"},
        {"tutN-door", "qlCTutorialObject"},
        {"tut-pick-cup", "qlCTutorialObject"},
        {"pick-cup", "qlCPickableObject"},
        {"act2-pick-golden_key", "qlCPickableObject"},
        {"req-lock", "qlCRequiredObject"},
        {"key-card", "qlCKeyObject"},
        {"inv-rope", "qlCInventoryObject"},
        {"pre-rope-door", "qlCPrerequisteInventoryMaskObject"},
        {"msg-note", "qlCMessageObject"},
        {"hot-bell", "qlCNonListPickableObject"},
        {"mmask-web", "qlCPrerequisteListMaskObject"},
        {"navS-cellar", "qlCNavigationObject"},
        {"navSE-cellar", "qlCNavigationObject"},
        {"navNW-attic", "qlCNavigationObject"},
        {"subH3-box", "qlCHOGObject"},
        {"sub3-box", "qlCActionObject"},
        {"TOG-lamp", "qlCHOGToggleObject"},
        {"BNS-star", "qlCBonusObject"},
        {"EMP-spot", "qlCEmptySceneObject"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layerName);
        const SceneObjectKind* kind = FindSceneObjectKind(c.layerName);
        ASSERT_NE(kind, nullptr);
        EXPECT_STREQ(kind->className, c.kind);
    }
    EXPECT_EQ(FindSceneObjectKind("sign"), nullptr);
    // The letters after nav must be a known direction; X is none, so the name counts as unmarked.
    EXPECT_EQ(FindSceneObjectKind("navX-hall"), nullptr);
    EXPECT_EQ(FindSceneObjectKind(""), nullptr);
}

TEST_F(SceneObjectFactoryTest, BuiltKindsGiveObjectsOfExactlyTheirClass)
{
    struct Case
    {
        const char* layerName;
        std::type_index type;
    };
    const Case cases[] = {
        {"Background2", typeid(qlCSceneObject)},  {"pick-Background", typeid(qlCSceneObject)},
        {"pick-cup", typeid(qlCPickableObject)},  {"req-lock", typeid(qlCRequiredObject)},
        {"TOG-lamp", typeid(qlCHOGToggleObject)}, {"EMP-spot", typeid(qlCEmptySceneObject)},
        {"key-card", typeid(qlCKeyObject)},       {"navS-cellar", typeid(qlCNavigationObject)},
        {"BNS-star", typeid(qlCBonusObject)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layerName);
        const std::unique_ptr<qlCPickableObject> object = CreateSceneObject(c.layerName, &m_owner, 4);
        ASSERT_NE(object, nullptr);
        // typeid on the dereferenced pointer gives the dynamic type, so an object of a derived
        // class would fail here, where a dynamic_cast would accept it.
        EXPECT_EQ(std::type_index(typeid(*object)), c.type);
        EXPECT_EQ(object->GetSubScene(), 4);
        EXPECT_EQ(object->GetOwner(), &m_owner);
    }
    const auto key = CreateSceneObject("act2-pick-golden_key", &m_owner, 0);
    EXPECT_STREQ(key->GetActTag().c_str(), "act2");
    EXPECT_STREQ(key->GetName().c_str(), "pick-golden_key");
}

TEST_F(SceneObjectFactoryTest, UnmarkedLayersGiveNoObject)
{
    std::vector<std::unique_ptr<qlCPickableObject>> objects;
    for (const char* layerName : {"pick-cup", "sign", "inv-rope", "Background"})
    {
        CreateSceneObjectInto(layerName, 2, &m_owner, objects);
    }
    // Four names give three objects: sign adds nothing, not even a null entry, so inv-rope moves
    // up to index 1.
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_STREQ(objects[0]->GetName().c_str(), "pick-cup");
    EXPECT_STREQ(objects[1]->GetName().c_str(), "inv-rope");
    EXPECT_STREQ(objects[2]->GetName().c_str(), "Background");
    EXPECT_EQ(objects[2]->GetSubScene(), 2);
}

} // namespace
} // namespace HV50
