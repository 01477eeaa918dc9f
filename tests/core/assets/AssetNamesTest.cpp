/*
 * Checks the text rules for asset names, which are a path with optional words after a question
 * mark, and the search that completes a name without an extension to a file. The rules are tested
 * on strings alone, through tables of cases. The search needs files and an index of them, so it
 * runs on the file layer fixture.
 */
#include "core/assets/AssetNames.h"

#include "core/files/FileIndexBuilder.h"
#include "tests/core/files/FileLayerTest.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

TEST(AssetNamesTest, OptionListsAreSortedSetsOfWords)
{
    struct TCase
    {
        const char* name;
        const char* strip;
        const char* joined; // JoinAssetOptions(SplitAssetOptions(name))
    };
    // Question marks and commas both separate words; empty words vanish, repeats merge and the
    // rest are sorted, so "?slow?mipmap,slow" becomes "?mipmap,slow". With no words left, the
    // joined text has no question mark either.
    const TCase cases[] = {
        {"gfx/bg.png", "gfx/bg.png", ""},
        {"gfx/bg.png?", "gfx/bg.png", ""},
        {"t.png?b,a", "t.png", "?a,b"},
        {"t.png?slow?mipmap,slow", "t.png", "?mipmap,slow"},
        {"t.png?,a,,b,", "t.png", "?a,b"},
        {"m.xml?mask=gfx/m.png,alpha", "m.xml", "?alpha,mask=gfx/m.png"},
        {"?only", "", "?only"},
    };
    for (const TCase& c : cases)
    {
        EXPECT_EQ(StripAssetOptions(c.name), c.strip) << c.name;
        EXPECT_EQ(JoinAssetOptions(SplitAssetOptions(c.name)), c.joined) << c.name;
    }
}

TEST(AssetNamesTest, AddingAndRemovingOptions)
{
    struct TCase
    {
        const char* name;
        const char* words;
        bool add;
        const char* expected;
    };
    // Adding merges into the sorted set, so a word already there is not doubled, and removing an
    // absent word changes nothing. When the last word goes, the question mark goes with it.
    const TCase cases[] = {
        {"t.png?b,a", "c,a", true, "t.png?a,b,c"},
        {"t.png", "slow", true, "t.png?slow"},
        {"t.png", "", true, "t.png"},
        {"t.png?a", "a", false, "t.png"},
        {"t.png?a,b,c", "b,x", false, "t.png?a,c"},
        {"t.png", "a", false, "t.png"},
    };
    for (const TCase& c : cases)
    {
        const TString result = c.add ? AddAssetOptions(c.name, c.words) : RemoveAssetOptions(c.name, c.words);
        EXPECT_EQ(result, c.expected) << c.name << (c.add ? " + " : " - ") << c.words;
    }
}

TEST(AssetNamesTest, ExtensionsBelongToTheLastPathElement)
{
    struct TCase
    {
        const char* name;
        const char* extension;
        const char* stripped;
    };
    // Only a dot after the last slash or backslash counts, so the one in "gfx.v2/bg" is part of a
    // folder name. The last such dot wins, letter case is kept, and a trailing dot is stripped
    // although the extension is empty.
    const TCase cases[] = {
        {"gfx/bg.png", "png", "gfx/bg"},
        {"gfx.v2/bg", "", "gfx.v2/bg"},
        {"gfx.v2\\bg", "", "gfx.v2\\bg"},
        {"a.b/c.d.ogg", "ogg", "a.b/c.d"},
        {"music/theme.OGG", "OGG", "music/theme"},
        {"noext", "", "noext"},
        {"trailing.", "", "trailing"},
    };
    for (const TCase& c : cases)
    {
        EXPECT_EQ(AssetExtension(c.name), c.extension) << c.name;
        EXPECT_EQ(StripAssetExtension(c.name), c.stripped) << c.name;
    }
}

using FindAssetFileTest = FileLayerTest;

TEST_F(FindAssetFileTest, ProbesTheStandardExtensionsInOrder)
{
    // Several names exist with two extensions, so the results show which is tried first: xml
    // before png, png before pvr, and spx before ogg.
    Asset("anim/walk.xml", "x");
    Asset("anim/walk.png", "p");
    Asset("gfx/bg.png", "p");
    Asset("gfx/bg.pvr", "p");
    Asset("snd/a.ogg", "o");
    Asset("snd/a.spx", "s");
    Asset("model/m.mesh", "m");
    Asset("plain", "f");
    // Built only after all the files are written, so that the index includes them.
    BuildFileIndex();

    struct TCase
    {
        const char* name;
        const char* expected;
    };
    // A name that already matches a file is returned unchanged, so "gfx/bg.pvr" does not turn into
    // the png beside it. No match gives an empty string.
    const TCase cases[] = {
        {"anim/walk", "anim/walk.xml"}, {"gfx/bg", "gfx/bg.png"}, {"snd/a", "snd/a.spx"},
        {"model/m", "model/m.mesh"},    {"plain", "plain"},       {"gfx/bg.pvr", "gfx/bg.pvr"},
        {"gfx/none", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FindAssetFile(c.name), c.expected) << c.name;
}

} // namespace
} // namespace HV50
