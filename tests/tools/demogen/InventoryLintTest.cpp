/*
 * Tests the lint on inventory names and on the trigger texts of list masks. Cabinet builds a scene
 * with one mask held by two fittings, and each test varies either the script or the layers added
 * to it. Error positions are compared as text, so the order of the lines in Cabinet matters.
 */
#include "tools/demogen/InventoryLint.h"

#include <gtest/gtest.h>

#include <sstream>

namespace HV50
{
namespace
{

// A cabinet held by a hinge and a latch, as the hall has it, with the layers given after it.
SceneRecipe Cabinet(const std::string& layers = "")
{
    std::istringstream in("picture find/t/t.psd split\ncanvas 64 64\n"
                          "layer Background 0 0 64 64 box 101010 202020\n"
                          "layer act1-pre-oilcan-hinge 0 0 8 8 box 101010 202020\n"
                          "layer act1-pre-screwdriver-latch 0 0 8 8 box 101010 202020\n"
                          "layer act1-mmask-cabinet 0 0 8 8 box 101010 202020\n" +
                          layers);
    SceneRecipe recipe;
    std::vector<std::string> errors;
    EXPECT_TRUE(ParseSceneRecipe(in, "t.scene", recipe, errors)) << (errors.empty() ? "" : errors[0]);
    return recipe;
}

TEST(InventoryLintTest, ListMaskTriggersAreTheLastSegmentsOfTheScenesMasksWithoutCommas)
{
    struct Case
    {
        const char* script;
        const char* error; // a piece of the one error, or empty
    };
    // The fittings end in "hinge" and "latch", so a trigger may join both or name just one.
    // "hingelock" starts well but leaves "lock", which no fitting ends in.
    for (const Case c : {
             Case{"cabinet = \"hingelatch\",", ""},
             Case{"cabinet = \"latch\",", ""},
             Case{"cabinet = \"hinge,latch\",", "holds a comma"},
             Case{"cabinet = \"hingelock\",", "not made of the last name segments"},
             Case{"cabinet = \"\",", "not made of the last name segments"},
             Case{"levelName = \"t\",", "no trigger text \"cabinet\""},
         })
    {
        const std::vector<std::string> errors = LintInventoryScene(Cabinet(), c.script, "t.lua");
        // The message after the expectation is evaluated only on failure, so front() is not called
        // on an empty vector.
        if (*c.error == 0)
            EXPECT_TRUE(errors.empty()) << c.script << ": " << errors.front();
        else
        {
            // An assertion, because the next lines read errors[0].
            ASSERT_EQ(errors.size(), 1u) << c.script;
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find("t.scene:6: act1-mmask-cabinet"), std::string::npos) << errors[0];
        }
    }
}

TEST(InventoryLintTest, ItemsOfAGroupBeginningWithGMayNotHaveParts)
{
    // This trigger is valid for the cabinet, so any error must come from the added inventory
    // layers.
    const std::string script = "cabinet = \"hingelatch\"";
    // A part named "glass" is fine in the group "lens", and "gloves" is fine as it has no part.
    EXPECT_TRUE(LintInventoryScene(Cabinet("layer inv-lens-glass 0 0 8 8 box 101010 202020\n"
                                           "layer inv-gloves 0 0 8 8 box 101010 202020\n"),
                                   script, "t.lua")
                    .empty());
    const std::vector<std::string> errors =
        LintInventoryScene(Cabinet("layer act1-inv-glass-a 0 0 8 8 box 101010 202020\n"), script, "t.lua");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("t.scene:7: act1-inv-glass-a: an item of a group beginning with \"g\""),
              std::string::npos)
        << errors[0];
}

} // namespace
} // namespace HV50
