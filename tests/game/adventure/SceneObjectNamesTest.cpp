/*
 * Checks how a layer name is cut into its parts. NameSegment and LastNameSegment split at dashes,
 * StripActSegment drops a leading act, and MakeDefaultListName makes the readable list text. The
 * qlCPickableObject constructor gives the combined result: it splits off the act tag, keeps the
 * rest as the name and takes the list text from the string table, falling back on the default.
 */
#include "game/adventure/SceneObjectNames.h"

#include "game/adventure/qlCPickableObject.h"
#include "tests/game/adventure/FakePickableObjectOwner.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

TEST(SceneObjectNamesTest, SegmentsOfNamesWithAndWithoutDashes)
{
    struct Case
    {
        const char* name;
        int n;
        const char* segment;
        const char* last;
    };
    // Segments count from 0. A trailing dash opens one more, empty segment, so pick- has pick at 0
    // and an empty text at 1 and as its last.
    const Case cases[] = {
        {"act2-pick-golden_key", 0, "act2", "golden_key"},
        {"act2-pick-golden_key", 1, "pick", "golden_key"},
        {"act2-pick-golden_key", 2, "golden_key", "golden_key"},
        // Fewer segments than asked for: the last one.
        {"act2-pick-golden_key", 5, "golden_key", "golden_key"},
        {"sign", 0, "sign", "sign"},
        {"sign", 1, "sign", "sign"},
        {"pick-", 0, "pick", ""},
        {"pick-", 1, "", ""},
        {"", 0, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.n));
        EXPECT_STREQ(NameSegment(c.n, c.name).c_str(), c.segment);
        EXPECT_STREQ(LastNameSegment(c.name).c_str(), c.last);
    }
}

TEST(SceneObjectNamesTest, ActSegmentAndDefaultListName)
{
    EXPECT_STREQ(StripActSegment("act2-pick-golden_key").c_str(), "pick-golden_key");
    EXPECT_STREQ(StripActSegment("pick-actor").c_str(), "actor");
    EXPECT_STREQ(StripActSegment("pick-cup").c_str(), "pick-cup");
    // With no dash there is no rest to keep, so the whole name comes back although it holds act.
    EXPECT_STREQ(StripActSegment("act2").c_str(), "act2");
    EXPECT_STREQ(MakeDefaultListName("pick-tea_cup").c_str(), "tea cup");
    EXPECT_STREQ(MakeDefaultListName("inv-old_rusty_key").c_str(), "old rusty key");
}

TEST(SceneObjectNamesTest, ConstructorSplitsTheActAndFindsTheListName)
{
    ScopedFrameworkFakes fakes;
    FakePickableObjectOwner owner;
    struct Case
    {
        const char* layerName;
        const char* actTag;
        const char* name;
        const char* listName;
    };
    const Case withoutTexts[] = {
        {"act2-pick-golden_key", "act2", "pick-golden_key", "golden key"},
        {"pick-cup", "", "pick-cup", "cup"},
        {"pick-tea_cup", "", "pick-tea_cup", "tea cup"},
        // "act" anywhere makes the first segment the act: kept as the naming rule has it.
        {"pick-actor", "pick", "actor", "actor"},
    };
    for (const Case& c : withoutTexts)
    {
        SCOPED_TRACE(c.layerName);
        qlCPickableObject object(c.layerName, &owner, 0);
        EXPECT_STREQ(object.GetActTag().c_str(), c.actTag);
        EXPECT_STREQ(object.GetName().c_str(), c.name);
        EXPECT_STREQ(object.GetListName().c_str(), c.listName);
    }

    fakes.platform.CreateStringTable();
    // The table is looked up by the name without its act, so the key is pick-golden_key and the
    // object below gets Golden Key instead of the default golden key.
    fakes.platform.strings->texts["pick-golden_key"] = "Golden Key";
    qlCPickableObject labelled("act2-pick-golden_key", &owner, 0);
    EXPECT_STREQ(labelled.GetListName().c_str(), "Golden Key");
}

} // namespace
} // namespace HV50
