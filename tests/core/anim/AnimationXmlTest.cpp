/*
 * Runs small XML documents through TAnimatedTexture's reader and checks the frames, timelines,
 * script and log lines that result. Read writes the text to a file, makes a texture that has
 * loaded nothing, has it read that file and then marks it loaded, so that the accessors return
 * what was just read. The tests go from documents that are refused, through frame attributes and
 * image bounds, to key frames, the default timeline and the old script setting. Key frames count
 * animation frames from 1 in the XML and from 0 in the data.
 */
#include "tests/core/anim/AnimFixture.h"

#include <tinyxml.h>

namespace HV50
{
namespace
{

class AnimationXml : public AnimFixture
{
protected:
    // Reads the document as the file of a fresh texture; null when the read fails.
    std::shared_ptr<TAnimatedTexture> Read(const std::string& xml)
    {
        // The same file is rewritten on each call, so a document has to be read before the next
        // one is written.
        const std::string path = folder.Write("anim.xml", xml);
        auto texture = Unloaded("anim.xml");
        // A failed read drops the texture; the reason can then be found only in the log.
        if (!texture->ReadSequenceXml(path.c_str()))
            return nullptr;
        texture->SetLoadState(TAsset::Loaded); // the accessors would load it again
        return texture;
    }
    static std::vector<T2dKeyFrame> KeyFrames(const std::shared_ptr<TKeyFramedAnimation>& timeline)
    {
        // The keys are copied into a vector so that tests can count and index them.
        std::vector<T2dKeyFrame> frames;
        for (auto it = timeline->GetKeyFrames().Begin(); it != timeline->GetKeyFrames().End(); ++it)
            frames.push_back(*it);
        return frames;
    }
};

TEST_F(AnimationXml, MissingPartsFailWithTheirMessages)
{
    // Each document supplies the part the one before it lacked, so the checks are met in turn:
    // root, img, framelist, and at last a frame inside it.
    const struct
    {
        const char* xml;
        const char* message;
    } cases[] = {
        {"", "does not contain a sequence node"},
        {"<seq><framelist><frame/></framelist></seq>", "does not contain an img node"},
        {"<seq><img/></seq>", "does not contain a framelist node"},
        {"<seq><img/><framelist><other/></framelist></seq>", "does not contain any frames!"},
    };
    for (const auto& c : cases)
    {
        // Without this, a message left by an earlier case could satisfy the check.
        log.Clear();
        EXPECT_EQ(Read(c.xml), nullptr) << c.xml;
        // The message gives the texture's name with the option Unloaded added to it, not just the
        // path of the file.
        const std::string expected = "Animation " + folder.Path("anim.xml") + "?proxyload " + c.message;
        EXPECT_TRUE(log.Contains(expected)) << log.Text();
    }
}

TEST_F(AnimationXml, FramesInheritPivotAndTransform)
{
    // The root element's name does not matter to the reader: "anything" serves as well as "seq".
    const auto texture = Read(R"X(<anything name="walk" source="tool">
        <img regx="2" regy="3" w="64" h="32" name="sheet.png" mask="mask.png"/>
        <framelist>
          <frame x="1" y="2" w="10" h="12" name="a" alpha=""/>
          <frame x="11" w="14" h="9" regx="5" regy="6" xform="1 0 0 1 10 20" alpha="0.5">
            <anchor name="hand" x="3" y="4"/><anchor name="foot" x="-1" y="7"/>
          </frame>
          <frame w="3" h="20" alpha="junk"/>
          <frame xform="2 0.5"/>
        </framelist></anything>)X");
    ASSERT_NE(texture, nullptr);
    const TAnimatedTextureData& data = texture->GetData();
    EXPECT_EQ(std::string(data.sequenceName.c_str()), "walk");
    EXPECT_EQ(std::string(data.source.c_str()), "tool");
    EXPECT_EQ(std::string(data.imageName.c_str()), "sheet.png");
    EXPECT_EQ(std::string(data.maskName.c_str()), "mask.png");
    EXPECT_EQ(data.imageRegistrationX, 2);
    EXPECT_EQ(data.imageRegistrationY, 3);
    EXPECT_EQ(data.imageWidth, 64);
    ASSERT_EQ(data.frames.size(), 4u);
    const TAnimFrame& a = data.frames[0];
    EXPECT_EQ(TRect(a.x, a.y, a.width, a.height), TRect(1, 2, 10, 12));
    // The pivot of the img element, 2 and 3, is not handed down to frames; with no earlier frame
    // to inherit from, the pivot is 0.
    EXPECT_EQ(a.registrationX, 0);
    EXPECT_FALSE(a.HasTransform());
    // An empty alpha leaves the frame opaque, while the "junk" of the third frame is read as 0.
    EXPECT_FLOAT_EQ(a.alpha, 1.0f);
    const TAnimFrame& b = data.frames[1];
    EXPECT_EQ(b.registrationX, 5);
    EXPECT_EQ(b.registrationY, 6);
    EXPECT_FLOAT_EQ(b.alpha, 0.5f);
    EXPECT_EQ(std::vector<float>(b.transform, b.transform + 6), (std::vector<float>{1, 0, 0, 1, 10, 20}));
    ASSERT_EQ(b.anchors.size(), 2u);
    EXPECT_EQ(std::string(b.anchors[1].name.c_str()), "foot");
    EXPECT_EQ(b.anchors[1].x, -1);
    const TAnimFrame& c = data.frames[2]; // inherits b's pivot and transform
    EXPECT_EQ(c.registrationX, 5);
    EXPECT_EQ(std::vector<float>(c.transform, c.transform + 6), (std::vector<float>{1, 0, 0, 1, 10, 20}));
    EXPECT_FLOAT_EQ(c.alpha, 0.0f);
    const TAnimFrame& d = data.frames[3]; // two values given, the rest inherited
    EXPECT_EQ(std::vector<float>(d.transform, d.transform + 6), (std::vector<float>{2, 0.5f, 0, 1, 10, 20}));
    // Width and height are maximised separately: 14 comes from the second frame and 20 from the
    // third, so no single frame has this size.
    EXPECT_EQ(data.largestFrameWidth, 14);
    EXPECT_EQ(data.largestFrameHeight, 20);
}

TEST_F(AnimationXml, AFrameOutsideItsImageIsRefusedWithALogLine)
{
    // The third case states no image size, yet it is refused because x + w is 2147484000, past the
    // largest signed 32-bit value, 2147483647. In the fourth, 60 + 5 = 65 exceeds the width of 64.
    const struct
    {
        const char* image;
        const char* frame;
    } cases[] = {
        {R"(w="560" h="120")", R"(x="0" y="2147483647" w="560" h="2147483647")"},
        {R"(w="1688" h="8")", R"(x="844" y="0" w="84666666666666666666666660" h="8")"},
        {"", R"(x="2147483000" w="1000" h="1")"},
        {R"(w="64" h="32")", R"(x="60" w="5" h="1")"},
        {R"(w="64" h="32")", R"(y="-1" w="5" h="1")"},
        {R"(w="64" h="32")", R"(w="-5" h="1")"},
    };
    for (const auto& c : cases)
    {
        log.Clear();
        // A valid frame goes first, so the message has to name the bad one as frame 1, counted
        // from 0.
        const std::string xml = std::string("<seq><img name=\"sheet.png\" ") + c.image +
                                "/><framelist><frame w=\"1\" h=\"1\"/><frame " + c.frame +
                                "/></framelist></seq>";
        EXPECT_EQ(Read(xml), nullptr) << xml;
        EXPECT_TRUE(log.Contains("frame 1 (")) << xml << log.Text();
        EXPECT_TRUE(log.Contains("lies outside its image")) << xml << log.Text();
    }
    // Frames reaching the image's edges, or in an image of no stated size, are read.
    for (const char* image : {R"(w="64" h="32")", ""})
    {
        // The frame ends exactly on the edges, 60 + 4 = 64 and 30 + 2 = 32, which is allowed.
        const std::string xml = std::string("<seq><img ") + image +
                                R"(/><framelist><frame x="60" y="30" w="4" h="2"/></framelist></seq>)";
        EXPECT_NE(Read(xml), nullptr) << xml;
    }
}

TEST_F(AnimationXml, TimelinesAndKeyFrames)
{
    const auto texture = Read(R"X(<seq><img/><framelist><frame/><frame/><frame/></framelist>
        <timeline name="idle" frametime="100">
          <keyframe frame="2" name="first"/>
          <keyframe frame="3" time="pause"/>
          <keyframe frame="1" lua="x()" time="40"/>
          <keyframe jumpto="first" frame="2"/>
          <keyframe switchtotimeline="walk" comment="c"/>
          <keyframe comment="just a note" frame="3"/>
          <keyframe time="-5"/>
          <keyframe frame="0"/>
          <keyframe frame="x"/>
        </timeline>
        <timeline name="idle" frametime="7"><keyframe frame="1"/></timeline>
        <timeline frametime="20"><keyframe frame="1" time="30"/></timeline>
        </seq>)X");
    ASSERT_NE(texture, nullptr);
    // The second "idle" replaces the first; a nameless one is "main".
    const auto idle = texture->GetTimeline("idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->GetDefaultFrameTime(), 7);
    EXPECT_EQ(idle->GetOwner(), texture);
    ASSERT_NE(texture->GetTimeline("main"), nullptr);
    // The key's own 30 ms takes the place of the timeline's 20, and the duration is given in
    // seconds.
    EXPECT_FLOAT_EQ(texture->GetTimeline("main")->GetDuration(), 0.03f);
    EXPECT_EQ(texture->GetTimeline("walk"), nullptr);

    // Read the first "idle" again through its element to see every key frame.
    TiXmlDocument document;
    document.Parse(R"X(<timeline name="idle" frametime="100">
          <keyframe frame="2" name="first"/><keyframe frame="3" time="pause"/>
          <keyframe frame="1" lua="x()" time="40"/><keyframe jumpto="first" frame="2"/>
          <keyframe switchtotimeline="walk" comment="c"/><keyframe comment="just a note" frame="3"/>
          <keyframe time="-5"/><keyframe frame="0"/><keyframe frame="x"/></timeline>)X");
    // The timeline is taken from the return value, so a later one of the same name cannot hide it
    // as happened above.
    const auto timeline = texture->ReadTimeline(*document.RootElement());
    const std::vector<T2dKeyFrame> keys = KeyFrames(timeline);
    ASSERT_EQ(keys.size(), 9u);
    // A frame="2" in the XML is stored as 1. A time of −2 means none was given, so the timeline's
    // 100 ms applies, and −1 is the pause. The jump ignores its frame="2" and stores 0, whereas
    // the comment keeps its frame="3" as 2.
    const struct
    {
        std::int32_t command, frame, time;
        const char* argument;
    } expected[] = {
        {T2dKeyFrame::Frame, 1, -2, ""},
        {T2dKeyFrame::Frame, 2, -1, ""},
        {T2dKeyFrame::Lua, 0, 40, "x()"},
        {T2dKeyFrame::JumpTo, 0, -2, "0;first"},
        {T2dKeyFrame::SwitchToTimeline, 0, -2, "walk"},
        {T2dKeyFrame::Comment, 2, -2, "just a note"},
        {T2dKeyFrame::NoCommand, 0, 0, ""}, // a negative time is logged and taken as 0
        {T2dKeyFrame::Frame, 0, -2, ""},    // frame 0 and a non-number are logged and show frame 1
        {T2dKeyFrame::Frame, 0, -2, ""},
    };
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].command, expected[i].command);
        EXPECT_EQ(keys[i].frame, expected[i].frame);
        EXPECT_EQ(keys[i].time, expected[i].time);
        EXPECT_EQ(std::string(keys[i].argument.c_str()), expected[i].argument);
    }
    EXPECT_EQ(std::string(keys[0].name.c_str()), "first");
    // Bad values are logged and replaced one by one; they do not make the whole timeline fail.
    EXPECT_TRUE(log.Contains("lasts -5 ms, using 0"));
    EXPECT_TRUE(log.Contains("shows frame \"0\", using 1"));
    EXPECT_TRUE(log.Contains("shows frame \"x\", using 1"));
    // 100 + hold + none 0 + 100 + 100; commands and comments add nothing.
    EXPECT_FLOAT_EQ(timeline->GetDuration(), 0.3f);
}

