/*
 * Plays a key-framed timeline in milliseconds. Update turns clock time into a step and spends it
 * against m_timeCredit, which holds the current key frame's remaining time as a negative number.
 * When that is used up, RunUntilTimeTaken runs key frames through RunKeyFrameCommand until one
 * answers a nonzero time. Lua key frames report back through the global thisAnim, and a delay or
 * texture frame set there parks play on the same key frame until m_resumeIndex is taken. A switch
 * swaps the timeline and raises m_switched, so that Update enters the new one from its outer loop.
 */
#include "core/anim/T2dAnimationInstance.h"

#include "core/anim/TAnimatedTexture.h"
#include "core/anim/TKeyFramedAnimation.h"
#include "core/base/Log.h"
#include "core/ui/LuaRawGlobals.h"
#include "core/ui/TScript.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"

#include <atomic>
#include <lua.hpp>

namespace HV50
{

namespace
{

// Lua fields that the key-frame code left unset.
constexpr double Absent = -100.0;
// One update never plays more than this much animation time.
constexpr std::int32_t MaxStepMilliseconds = 200;

// Being a hold, it pauses the instance when an index outside the timeline is run.
const T2dKeyFrame& EmptyKeyFrame()
{
    static const T2dKeyFrame empty{T2dKeyFrame::Hold, 0, T2dKeyFrame::NoCommand, TString(), TString()};
    return empty;
}

// A key unique among live instances: a counter, so instances never share a gAnimData entry.
TString NextLuaKey()
{
    static std::atomic<std::uint32_t> counter{0};
    return TString::Printf("0x%08x", static_cast<unsigned>(++counter));
}

// The window script, in whose state key-frame code runs; null when there is none.
TWindowScript* KeyFrameScript()
{
    TWindowManager* windows = TWindowManager::Instance();
    return windows != nullptr ? windows->GetWindowScript() : nullptr;
}

// The leading decimal integer of the text, as atoi reads it.
std::int32_t LeadingInteger(const TString& text)
{
    return text.ToInt();
}

// Pushes gAnimData, creating it when the script layer has not.
void PushAnimDataTable(lua_State* state)
{
    // Leaves exactly one value on the stack either way: the existing table, or the new one, of
    // which a copy goes to SetGlobalRaw.
    GetGlobalRaw(state, "gAnimData");
    if (lua_istable(state, -1))
        return;
    lua_pop(state, 1);
    lua_newtable(state);
    lua_pushvalue(state, -1);
    SetGlobalRaw(state, "gAnimData");
}

// gAnimData, its entries and thisAnim are script tables: every engine access to them below is raw
// (LuaRawGlobals), so no metatable a script gives them runs outside a watched call.

// Reads and clears one field of the table on top of the stack.
TString TakeStringField(lua_State* state, const char* name)
{
    GetFieldRaw(state, -1, name);
    TString value;
    // Lua counts numbers as strings here, so jumpto = 3 is read as the text 3.
    if (lua_isstring(state, -1))
        value = lua_tostring(state, -1);
    lua_pop(state, 1);
    if (value.NotEmpty())
    {
        lua_pushnil(state);
        SetFieldRaw(state, -2, name);
    }
    return value;
}

// Reads and clears a number field, answering Absent when it holds no number. The test compares
// truncated values, so -100.5 also counts as unset and stays in the table.
double TakeNumberField(lua_State* state, const char* name)
{
    GetFieldRaw(state, -1, name);
    const double value = lua_isnumber(state, -1) ? lua_tonumber(state, -1) : Absent;
    lua_pop(state, 1);
    if (static_cast<std::int32_t>(value) != static_cast<std::int32_t>(Absent))
    {
        lua_pushnil(state);
        SetFieldRaw(state, -2, name);
    }
    return value;
}

// Truncates a Lua number into the int32 range.
std::int32_t ToInt32(double value)
{
    // The negated test also catches NaN, which fails every ordered comparison and whose cast would
    // be undefined. So NaN gives INT32_MIN, and 3e9 gives INT32_MAX below.
    if (!(value > -2147483648.0))
        return INT32_MIN;
    if (value >= 2147483647.0)
        return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

} // namespace

std::shared_ptr<T2dAnimationInstance>
T2dAnimationInstance::Create(const std::shared_ptr<TAnimation>& animation,
                             const std::shared_ptr<TClock>& clock)
{
    return std::make_shared<T2dAnimationInstance>(animation, clock);
}

T2dAnimationInstance::T2dAnimationInstance(const std::shared_ptr<TAnimation>& animation,
                                           const std::shared_ptr<TClock>& clock)
    : TAnimationInstance(animation, clock), m_timeline(FindKeyFramedAnimation(animation)),
      m_luaKey(NextLuaKey())
{
    // Time that has already elapsed is not played; left at 0, the mark would make the first update
    // step by it, up to the 200 ms cap.
    m_lastUpdateTime = ElapsedMilliseconds();
}

T2dAnimationInstance::~T2dAnimationInstance()
{
    if (!m_luaTableMade)
        return;
    if (TScript* script = KeyFrameScript())
    {
        lua_State* state = TScript::MainStateOf(script->GetState());
        GetGlobalRaw(state, "gAnimData");
        if (lua_istable(state, -1))
        {
            lua_pushnil(state);
            SetFieldRaw(state, -2, m_luaKey.c_str());
        }
        lua_pop(state, 1);
    }
}

std::shared_ptr<TKeyFramedAnimation>
T2dAnimationInstance::FindKeyFramedAnimation(const std::shared_ptr<TAnimation>& animation)
{
    // A chain of source assets ends at an asset that is no animation; the depth bound guards
    // against sources that lead back to themselves.
    std::shared_ptr<TAnimation> current = animation;
    for (int depth = 0; current != nullptr && depth < 64; ++depth)
    {
        if (current->IsA(T2dAnimation::ClassId()))
            return std::dynamic_pointer_cast<TKeyFramedAnimation>(current);
        current = std::dynamic_pointer_cast<TAnimation>(current->GetSourceAsset());
    }
    return nullptr;
}

std::int32_t T2dAnimationInstance::ElapsedMilliseconds() const
{
    // Going through int64 keeps the float conversion defined beyond the int32 range, which ends
    // after about 24.8 days.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(GetElapsedTime() * 1000.0f));
}

std::int32_t T2dAnimationInstance::ResolveTime(std::int32_t time) const
{
    return m_timeline != nullptr ? m_timeline->ResolveFrameTime(time, m_defaultTimeOverride) : 0;
}

std::int32_t T2dAnimationInstance::KeyFrameTime(const T2dKeyFrame& keyFrame) const
{
    return m_timeline != nullptr ? m_timeline->GetKeyFrameTime(keyFrame, m_defaultTimeOverride) : 0;
}

std::shared_ptr<TAnimatedTexture> T2dAnimationInstance::TakePendingTexture()
{
    return std::move(m_pendingTexture);
}

std::int32_t T2dAnimationInstance::GetKeyFrameCount() const
{
    return m_timeline != nullptr ? m_timeline->GetKeyFrames().Size() : 0;
}

const T2dKeyFrame& T2dAnimationInstance::GetCurrentKeyFrame() const
{
    // Without a timeline the count is 0 and no index passes this test, so m_timeline is not null
    // below.
    if (m_keyFrameIndex < 0 || m_keyFrameIndex >= GetKeyFrameCount())
        return EmptyKeyFrame();
    // The list has no indexed access; timelines are short.
    const TKvVectorList<T2dKeyFrame>& keyFrames = m_timeline->GetKeyFrames();
    auto keyFrame = keyFrames.Begin();
    for (std::int32_t index = 0; index < m_keyFrameIndex; ++index)
        ++keyFrame;
    return *keyFrame;
}

// Only an index equal to the count ends play: with 5 key frames, index 5 becomes 4 and m_playing
// goes false. An index further out is left alone.
bool T2dAnimationInstance::CheckEnd()
{
    const std::int32_t count = GetKeyFrameCount();
    if (m_keyFrameIndex != count)
        return false;
    m_keyFrameIndex = count - 1;
    m_playing = false;
    return true;
}

std::int32_t T2dAnimationInstance::Update()
{
    TAnimationInstance::Update();
    const std::int32_t now = ElapsedMilliseconds();
    // An unstarted timeline goes on even when no time has passed, so the first update enters key
    // frame 0.
    if ((now == m_lastUpdateTime && m_keyFrameIndex != -1) || !m_playing)
        return now;
    m_commandsRun = 0;
    // Computed once: after a switch the new timeline plays on with what is left of it.
    std::int32_t delta = std::min(now - m_lastUpdateTime, MaxStepMilliseconds);
    for (;;)
    {
        if (IsPaused())
            return now;
        // A texture frame of -1 with a valid index can come from Lua code that both switched
        // timeline and set jumpto: play then enters the new timeline at that index, not at 0.
        if (m_keyFrameIndex == -1 || m_textureFrame == -1)
        {
            if (m_keyFrameIndex == -1)
                m_keyFrameIndex = 0;
            m_textureFrame = 0;
            m_timeCredit = -RunUntilTimeTaken();
        }
        if (!m_switched)
        {
            for (;;)
            {
                const T2dKeyFrame& keyFrame = GetCurrentKeyFrame();
                // With 100 ms key frames and a credit of -70, a step of 90 leaves 20: the index
                // moves on, the 20 stays in delta, the next key frame sets the credit to -100, and
                // the second pass stores -80.
                if (!m_playing || m_timeCredit + delta < 0)
                {
                    m_timeCredit += delta;
                    m_lastUpdateTime = now;
                    return now;
                }
                // Frames take time even when it resolves to 0; holds wait to be resumed.
                const bool takesTime =
                    keyFrame.command == T2dKeyFrame::Frame || keyFrame.command == T2dKeyFrame::NoCommand;
                // A Lua key frame that waited is not advanced here; it is run again below and
                // moves to its stored resume index.
                if (takesTime && keyFrame.time != T2dKeyFrame::Hold)
                {
                    ++m_keyFrameIndex;
                    if (CheckEnd())
                        return now;
                }
                delta += m_timeCredit;
                m_timeCredit = -RunUntilTimeTaken();
                if (IsPaused())
                {
                    // The pause swallows what is left of this update, so the key frame that
                    // resuming enters gets its full time.
                    m_switched = false;
                    m_lastUpdateTime = now;
                    m_timeCredit = 0;
                    return now;
                }
                if (m_switched)
                    break;
            }
        }
        m_switched = false;
        if (!m_playing)
            return now;
    }
}

// Update and SetPaused zero m_commandsRun before they call this, so the bound covers one whole
// call of either, timeline switches included.
std::int32_t T2dAnimationInstance::RunUntilTimeTaken()
{
    for (;;)
    {
        if (m_commandsRun >= MaxCommandsPerUpdate)
        {
            if (!m_commandBoundLogged)
            {
                m_commandBoundLogged = true;
                const TString name = m_timeline != nullptr ? m_timeline->GetName() : TString();
                Log(TString::Printf("Animation %s ran %d key frames without taking time; pausing it.",
                                    name.c_str(), static_cast<int>(MaxCommandsPerUpdate)));
            }
            TAnimationInstance::SetPaused(true);
            return 1;
        }
        ++m_commandsRun;
        if (const std::int32_t time = RunKeyFrameCommand(); time != 0)
            return time;
    }
}

std::int32_t T2dAnimationInstance::RunKeyFrameCommand()
{
    const T2dKeyFrame& keyFrame = GetCurrentKeyFrame();
    switch (keyFrame.command)
    {
    case T2dKeyFrame::Frame:
    case T2dKeyFrame::NoCommand:
    {
        if (keyFrame.command == T2dKeyFrame::Frame)
            m_textureFrame = keyFrame.frame;
        if (keyFrame.time == T2dKeyFrame::Hold)
        {
            TAnimationInstance::SetPaused(true);
            return 1;
        }
        const std::int32_t time = KeyFrameTime(keyFrame);
        // 0 would mean that the next key frame runs at once, so a key frame that resolves to no
        // time still takes 1 ms.
        return time != 0 ? time : 1;
    }
    case T2dKeyFrame::JumpTo:
    {
        // The argument 3;walk gives 3, the text after the digits being ignored. The target runs at
        // once because 0 is answered; an index out of range leads to key frame 0 instead.
        m_keyFrameIndex = LeadingInteger(keyFrame.argument);
        if (m_keyFrameIndex >= 0 && m_keyFrameIndex < GetKeyFrameCount())
            return 0;
        Log(TString::Printf("Animation failure: Timeline %s has a jumpto command that references an illegal "
                            "keyframe %d",
                            m_timeline->GetName().c_str(), static_cast<int>(m_keyFrameIndex)));
        m_keyFrameIndex = 0;
        return CheckEnd() ? 1 : 0;
    }
    case T2dKeyFrame::SwitchToTimeline:
    {
        const TString target = keyFrame.argument; // the switch replaces the timeline it lives in
        // The 1 only stops RunUntilTimeTaken; the new timeline's first run replaces it as the
        // credit.
        if (SwitchToTimeline(target))
            return 1;
        Log(TString::Printf("Animation switch-to command has invalid target animation %s", target.c_str()));
        ++m_keyFrameIndex;
        return CheckEnd() ? 1 : 0;
    }
    case T2dKeyFrame::Lua:
        return RunLuaKeyFrame(keyFrame);
    default: // comments
        ++m_keyFrameIndex;
        return CheckEnd() ? 1 : 0;
    }
}

std::int32_t T2dAnimationInstance::RunLuaKeyFrame(const T2dKeyFrame& keyFrame)
{
    // This is the second visit, after a delay or texture frame: the code has already run, so play
    // goes to the stored index and runs that key frame in the same call.
    if (m_resumePending)
    {
        m_resumePending = false;
        m_keyFrameIndex = m_resumeIndex;
        return RunKeyFrameCommand();
    }
    std::int32_t next = m_keyFrameIndex + 1;
    std::int32_t result = 0;
    TWindowScript* script = KeyFrameScript();
    if (script == nullptr)
    {
        m_keyFrameIndex = next;
        return CheckEnd() ? 1 : result;
    }
    EnsureLuaTable();

    TString animationText;
    const std::shared_ptr<TAnimatedTexture> owner = m_timeline->GetOwner();
    const TString animationName =
        GetAnimation() != nullptr ? GetAnimation()->GetName() : m_timeline->GetName();
    if (owner != nullptr)
        animationText = owner->GetName() + "<" + animationName + ">";
    else
        animationText = animationName;

    // thisAnim and its current entry are set as values, so no name is ever read as Lua source;
    // only the key frame's own code runs.
    lua_State* state = TScript::MainStateOf(script->GetState());
    const TString code = keyFrame.argument; // the code may switch away from this timeline
    PushAnimDataTable(state);
    GetFieldRaw(state, -1, m_luaKey.c_str());
    lua_remove(state, -2);
    if (lua_istable(state, -1))
    {
        lua_createtable(state, 0, 2);
        lua_pushstring(state, animationText.c_str());
        SetFieldRaw(state, -2, "a");
        lua_pushinteger(state, m_keyFrameIndex);
        SetFieldRaw(state, -2, "kf");
        SetFieldRaw(state, -2, "current");
    }
    SetGlobalRaw(state, "thisAnim");
    {
        // What the code leaves in thisAnim is read below, so the code runs to its end now.
        const TWindowScript::TNoWaitScope noWait(*script);
        script->DoLuaString(code);
    }

    GetGlobalRaw(state, "thisAnim");
    if (!lua_istable(state, -1))
    {
        lua_pop(state, 1);
        lua_newtable(state); // every field absent
    }
    // Taking clears the fields, as the same table is handed to this instance's later key frames
    // and a leftover jumpto would act again.
    const TString jumpTo = TakeStringField(state, "jumpto");
    const TString switchTarget = TakeStringField(state, "switchtotimeline");
    const double delay = TakeNumberField(state, "delay");
    const double textureFrame = TakeNumberField(state, "textureframe");
    const double defaultTime = TakeNumberField(state, "defaulttime");
    lua_pop(state, 1);

    // The override outlives this key frame: it applies to later default times too, also after a
    // switch of timeline.
    if (ToInt32(defaultTime) != ToInt32(Absent))
        m_defaultTimeOverride = ToInt32(defaultTime);
    // The switch comes before jumpto is resolved, so a name or index there refers to the new
    // timeline. If it fails, the jump or the next key frame still applies.
    if (switchTarget.NotEmpty())
    {
        if (SwitchToTimeline(switchTarget))
        {
            result = 1;
            next = -1;
        }
        else
            Log(TString::Printf(
                "Animation Lua command failed: switchtotimeline target timeline [%s] not found.",
                switchTarget.c_str()));
    }
    if (jumpTo.NotEmpty())
    {
        next = LeadingInteger(jumpTo);
        // Text without leading digits also converts to 0, so the first character decides: 0 is an
        // index, walk is looked up by name, and 12;run goes to 12.
        if (next == 0 && jumpTo.c_str()[0] != '0')
            next = m_timeline != nullptr ? m_timeline->FindKeyFrame(jumpTo) : -1;
    }
    // The index stays here while the delay runs. At key frame 4 with jumpto 7, m_resumeIndex
    // becomes 7; when the delay is spent, key frame 4 is run again and moves to 7.
    const bool hasDelay = ToInt32(delay) != ToInt32(Absent);
    if (hasDelay)
    {
        m_resumeIndex = next;
        next = m_keyFrameIndex;
        m_resumePending = true;
        if (ToInt32(delay) == T2dKeyFrame::Hold)
        {
            TAnimationInstance::SetPaused(true);
            result = 1;
        }
        else
            result = ResolveTime(ToInt32(delay));
    }
    if (ToInt32(textureFrame) != ToInt32(Absent))
    {
        // A delay has already stored the resume index; storing again would make this key frame its
        // own target and run its code once more.
        if (!m_resumePending)
        {
            m_resumeIndex = next;
            next = m_keyFrameIndex;
            m_resumePending = true;
        }
        m_textureFrame = ToInt32(textureFrame);
        if (!hasDelay)
            result = ResolveTime(T2dKeyFrame::DefaultTime);
    }
    m_keyFrameIndex = next;
    return CheckEnd() ? 1 : result;
}

void T2dAnimationInstance::EnsureLuaTable()
{
    // The flag is set only once the entry exists, so a call without a script can be repeated
    // later, and the destructor touches Lua only when there is an entry to remove.
    if (m_luaTableMade)
        return;
    TScript* script = KeyFrameScript();
    if (script == nullptr)
        return;
    lua_State* state = TScript::MainStateOf(script->GetState());
    PushAnimDataTable(state);
    lua_createtable(state, 0, 2);
    lua_pushinteger(state, m_defaultTimeOverride);
    SetFieldRaw(state, -2, "defaultframetime");
    lua_newtable(state);
    SetFieldRaw(state, -2, "stack");
    SetFieldRaw(state, -2, m_luaKey.c_str());
    lua_pop(state, 1);
    m_luaTableMade = true;
}

bool T2dAnimationInstance::SwitchToTimeline(const TString& target)
{
    std::shared_ptr<TKeyFramedAnimation> found;
    const int open = target.FindChar('<');
    if (open < 0)
    {
        const std::shared_ptr<TAnimatedTexture> owner =
            m_timeline != nullptr ? m_timeline->GetOwner() : nullptr;
        if (owner == nullptr || (found = owner->GetTimeline(target)) == nullptr)
            return false;
    }
    else
    {
        const int close = target.FindChar('>', 0, open + 1);
        const TString textureName = target.Substr(0, open);
        const TString timelineName = target.Substr(open + 1, close < 0 ? -1 : close - open - 1);
        const std::shared_ptr<TAnimatedTexture> texture =
            TAnimatedTexture::GetAnimatedTexture(textureName, true);
        if (texture == nullptr || (found = texture->GetTimeline(timelineName)) == nullptr)
            return false;
        m_pendingTexture = texture;
    }
    SetAnimation(found);
    m_keyFrameIndex = -1;
    m_textureFrame = -1;
    m_switched = true;
    return true;
}

void T2dAnimationInstance::SetAnimation(const std::shared_ptr<TAnimation>& animation)
{
    m_timeline = FindKeyFramedAnimation(animation);
    TAnimationInstance::SetAnimation(animation);
}

void T2dAnimationInstance::SetClock(const std::shared_ptr<TClock>& clock)
{
    // Read from the old clock before it is replaced; SetTime then rewinds and hands the value to
    // the base.
    const float elapsed = GetElapsedTime();
    TAnimationInstance::SetClock(clock);
    SetTime(elapsed);
}

void T2dAnimationInstance::SetTime(float seconds)
{
    TAnimationInstance::SetTime(seconds);
    m_playing = true;
    // Not started: the next update enters key frame 0 again, its commands included.
    m_keyFrameIndex = -1;
    m_timeCredit = 0;
    m_resumePending = false;
    // Taken after the base has the new time, so the next update does not count the jump itself as
    // a step.
    m_lastUpdateTime = ElapsedMilliseconds();
    if (seconds != 0.0f)
        Log("Halvern doesn't support arbitrary time offsets within a keyframed animation; rewinding.");
}

void T2dAnimationInstance::SetPaused(bool pause)
{
    const bool wasPaused = IsPaused();
    TAnimationInstance::SetPaused(pause);
    // An instance paused before its first update also passes: index -1 reads as the empty hold, so
    // resuming enters key frame 0.
    if (!wasPaused || pause || GetCurrentKeyFrame().time != T2dKeyFrame::Hold)
        return;
    ++m_keyFrameIndex;
    if (m_keyFrameIndex >= GetKeyFrameCount())
    {
        m_keyFrameIndex = GetKeyFrameCount() - 1;
        m_playing = false;
        return;
    }
    // This runs outside Update, so it needs its own command budget. After a hold reached in
    // Update's inner loop the credit is 0, and a next key frame of 200 ms makes it -200.
    m_commandsRun = 0;
    m_timeCredit -= RunUntilTimeTaken();
}

} // namespace HV50
