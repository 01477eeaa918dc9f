#pragma once

#include "tools/demogen/LayeredScenes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace HV50
{

// The recipe of a scene file's text; a text that does not read fails the test.
inline SceneRecipe ParseSceneText(const std::string& text)
{
    std::istringstream in(text);
    SceneRecipe recipe;
    std::vector<std::string> errors;
    EXPECT_TRUE(ParseSceneRecipe(in, "t.scene", recipe, errors)) << (errors.empty() ? "" : errors[0]);
    return recipe;
}

// A small split-form scene with its Background and the layers given.
inline SceneRecipe ParseSplitScene(const std::string& layers)
{
    return ParseSceneText("picture find/t/t.psd split\ncanvas 64 64\nlayer Background 0 0 64 64 box 101010 202020\n" +
                          layers);
}

// The errors one to a line, for a readable failure.
inline std::string JoinedErrors(const std::vector<std::string>& errors)
{
    std::string text;
    for (const std::string& error : errors)
        text += error + "\n";
    return text;
}

} // namespace HV50
