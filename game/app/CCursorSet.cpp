/*
 * Draws the game's own mouse cursor and direction arrow at the pointer and hides or shows the
 * system cursor to match. The owner writes mode, direction and the click fields; Update turns the
 * clicks into a change of mode, and Draw then places the sprites and draws them. Mode and
 * direction serve directly as indices into two sprite lists filled once in the constructor, so the
 * name tables must keep the order of those values.
 */
#include "game/app/CCursorSet.h"

#include "core/base/Log.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIAnimTask.h"
#include "game/framework/qlIAnimatedSprite.h"
#include "game/framework/qlIAnimatedTexture.h"
#include "game/framework/qlIDrawSpec.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIRenderer.h"
#include "game/framework/qlITexture.h"
#include "game/framework/qlIWindow.h"

namespace HV50
{
namespace
{

// Indexed by EMode. Draw skips the sprite of the last entry, but the entry keeps kArrowOnly (6)
// inside the list, so the range check in Draw lets that mode through to the arrow.
const char* const kModeCursors[] = {
    "cursor/crazy.xml", "cursor/default.xml", "cursor/investigate.xml", "cursor/collect.xml",
    "cursor/info.xml",  "cursor/hold.xml",    "cursor/north.xml",
};
// Clockwise from north, indexed by direction 0 to 7; kNoDirection (8) is the first value past the
// end.
const char* const kDirectionCursors[] = {
    "cursor/north.xml", "cursor/northEast.xml", "cursor/east.xml", "cursor/southEast.xml",
    "cursor/south.xml", "cursor/southWest.xml", "cursor/west.xml", "cursor/northWest.xml",
};
constexpr char kCollectCursor[] = "cursor/collect.xml";
constexpr int kCrazyAbove = 6;
constexpr std::uint32_t kDecayMs = 650;

void AddKeys(TFloatKeyframes& table, std::initializer_list<TFloatKeyframes::Key> keys)
{
    for (const TFloatKeyframes::Key& key : keys)
        table.AddKey(key.time, key.value);
}

// The width and height of the sprite's current frame; 0 when it shows nothing.
void FrameSize(qlIAnimatedSprite* sprite, std::uint32_t& width, std::uint32_t& height)
{
    std::shared_ptr<qlITexture> texture = sprite ? sprite->GetTexture() : nullptr;
    width = texture ? static_cast<std::uint32_t>(texture->GetWidth()) : 0;
    height = texture ? static_cast<std::uint32_t>(texture->GetHeight()) : 0;
}

void SetPosition(qlIAnimatedSprite* sprite, float x, float y)
{
    if (!sprite)
        return;
    qlV3d position(x, y, 1.0f);
    sprite->SetPosition(&position);
}

} // namespace

CCursorSet::CCursorSet(qlIWindow& owner) : m_owner(owner)
{
    // Each table ends on the value it starts with, so a repeated cycle joins without a jump. The
    // sideways shake runs through its keys in 200 ms, the vertical one in 800.
    AddKeys(m_shakeX, {{0, 0.0f}, {50, 10.0f}, {100, 0.0f}, {150, -10.0f}, {200, 0.0f}});
    AddKeys(m_shakeY, {{0, 0.0f}, {200, 20.0f}, {400, 0.0f}, {600, -20.0f}, {800, 0.0f}});
    for (const char* name : kModeCursors)
        m_modeCursors.push_back(LoadCursor(name));
    for (const char* name : kDirectionCursors)
        m_directionCursors.push_back(LoadCursor(name));
    AddKeys(m_scale, {{0, 1.0f}, {400, 0.9f}, {800, 1.0f}});
}

CCursorSet::~CCursorSet()
{
    GetPlatform()->ShowSystemCursor(true);
}

std::shared_ptr<qlIAnimatedSprite> CCursorSet::LoadCursor(const char* name)
{
    qlIEngineFactory* factory = GetEngineFactory();
    std::shared_ptr<qlIAnimatedTexture> texture = factory->LoadAnimatedTexture(name);
    std::shared_ptr<qlIAnimatedSprite> sprite = factory->CreateAnimatedSprite(0);
    // The null returned here is still pushed into its list, which keeps the later cursors at their
    // right index.
    if (!texture || !sprite)
    {
        Log(TString::Printf("CCursorSet: the cursor %s did not load; it is not drawn", name));
        return nullptr;
    }
    sprite->SetTexture(texture);
    std::shared_ptr<qlIAnimTask> task = m_owner.GetAnimTask();
    sprite->SetClock(task ? task->GetClock() : nullptr);
    if (TString(name) == kCollectCursor)
        sprite->PlayAnimation();
    return sprite;
}

void CCursorSet::Update()
{
    qlIPlatform* platform = GetPlatform();
    if (modeChanged)
    {
        modeChanged = false;
        if (mode != kDefault)
            platform->ShowSystemCursor(false);
    }
    const std::uint32_t now = platform->GetTime();
    // The unsigned difference stays right when the platform clock wraps. A count of 7 or less
    // falls straight to 0 rather than by one: 9 goes to 8, then 7, then 0, each step after more
    // than 650 ms without a newer clickTime.
    if (clickCount != 0 && clickTime != 0 && now - clickTime > kDecayMs)
    {
        const int before = clickCount--;
        if (before >= 1 && before <= 7)
        {
            clickCount = 0;
            clickTime = 0;
        }
        else
        {
            clickTime = now;
        }
    }
    if (mode != kCrazy && clickCount > kCrazyAbove)
    {
        mode = kCrazy;
        platform->ShowSystemCursor(false);
    }
    else if (mode == kCrazy && clickCount <= kCrazyAbove)
    {
        // Leaving the crazy cursor leads to the default mode, not to the mode that was set before
        // it.
        mode = kDefault;
        platform->ShowSystemCursor(true);
    }
}

void CCursorSet::Place(std::uint32_t now)
{
    CGameApplication* game = GetGameApplication();
    const qlPoint pointer = game ? game->GetPointerPosition() : qlPoint();
    // The index is not checked here: Draw has already ruled out modes outside the list.
    qlIAnimatedSprite* cursor = m_modeCursors[static_cast<std::size_t>(mode)].get();
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    FrameSize(cursor, width, height);
    // Half the frame is added so that a sprite positioned by its centre has its top left corner on
    // the pointer: a frame 32 pixels wide at pointer x 100 goes to 116.
    const float x = static_cast<float>(pointer.x) + static_cast<float>(width / 2);
    const float y = static_cast<float>(pointer.y) + static_cast<float>(height / 2);
    if (mode == kCrazy)
    {
        // The strength is 1 at a count of 7; at 9 it is 3, and the sideways swing reaches 30
        // pixels.
        const auto strength = static_cast<float>(clickCount - kCrazyAbove);
        const int t = static_cast<int>(now);
        SetPosition(cursor, x + m_shakeX.ValueAt(t) * strength, y + m_shakeY.ValueAt(t) * strength);
        return;
    }
    SetPosition(cursor, x, y);
    if (HasArrow())
        SetPosition(m_directionCursors[static_cast<std::size_t>(direction)].get(),
                    static_cast<float>(pointer.x), static_cast<float>(pointer.y));
}

void CCursorSet::Draw()
{
    // The owner sets mode and direction; values outside the sets draw nothing.
    if (mode == kDefault || mode < 0 || mode >= static_cast<int>(m_modeCursors.size()))
        return;
    const bool arrow = HasArrow();
    const std::uint32_t now = GetPlatform()->GetTime();
    Place(now);
    qlIRenderer* renderer = GetRenderer();
    const bool opened = renderer->Begin2d();
    if (mode != kArrowOnly)
    {
        if (qlIAnimatedSprite* cursor = m_modeCursors[static_cast<std::size_t>(mode)].get())
            cursor->Draw();
    }
    if (arrow)
    {
        if (qlIAnimatedSprite* pointer = m_directionCursors[static_cast<std::size_t>(direction)].get())
        {
            const float scale = m_scale.ValueAt(static_cast<int>(now));
            pointer->GetDrawSpec()->SetScale(scale, scale);
            pointer->Draw();
        }
    }
    if (opened)
        renderer->End2d();
}

} // namespace HV50
