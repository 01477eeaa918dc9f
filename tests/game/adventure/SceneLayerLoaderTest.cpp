/*
 * Follows a level from its name to a filled scene: the picture path, the split folder, the coords
 * text, the object names and the division into sub-scenes. The coords text goes through a parser
 * that takes what it can and through a checker that names the first faulty line. The scene tests
 * place files and textures in the fakes, then call SetPictureName before LoadSceneLayers, which
 * loads the picture set last. The failure cases look at the objects left in the scene and at the
 * flag raised in the application.
 */
#include "game/adventure/CoordsFile.h"
#include "game/adventure/PhotoshopLayers.h"
#include "game/adventure/SceneLayerLoader.h"
#include "game/adventure/qlCActionObject.h"
#include "game/adventure/qlCSceneObject.h"
#include "tests/game/adventure/SceneFixture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// In "bg.jpg,412, 96" the name ends at the comma, the 4 is skipped in place of a space, and x
// becomes 12. The last record needs no line end. The texts of one or two characters give no
// record, while the longer one without separators becomes a name at 0, 0.
TEST(CoordsFileTest, FieldsEndAtTheirSeparatorsAndSkipOneCharacterAfterEachComma)
{
    struct Case
    {
        const char* text;
        std::vector<std::tuple<std::string, int, int>> records;
    };
    const Case cases[] = {
        {"bg.jpg, 412, 96\npick-cup.png, -3, 7\n", {{"bg.jpg", 412, 96}, {"pick-cup.png", -3, 7}}},
        // The character after the comma is skipped even when it is a digit.
        {"bg.jpg,412, 96\n", {{"bg.jpg", 12, 96}}},
        {"bg.jpg, 1, 2\r\nb.png, 3, 4\r\n", {{"bg.jpg", 1, 2}, {"b.png", 3, 4}}},
        {"bg.jpg, 1, 2\nb.png, 3, 45", {{"bg.jpg", 1, 2}, {"b.png", 3, 45}}},
        {"a\n", {}},
        {"ab", {}},
        {"", {}},
        {"no separators here", {{"no separators here", 0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::vector<CoordsRecord> records = ParseCoordsText(c.text);
        // Must stop the test on a mismatch, because the loop indexes both lists by the length of
        // one.
        ASSERT_EQ(records.size(), c.records.size());
        for (std::size_t i = 0; i < records.size(); ++i)
        {
            EXPECT_EQ(records[i].fileName.c_str(), std::get<0>(c.records[i]));
            EXPECT_EQ(records[i].x, std::get<1>(c.records[i]));
            EXPECT_EQ(records[i].y, std::get<2>(c.records[i]));
        }
    }
}

// An empty problem means the text is accepted. The checker refuses some texts the parser reads,
// such as "no separators here", but passes "ab" and the missing space after a comma. Coordinates
// of 32768 and -32768 still pass. Only the first fault is told, so the row with two huge numbers
// names x alone, and a number too long for any integer type is reported as out of range.
TEST(CoordsFileTest, ATextThatIsNoCoordsFileIsToldByLineAndReason)
{
    const struct
    {
        // A std::string and not a char pointer, because one row holds a zero byte in the middle
        // and needs its length of 25 given.
        std::string text;
        const char* problem;
    } cases[] = {
        {"bg.jpg, 412, 96\npick-cup.png, -3, 7\n", ""},
        {"bg.jpg,412, 96\n", ""},
        {"bg.jpg, 1, 2\r\nb.png, 3, 4\r\n", ""},
        {"bg.jpg, 1, 2\nb.png, 3, 45", ""},
        {"ab", ""},
        {"a.png, 32768, -32768\n", ""},
        {"no separators here", "line 1: it is not \"name, x, y\""},
        {"a.png, 1, 2\n\x01\x02junk, 3, 4\n", "line 2: it holds bytes that are not text"},
        {std::string("a.png, 1, 2\nb.png\0, 3, 4\n", 25), "line 2: it holds bytes that are not text"},
        {", 1, 2\n", "line 1: it names no picture"},
        {"a.png, 1x, 2\n", "line 1: x \"1x\" is not a whole number"},
        {"a.png, 1, \n", "line 1: y \"\" is not a whole number"},
        {"a.png, 1, 2\n\nb.png, 3, 4\n", "line 2: it is not \"name, x, y\""},
        {"a.png, 2147483647, -2147483648\n", "line 1: x 2147483647 lies outside the picture"},
        {"a.png, 1, -99999999999999999999\n", "line 1: y -99999999999999999999 lies outside the picture"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(CheckCoordsText(c.text).c_str(), c.problem);
    }
}

// An "&" in a file name becomes "/" and the extension is dropped. The ending "-m1" is cut off, but
// "-mx" stays, since no digit follows the m.
TEST(SceneLayerLoaderTest, SplitFileNamesBecomeObjectNamesAndPicturesGiveTheirSplitFolder)
{
    EXPECT_STREQ(SceneLayerLoader::SplitBaseName("inv-lamp&oil.png").c_str(), "inv-lamp/oil");
    EXPECT_STREQ(SceneLayerLoader::SplitBaseName("key-m1.png").c_str(), "key");
    EXPECT_STREQ(SceneLayerLoader::SplitBaseName("key-mx.png").c_str(), "key-mx");
    EXPECT_STREQ(SceneLayerLoader::SplitBaseName("Background").c_str(), "Background");
    EXPECT_STREQ(SceneLayerLoader::SplitFolder("find/castle/castle.psd").c_str(), "find/castle/split/");
}

using SceneLoadTest = SceneFixture;

// The last part of the level name is both folder and file name, so "ch2/castle" gives
// find/ch2/castle/castle.psd. A picture name given outright wins over the level name.
TEST_F(SceneLoadTest, PictureNamesComeFromTheLevelName)
{
    scene.SetPictureName("", "castle");
    EXPECT_STREQ(scene.GetPSDFile().c_str(), "find/castle/castle.psd");
    scene.SetPictureName("", "ch2/castle");
    EXPECT_STREQ(scene.GetPSDFile().c_str(), "find/ch2/castle/castle.psd");
    scene.SetPictureName("pictures/own.psd", "castle");
    EXPECT_STREQ(scene.GetPSDFile().c_str(), "pictures/own.psd");
}

TEST_F(SceneLoadTest, SplitLayersAreDividedIntoSubScenesAtTheirBackgrounds)
{
    fakes.factory.AddTexture("find/castle/split/pick-cup.png", 8, 8);
    LoadLayers({"Background", "pick-cup", "sign", "Background", "pick-key", "Background2", "sub0-back"});
    const auto& objects = scene.GetObjects();
    ASSERT_EQ(objects.size(), 7u);
    // A layer takes the number of the last background before it. The name does not matter for
    // this: "sub0-back" follows Background2 and so belongs to sub-scene 2.
    const int subScenes[] = {0, 0, 0, 1, 1, 2, 2};
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        EXPECT_EQ(objects[i]->GetSubScene(), subScenes[i]) << i;
        ASSERT_NE(objects[i]->GetSprite(), nullptr);
    }
    // Dereferencing makes typeid report the class the loader really built: a scene object for the
    // unmarked "sign", an action object for "sub0-back".
    EXPECT_EQ(typeid(*objects[2]), typeid(qlCSceneObject));
    EXPECT_EQ(typeid(*objects[6]), typeid(qlCActionObject));
    // A factory-made object starts where its line puts it, at depth 0; plain layers keep none.
    EXPECT_EQ(objects[1]->GetStartPosition().x, 20.0f);
    // LoadLayers puts the first layer at x 10 and each further one 10 to the right, all at y 20,
    // so the second layer starts at 20, 20.
    EXPECT_EQ(objects[1]->GetStartPosition().y, 20.0f);
    EXPECT_EQ(objects[1]->GetStartPosition().z, 0.0f);
    EXPECT_EQ(objects[1]->GetSpritePosition().z, 1.0f);
    EXPECT_EQ(objects[1]->GetSpriteTexture()->GetName(), TString("find/castle/split/pick-cup.png"));
    EXPECT_EQ(objects[0]->GetStartPosition().x, 0.0f);
    EXPECT_EQ(objects[0]->GetSpritePosition().x, 10.0f);
    // Background2 counts for the division but does not start a range.
    EXPECT_EQ(scene.FindSubSceneBackground(2), objects.size());
}

TEST_F(SceneLoadTest, AMissingOrCorruptPictureLeavesAnEmptySceneThatCanBeEntered)
{
    (*fakes.factory.files)["find/castle/castle.psd"] = "8BPS this is not a picture";
    // The first file exists but is no picture, and the second does not exist. Every call below
    // then has to cope with an empty object list.
    for (const char* picture : {"find/castle/castle.psd", "find/nowhere/nowhere.psd"})
    {
        SCOPED_TRACE(picture);
        scene.SetPictureName(picture, "castle");
        scene.LoadSceneLayers();
        EXPECT_TRUE(scene.GetObjects().empty());
        scene.EnterSubScene(0);
        EXPECT_FALSE(scene.GoToSubScene(1));
        scene.ReloadScene(true, true, true);
        scene.SaveProgress();
        EXPECT_EQ(scene.CountObjects(false), 0);
    }
}

// The flag and the objects are separate results. An unreadable background still leaves both
// objects, and a missing one leaves the cup, but a coords text that fails the check loads nothing
// at all, as with y 40000, which exceeds 32768.
TEST_F(SceneLoadTest, ASceneWithoutAReadableBackgroundIsReportedToTheApplication)
{
    CGameApplication& game = *GetGameApplication();
    const struct
    {
        const char* what;
        std::string coords;
        bool backgroundReadable;
        std::size_t objects;
        bool unreadable;
    } cases[] = {
        {"a whole scene", "Background.png, 512, 384\npick-cup.png, 20, 20\n", true, 2, false},
        {"an unreadable background", "Background.png, 512, 384\npick-cup.png, 20, 20\n", false, 2, true},
        {"no background layer", "pick-cup.png, 20, 20\n", true, 1, true},
        {"a coords file that is none", "Background.png, 512, 384\npick-cup.png, 20\x01, 20\n", true, 0, true},
        {"a layer beyond the picture", "Background.png, 512, 384\npick-cup.png, 20, 40000\n", true, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A width of 0 stands for a picture that cannot be read. It is set anew in each row,
        // because the row before may have used the other width.
        fakes.factory.AddTexture("find/castle/split/Background.png", c.backgroundReadable ? 1024 : 0, 768);
        fakes.factory.AddTexture("find/castle/split/pick-cup.png", 8, 8);
        (*fakes.factory.files)["find/castle/split/coords.txt"] = c.coords;
        // The scene and the application outlive the row, so the old objects and the old flag have
        // to go before the next load.
        scene.GetObjects().clear();
        game.SetLevelUnreadable(false);
        scene.SetPictureName("", "castle");
        scene.LoadSceneLayers();
        EXPECT_EQ(scene.GetObjects().size(), c.objects);
        EXPECT_EQ(game.IsLevelUnreadable(), c.unreadable);
    }
}

} // namespace
} // namespace HV50
