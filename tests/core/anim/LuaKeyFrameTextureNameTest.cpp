// Lua key frames of a texture whose name holds a quote and a line break: the name reaches the
// key-frame code as a value (never as Lua source), and a subroutine returns through it.

#include "core/anim/T2dAnimationInstance.h"
#include "core/ui/TScript.h"
#include "tests/core/anim/LuaAnimFixture.h"

#include <lua.hpp>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

class LuaKeyFrameTextureName : public LuaAnimFixture
{
protected:
    // The global's text in the window script; empty when it is no string.
    std::string Global(const char* name)
    {
        lua_State* state = TScript::MainStateOf(m_windows->GetWindowScript()->GetState());
        lua_getglobal(state, name);
        const std::string value = lua_isstring(state, -1) ? lua_tostring(state, -1) : "";
        lua_pop(state, 1);
        return value;
    }
};

TEST_F(LuaKeyFrameTextureName, AQuoteAndALineBreakInTheNameReachLuaAsTheyAre)
{
    WriteSheet("sheet.png", 4);
    // "main" shows frame 0, calls "sub" (frame 1) from Lua, and is returned to at its last key
    // frame (frame 2); the return names this texture by its animation text.
    const std::string path = WriteSheetXml("it's\nx.xml", "sheet.png", 4,
                                           R"xml(<timeline name="main" frametime="100">
                                                <keyframe frame="1"/>
                                                <keyframe lua="seen = thisAnim.current.a; Gosub('sub')"/>
                                                <keyframe frame="3"/>
                                              </timeline>
                                              <timeline name="sub" frametime="100">
                                                <keyframe frame="2"/>
                                                <keyframe lua="Returnsub()"/>
                                              </timeline>)xml");
    const auto texture = TAnimatedTexture::GetAnimatedTexture(path.substr(0, path.size() - 4).c_str(), true);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(std::string(texture->GetName().c_str()).find("it's\nx"), std::string::npos);
    const auto sprite = PlayMain(texture);

    std::vector<std::int32_t> shown;
    for (int step = 0; step < 4; ++step)
    {
        shown.push_back(Draw(*sprite));
        s_now += 100;
    }
    EXPECT_EQ(shown, (std::vector<std::int32_t>{0, 1, 2, 2}));
    EXPECT_EQ(Global("seen"), std::string(texture->GetName().c_str()) + "<main>");
    EXPECT_EQ(sprite->GetTexture(), texture);
    EXPECT_FALSE(sprite->GetInstance()->IsPlaying());
    EXPECT_TRUE(log.Text().find("Animation") == std::string::npos) << log.Text();
}

} // namespace
} // namespace HV50