// A document without a timeline still gets a "main", with one key for each frame in order: 10 × 50
// ms is 0.5 s.
TEST_F(AnimationXml, NoTimelineGivesMainAtFiftyMillisecondsAFrame)
{
    std::string frames;
    for (int i = 0; i < 10; ++i)
        frames += "<frame/>";
    const auto texture = Read("<seq><img/><framelist>" + frames + "</framelist></seq>");
    ASSERT_NE(texture, nullptr);
    const auto main = texture->GetTimeline("main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetDefaultFrameTime(), 50);
    EXPECT_FLOAT_EQ(main->GetDuration(), 0.5f);
    const std::vector<T2dKeyFrame> keys = KeyFrames(main);
    ASSERT_EQ(keys.size(), 10u);
    EXPECT_EQ(keys[9].frame, 9);
    EXPECT_EQ(keys[9].command, T2dKeyFrame::Frame);
    // The key holds DefaultTime rather than 50, which leaves its length to the timeline's default
    // frame time.
    EXPECT_EQ(keys[9].time, T2dKeyFrame::DefaultTime);
}

TEST_F(AnimationXml, ScriptIsKeptOnlyUnderTheOldScriptSetting)
{
    const char* xml =
        R"X(<seq><img/><framelist><frame/></framelist><script luascript="a()">b()</script></seq>)X";
    // With the setting off the script is left out, but the document is still read.
    EXPECT_TRUE(Read(xml)->GetData().script.IsEmpty());
    // SetOldScript also resets the flag in TAnimatedTexture, so that the next read goes by the new
    // setting.
    SetOldScript(true);
    // The luascript attribute wins over the element's text; the text b() is used when the
    // attribute is absent, as in the next document.
    EXPECT_EQ(std::string(Read(xml)->GetData().script.c_str()), "a()");
    EXPECT_EQ(std::string(Read("<seq><img/><framelist><frame/></framelist><script>b()</script></seq>")
                              ->GetData()
                              .script.c_str()),
              "b()");
}

} // namespace
} // namespace HV50
