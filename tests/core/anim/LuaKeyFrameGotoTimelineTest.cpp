// GotoTimeline in key-frame code switches the playing instance to the named timeline.

#include "core/anim/T2dAnimationInstance.h"
#include "tests/core/anim/LuaAnimFixture.h"

#include <string>
#include <vector>

namespace HV50
{
namespace
{

using LuaKeyFrameGotoTimeline = LuaAnimFixture;

TEST_F(LuaKeyFrameGotoTimeline, TheInstanceSwitchesToTheNamedTimelineAtTheGivenKeyFrame)
{
    WriteSheet("sheet.png", 4);
    const std::string path = WriteSheetXml("goto.xml", "sheet.png", 4,
                                           R"xml(<timeline name="main" frametime="100">
                                                <keyframe frame="1"/>
                                                <keyframe lua="GotoTimeline('other', 1)"/>
                                                <keyframe frame="2"/>
                                              </timeline>
                                              <timeline name="other" frametime="100">
                                                <keyframe frame="3"/>
                                                <keyframe frame="4"/>
                                              </timeline>)xml");
    const auto texture = TAnimatedTexture::GetAnimatedTexture(path.substr(0, path.size() - 4).c_str(), true);
    ASSERT_NE(texture, nullptr);
    const auto sprite = PlayMain(texture);

    std::vector<std::int32_t> shown;
    for (int step = 0; step < 3; ++step)
    {
        shown.push_back(Draw(*sprite));
        s_now += 100;
    }
    // Frame 1 of "main", then "other" from its key frame 1 (sheet frame 4); frame 2 of "main"
    // is never shown.
    EXPECT_EQ(shown, (std::vector<std::int32_t>{0, 3, 3}));
    EXPECT_TRUE(log.Text().find("not found") == std::string::npos) << log.Text();
}

} // namespace
} // namespace HV50
