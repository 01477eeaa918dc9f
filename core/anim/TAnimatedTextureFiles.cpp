// Reading the animation files of an animated texture: the XML format and the binary ".anm"
// format, finding the file for a name, and loading the whole image.

#include "core/anim/TAnimatedTexture.h"
#include "core/anim/TAnmCursor.h"
#include "core/anim/TKeyFramedAnimation.h"
#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/TFile.h"
#include "core/files/VirtualPaths.h"
#include "core/files/XmlFile.h"
#include "core/render/TSurfaceTexture.h"
#include "core/render/TextureGetters.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <tinyxml.h>

namespace HV50
{

namespace
{

// -1 until read.
std::atomic<int> g_readsOldScript{-1};

// The least bytes a frame and an anchor take in an ".anm" file, to bound their counts.
constexpr std::size_t AnmFrameBytes = 4 * (6 + 6 + 1 + 1);
constexpr std::size_t AnmAnchorBytes = 4 * 3;

// C decimal parsing: leading digits, 0 for text that is not a number, held to the int range.
std::int32_t ParseInt(const char* text)
{
    if (text == nullptr)
        return 0;
    // A long can be wider than 32 bits, so the value is clamped before it is narrowed:
    // "3000000000" gives 2147483647, and "12px" gives 12.
    const long value = std::strtol(text, nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

std::int32_t IntAttribute(const TiXmlElement& element, const char* name)
{
    return ParseInt(element.Attribute(name));
}

TString TextAttribute(const TiXmlElement& element, const char* name)
{
    // A missing attribute comes back as null and is turned into an empty text, so callers need no
    // null check.
    const char* text = element.Attribute(name);
    return TString(text != nullptr ? text : "");
}

bool HasText(const char* text)
{
    return text != nullptr && text[0] != '\0';
}

// Up to six floats, each read at the start or after a following space.
void ParseTransform(const char* text, float transform[6])
{
    // When the text runs out early, the remaining values stay as the caller set them: "2 0"
    // changes only the first two.
    for (int i = 0; i < 6 && text != nullptr; ++i)
    {
        transform[i] = std::strtof(text, nullptr);
        text = std::strchr(text, ' ');
        if (text != nullptr)
            ++text;
    }
}

bool ContainsNoCase(const TString& text, const char* part)
{
    return text.Find(part, TStringFlags::CaseInsensitive) >= 0;
}

// The name up to and with its last "/" or "\"; empty without one.
TString FolderOf(const TString& path)
{
    // Taking the later of the two separators handles mixed paths. For "anim/hero" the slash is at
    // 4, and the result is "anim/".
    const int slash =
        std::max(path.Find("/", TStringFlags::Backward), path.Find("\\", TStringFlags::Backward));
    return slash < 0 ? TString() : path.Substr(0, slash + 1);
}

// `node` itself; when it is missing, logs that the animation lacks `what` ("a sequence" ...) node.
const TiXmlElement* RequiredNode(const TiXmlElement* node, const char* what, const char* asset)
{
    if (node == nullptr)
        Log(TString::Printf("Animation %s does not contain %s node", asset, what));
    // Returning the node lets a caller fetch it, log its absence and test it in one step.
    return node;
}

} // namespace

bool TAnimatedTexture::ReadsOldScript()
{
    // The flag is atomic because lookups on the main thread and loads on the loader thread both
    // read it. Two threads that find -1 together each read the setting and store their result.
    int flag = g_readsOldScript.load();
    if (flag < 0)
    {
        flag = GetSettingBool("animreadoldscript") ? 1 : 0;
        g_readsOldScript.store(flag);
    }
    return flag == 1;
}

void TAnimatedTexture::ResetOldScriptFlag()
{
    g_readsOldScript.store(-1);
}

bool TAnimatedTexture::LoadAnimationFile(const TString& imageOverride, const TString& maskOverride)
{
    // Read once, so that the choice of the path and the choice of the reader below follow the same
    // value.
    const bool oldScript = ReadsOldScript();
    const TString base = StripAssetOptions(m_data->assetName);
    const int question = m_data->assetName.FindChar('?');
    const TString options = question < 0 ? TString() : m_data->assetName.Substr(question);
    TString path = base;
    // The name is tried as it stands first, which serves names that already carry their extension.
    // After that ".xml" is preferred to ".anm".
    if (!FileExists(path))
    {
        path = base + ".xml";
        if (!FileExists(path) && oldScript)
            path = base + ".anm";
        if (!FileExists(path))
            return false;
    }
    bool read = false;
    // The path decides the format. An existing file with neither extension, or an ".anm" file
    // without the setting, is not read and the load fails.
    if (ContainsNoCase(path, ".xml"))
        read = ReadSequenceXml(path);
    else if (oldScript && ContainsNoCase(path, ".anm"))
        read = ReadAnmFile(path);
    if (!read)
        return false;
    m_data->directory = FolderOf(base);
    // The overrides are applied after the reader has run, because the reader writes the image and
    // mask names from the file and would replace them.
    if (imageOverride.NotEmpty())
        m_data->imageName = imageOverride;
    if (maskOverride.NotEmpty())
        m_data->maskName = maskOverride;
    // The whole image loads with the animation's options.
    m_data->imageName += options;
    return true;
}

bool TAnimatedTexture::ReadSequenceXml(const TString& path)
{
    TAnimatedTextureData& data = *m_data;
    const char* asset = data.assetName.c_str();
    TiXmlDocument document;
    LoadXmlFile(document, path);
    // Emptied first, so a repeated load keeps no timeline that the file no longer has.
    data.timelines.clear();
    const TiXmlElement* root = RequiredNode(document.RootElement(), "a sequence", asset);
    if (root == nullptr)
        return false;
    data.sequenceName = TextAttribute(*root, "name");
    data.source = TextAttribute(*root, "source");

    const TiXmlElement* image = RequiredNode(root->FirstChildElement("img"), "an img", asset);
    if (image == nullptr)
        return false;
    // "regx" decides for both values: a "regy" on its own is ignored, and a "regx" on its own sets
    // y to 0.
    if (image->Attribute("regx") != nullptr)
    {
        data.imageRegistrationX = IntAttribute(*image, "regx");
        data.imageRegistrationY = IntAttribute(*image, "regy");
    }
    data.imageWidth = IntAttribute(*image, "w");
    data.imageHeight = IntAttribute(*image, "h");
    data.imageName = TextAttribute(*image, "name");
    data.maskName = TextAttribute(*image, "mask");

    const TiXmlElement* frameList = RequiredNode(root->FirstChildElement("framelist"), "a framelist", asset);
    if (frameList == nullptr)
        return false;
    // Counting in a pass of its own lets the frame list get its final size at once, before any
    // frame is filled.
    std::int32_t count = 0;
    for (const TiXmlElement* e = frameList->FirstChildElement("frame"); e != nullptr;
         e = e->NextSiblingElement("frame"))
        ++count;
    if (count == 0)
    {
        Log(TString::Printf("Animation %s does not contain any frames!", asset));
        return false;
    }

    data.ResetFrames(count);
    TAnimFrame previous; // the first frame inherits (0, 0) and no transform
    std::size_t index = 0;
    for (const TiXmlElement* e = frameList->FirstChildElement("frame"); e != nullptr;
         e = e->NextSiblingElement("frame"), ++index)
    {
        TAnimFrame& frame = data.frames[index];
        frame.x = IntAttribute(*e, "x");
        frame.y = IntAttribute(*e, "y");
        frame.width = IntAttribute(*e, "w");
        frame.height = IntAttribute(*e, "h");
        frame.name = TextAttribute(*e, "name");
        const char* alpha = e->Attribute("alpha");
        // Alpha is not inherited: a frame without it is opaque, whatever the frame before it had.
        frame.alpha = HasText(alpha) ? std::strtof(alpha, nullptr) : 1.0f;
        // The registration point carries over from the frame before. After a frame with (10, 20),
        // one without "regx" also gets (10, 20), while one with only regx="5" gets (5, 0).
        frame.registrationX = previous.registrationX;
        frame.registrationY = previous.registrationY;
        if (e->Attribute("regx") != nullptr)
        {
            frame.registrationX = IntAttribute(*e, "regx");
            frame.registrationY = IntAttribute(*e, "regy");
        }
        // The inherited transform is copied first, so a short "xform" replaces only its leading
        // values.
        std::copy(std::begin(previous.transform), std::end(previous.transform), std::begin(frame.transform));
        if (const char* xform = e->Attribute("xform"))
            ParseTransform(xform, frame.transform);
        for (const TiXmlElement* a = e->FirstChildElement("anchor"); a != nullptr;
             a = a->NextSiblingElement("anchor"))
            frame.anchors.push_back(
                {TextAttribute(*a, "name"), IntAttribute(*a, "x"), IntAttribute(*a, "y")});
        // A single frame outside the declared image fails the whole file, as a skipped frame would
        // shift the numbers that key frames refer to.
        if (!data.FrameFitsImage(frame, index))
            return false;
        data.MeasureFrame(frame);
        // The frame is kept after its own attributes are applied, so an inherited value passes on
        // through a run of frames that do not set it.
        previous = frame;
    }

    const TiXmlElement* timeline = root->FirstChildElement("timeline");
    // The default is made only when the file has no timeline at all; the loop below then has
    // nothing to visit.
    if (timeline == nullptr)
        CreateDefaultTimeline();
    for (; timeline != nullptr; timeline = timeline->NextSiblingElement("timeline"))
        StoreTimeline(ReadTimeline(*timeline));

    if (ReadsOldScript())
    {
        if (const TiXmlElement* script = root->FirstChildElement("script"))
        {
            const char* code = script->Attribute("luascript");
            // The attribute takes precedence over the element's text, and null text becomes an
            // empty script.
            data.script = HasText(code) ? TString(code) : TString(script->GetText() ? script->GetText() : "");
        }
    }
    return true;
}

std::shared_ptr<TKeyFramedAnimation> TAnimatedTexture::ReadTimeline(const TiXmlElement& element)
{
    TString name = TextAttribute(element, "name");
    // Unnamed timelines share the name "main", so of several the last one read stays in the map.
    if (name.IsEmpty())
        name = "main";
    std::int32_t frameTime = IntAttribute(element, "frametime");
    if (frameTime < 0)
    {
        Log(TString::Printf("Animation %s: timeline %s has a negative frame time, using 0",
                            m_data->assetName.c_str(), name.c_str()));
        frameTime = 0;
    }
    auto timeline = std::make_shared<TKeyFramedAnimation>(name, frameTime);
    std::int32_t index = 0;
    for (const TiXmlElement* e = element.FirstChildElement("keyframe"); e != nullptr;
         e = e->NextSiblingElement("keyframe"), ++index)
    {
        T2dKeyFrame keyFrame;
        keyFrame.name = TextAttribute(*e, "name");
        const char* frame = e->Attribute("frame");
        if (HasText(frame))
        {
            keyFrame.command = T2dKeyFrame::Frame;
            const std::int32_t number = ParseInt(frame);
            if (number < 1)
                // A frame before the first would be re-entered at every update of a player.
                Log(TString::Printf("Animation %s: key frame %d of timeline %s shows frame \"%s\", using 1",
                                    m_data->assetName.c_str(), index, name.c_str(), frame));
            // The file counts frames from 1 and the frame list from 0: "3" becomes 2, and "0" or
            // less becomes 0 after the message above.
            keyFrame.frame = std::max(number, 1) - 1;
        }
        // The order of the table is the order of precedence, since the loop stops at the first
        // attribute that has text. A jump or switch drops the frame number, while "lua" and
        // "comment" keep it: frame="4" with a "lua" text gives the command Lua with frame 3.
        const struct
        {
            const char* attribute;
            T2dKeyFrame::Command command;
            bool keepsFrame;
        } commands[] = {
            {"jumpto", T2dKeyFrame::JumpTo, false},
            {"switchtotimeline", T2dKeyFrame::SwitchToTimeline, false},
            {"lua", T2dKeyFrame::Lua, true},
            {"comment", T2dKeyFrame::Comment, true},
        };
        for (const auto& c : commands)
        {
            const char* argument = e->Attribute(c.attribute);
            if (!HasText(argument))
                continue;
            keyFrame.command = c.command;
            keyFrame.argument = argument;
            if (!c.keepsFrame)
                keyFrame.frame = 0;
            break;
        }
        const char* time = e->Attribute("time");
        // A missing or empty time selects the timeline's default and "pause" selects the hold
        // value. Both are special values, so a negative number from the file must not be stored
        // and is raised to 0 below.
        if (!HasText(time))
            keyFrame.time = T2dKeyFrame::DefaultTime;
        else if (std::strcmp(time, "pause") == 0)
            keyFrame.time = T2dKeyFrame::Hold;
        else
        {
            keyFrame.time = ParseInt(time);
            if (keyFrame.time < 0)
            {
                Log(TString::Printf("Animation %s: key frame %d of timeline %s lasts %s ms, using 0",
                                    m_data->assetName.c_str(), index, name.c_str(), time));
                keyFrame.time = 0;
            }
        }
        timeline->GetKeyFrames().PushBack(keyFrame);
    }
    // Resolved after the last key frame has been added, so the targets are looked up in the
    // complete list.
    timeline->ResolveJumpTargets();
    return timeline;
}

void TAnimatedTexture::CreateDefaultTimeline()
{
    // Named "main", like an unnamed timeline in a file. Three frames give three key frames that
    // show 0, 1 and 2 in turn, each for the default time.
    auto timeline = std::make_shared<TKeyFramedAnimation>("main", 50);
    for (std::size_t i = 0; i < m_data->frames.size(); ++i)
    {
        T2dKeyFrame keyFrame;
        keyFrame.time = T2dKeyFrame::DefaultTime;
        keyFrame.frame = static_cast<std::int32_t>(i);
        keyFrame.command = T2dKeyFrame::Frame;
        timeline->GetKeyFrames().PushBack(keyFrame);
    }
    timeline->ResolveJumpTargets();
    StoreTimeline(timeline);
}

void TAnimatedTexture::StoreTimeline(const std::shared_ptr<TKeyFramedAnimation>& timeline)
{
    // SharedFromThis needs the texture to be owned by a shared pointer already, which holds
    // because Create makes one before any load starts.
    timeline->SetOwner(std::static_pointer_cast<TAnimatedTexture>(SharedFromThis()));
    // A timeline of the same name is replaced, so the last one stored wins.
    m_data->timelines[timeline->GetName()] = timeline;
}

bool TAnimatedTexture::ReadAnmFile(const TString& path)
{
    TFile* file = OpenFile(path, TFileMode::Read);
    if (file == nullptr)
        return false;
    // A negative length is treated as an empty file, before the cast to an unsigned size.
    const std::int32_t length = std::max(file->GetLength(), 0);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
    // Cut to the number of bytes really read, so the cursor's bounds cover no unread tail after a
    // short read.
    bytes.resize(file->Read(bytes.data(), bytes.size()));
    // Closed before the parsing starts, so none of the early returns below has to do it.
    FileClose(file);

    TAnimatedTextureData& data = *m_data;
    const char* asset = data.assetName.c_str();
    // Returning false lets each failing check log and leave the reader in one statement.
    const auto overrun = [asset](const char* what)
    {
        Log(TString::Printf("Animation %s: %s runs past the end of the file", asset, what));
        return false;
    };
    TAnmCursor in(std::move(bytes));
    data.timelines.clear();
    // The sections are expected in a fixed order: ANIM, IMGN, FRMS and, optionally, SCRP. A
    // different tag at one of the first three places ends the read.
    if (!in.ReadTag("ANIM"))
        return false;
    // This value is not used, but it must be read to bring the cursor to the version that follows.
    in.ReadInt();
    const std::int32_t version = in.ReadInt();
    if (!in.ReadString(data.sequenceName) || !in.ReadString(data.source))
        return overrun("a text");
    if (!in.ReadTag("IMGN"))
        return false;
    data.imageRegistrationX = in.ReadInt();
    data.imageRegistrationY = in.ReadInt();
    data.imageWidth = in.ReadInt();
    data.imageHeight = in.ReadInt();
    if (version == 1)
    {
        // Version 1 has four floats here. They are dropped, but skipping the reads would misplace
        // everything after them.
        for (int i = 0; i < 4; ++i)
            in.ReadFloat();
    }
    if (!in.ReadString(data.imageName) || !in.ReadString(data.maskName))
        return overrun("a text");
    if (!in.ReadTag("FRMS"))
        return false;
    const std::int32_t count = in.ReadInt();
    // The fixed part is 4 * 14 = 56 bytes, and versions above 1 add 4 for the alpha.
    const std::size_t frameBytes = AnmFrameBytes + (version > 1 ? 4 : 0);
    // Checked before memory is set aside for the frames: with 600 bytes left at 60 each, at most
    // 10 frames pass. Dividing the rest, rather than multiplying the count, cannot overflow. A
    // negative count passes and becomes 0 in ResetFrames.
    if (count > 0 && static_cast<std::size_t>(count) > in.Left() / frameBytes)
        return overrun("the frame list");
    data.ResetFrames(count);
    for (TAnimFrame& frame : data.frames)
    {
        // The reads must follow the order of the fields in the file, with the registration point
        // before the rectangle. Unlike the XML format, each frame carries all its values and
        // inherits none.
        frame.registrationX = in.ReadInt();
        frame.registrationY = in.ReadInt();
        frame.x = in.ReadInt();
        frame.y = in.ReadInt();
        frame.width = in.ReadInt();
        frame.height = in.ReadInt();
        frame.alpha = version > 1 ? in.ReadFloat() : 1.0f;
        for (float& value : frame.transform)
            value = in.ReadFloat();
        if (!in.ReadString(frame.name))
            return overrun("a text");
        const std::int32_t anchors = in.ReadInt();
        // The same bound as for the frames, at 12 bytes an anchor, keeps a wrong count from
        // growing the list far beyond the data. A negative count adds no anchors.
        if (anchors > 0 && static_cast<std::size_t>(anchors) > in.Left() / AnmAnchorBytes)
            return overrun("an anchor list");
        for (std::int32_t i = 0; i < anchors; ++i)
        {
            TAnimFrameAnchor anchor;
            anchor.x = in.ReadInt();
            anchor.y = in.ReadInt();
            if (!in.ReadString(anchor.name))
                return overrun("a text");
            frame.anchors.push_back(anchor);
        }
        // The loop has no counter, so the index for the log message comes from the frame's
        // position in the vector.
        if (!data.FrameFitsImage(frame, static_cast<std::size_t>(&frame - data.frames.data())))
            return false;
        data.MeasureFrame(frame);
    }
    // The remaining length is tested first because the section is optional: a file may end right
    // after its frames, and it then gets the default timeline.
    if (in.Left() >= 4 && in.ReadTag("SCRP"))
    {
        if (!in.ReadString(data.script))
            return overrun("the script");
    }
    else
        CreateDefaultTimeline();
    return true;
}

bool TAnimatedTexture::LoadImage()
{
    // Frame 0 stands for all frames in the check below. When it is found, the whole image stays
    // unset, and FramesFitWholeImage then accepts the frames untested.
    TAnimatedTextureData& data = *m_data;
    // An atlas already provides the frames.
    if (FindTexture(FrameName(data.assetName, 0)) != nullptr)
        return true;
    TString image = data.imageName;
    TString extra;
    const int question = image.FindChar('?');
    if (question >= 0)
    {
        // The image's options move behind the loader's own: "hero.png?norotate" is split into
        // "hero.png" and ",norotate" and requested as "hero.png?noqueue,norotate".
        extra = TString(",") + image.Substr(question + 1);
        image = image.Substr(0, question);
    }
    std::shared_ptr<TTexture> whole;
    if (data.maskName.NotEmpty())
    {
        // The animation's folder is tried first. Only when nothing is found there are the names
        // used without it, as they stand in the file or the option.
        whole = TSurfaceTexture::FindOrLoadMasked(data.directory + image + "?alpha,noqueue" + extra,
                                                  data.directory + data.maskName, false);
        if (whole == nullptr)
            whole = TSurfaceTexture::FindOrLoadMasked(image + "?alpha,noqueue" + extra, data.maskName, false);
    }
    else
    {
        whole = TSurfaceTexture::FindOrLoad(data.directory + image + "?noqueue" + extra, false);
        if (whole == nullptr)
            whole = TSurfaceTexture::FindOrLoad(image + "?noqueue" + extra, false);
    }
    if (whole == nullptr)
        return false;
    // An image that was loaded before is used as it is. Otherwise it is loaded right here, since
    // the frame check after this method needs its real size.
    if (whole->GetLoadState() != Loaded)
    {
        if (!whole->Load())
        {
            // Load is called directly, so its outcome has to be recorded here for other users of
            // the image.
            whole->SetLoadState(LoadFailed);
            return false;
        }
        whole->SetLoadState(Loaded);
    }
    // Stored only after a successful load, so a failure never leaves an unloaded image in the
    // data.
    data.wholeImage = whole;
    data.hasAlpha = whole->HasAlpha();
    return true;
}

} // namespace HV50
