/*
 * Tests the checks on layer names and the errors of the scene parser. The first test puts layers
 * behind a valid background and looks for the error each bad name should raise, then confirms that
 * a well-named scene passes. The second gives the parser broken text and checks that it refuses it
 * and says where.
 */
#include "tools/demogen/LayeredScenes.h"
#include "tests/tools/demogen/SceneRecipeText.h"

#include <gtest/gtest.h>

#include <sstream>

namespace HV50
{
namespace
{

// Adds just the two header lines, so a test has to bring its own Background layer; one case below
// leaves it out on purpose.
SceneRecipe ParsePsdScene(const std::string& layers)
{
    return ParseSceneText("picture find/t/t.psd psd\ncanvas 64 64\n" + layers);
}

TEST(LayeredScenesLintTest, NamesTheGameWouldReadOtherwiseFailTheScene)
{
    struct Case
    {
        const char* layers;
        const char* error;
    };
    const char* background = "layer Background 0 0 64 64 box 101010 202020\n";
    // Several names are ordinary words with a short code inside: "actor" holds "act", "Endive"
    // holds "End", "monkey" holds "key" and "subway" holds "sub".
    const Case cases[] = {
        {"layer Background2 0 0 8 8 box 101010 202020\n", "must be named Background"},
        {"layer pick-actor 0 0 8 8 box 101010 202020\n", "\"act\" may only"},
        {"layer pick-Endive 0 0 8 8 box 101010 202020\n", "\"End\" inside"},
        {"layer inv-monkey-toy 0 0 8 8 box 101010 202020\n", "qlCKeyObject"},
        {"layer EMP-subway 0 0 8 8 box 101010 202020\n", "qlCActionObject"},
        {"layer sub1-door 0 0 8 8 box 101010 202020\nlayer Background 0 0 8 8 box 101010 202020\n",
         "needs a sub0 opener"},
        {"layer sub0-x 0 0 8 8 box 101010 202020\nlayer sub1-door 0 0 8 8 box 101010 202020\n",
         "does not have"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layers);
        const std::vector<std::string> errors = LintScene(ParsePsdScene(std::string(background) + c.layers));
        bool named = false;
        for (const std::string& error : errors)
        {
            // One bad name may raise further errors, so it is enough that one of them has the
            // expected text.
            named = named || error.find(c.error) != std::string::npos;
            // Searching backwards from position 0 can match only at the start, so this tests that
            // the error begins with the scene's name.
            EXPECT_EQ(error.rfind("t.scene", 0), 0u);
        }
        EXPECT_TRUE(named);
    }
    const std::vector<std::string> noBackground = LintScene(ParsePsdScene("layer pick-cup 0 0 8 8 box 101010 202020\n"));
    ASSERT_EQ(noBackground.size(), 1u);
    EXPECT_NE(noBackground[0].find("must be named Background"), std::string::npos);
    EXPECT_TRUE(LintScene(ParsePsdScene(std::string(background) +
                                "layer act2-pick-cup 0 0 8 8 box 101010 202020\n"
                                "layer sub0-x 0 0 8 8 box 101010 202020\n"
                                "layer subH1-desk 0 0 8 8 box 101010 202020\n"
                                "layer Background 0 0 8 8 box 101010 202020\n"))
                    .empty());
}

TEST(LayeredScenesLintTest, BadLinesNameTheirSourceAndLine)
{
    // The unknown shape "blob" is on the third line, hence the position t.scene:3 below.
    std::istringstream in("picture find/t/t.psd psd\ncanvas 64 64\nlayer x 0 0 8 8 blob 101010 202020\n");
    SceneRecipe recipe;
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseSceneRecipe(in, "t.scene", recipe, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("t.scene:3: ", 0), 0u);
    std::istringstream escape("picture ../t.psd psd\ncanvas 64 64\n");
    // The errors of the first parse are still in the vector, so just the return value is checked
    // here.
    EXPECT_FALSE(ParseSceneRecipe(escape, "u.scene", recipe, errors));
}

} // namespace
} // namespace HV50
