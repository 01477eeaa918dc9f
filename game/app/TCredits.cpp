/*
 * Lays the credits text out in three columns at Init and then draws them at an offset worked out
 * from the clock. Each column's text is closed with blank lines and doubled, and the offset runs
 * over one copy before it wraps. Animate only asks for a redraw; OnDraw reads the time and
 * computes the position afresh, so a late frame skips ahead and does not slow the scrolling.
 */
#include "game/app/TCredits.h"

#include "core/base/Log.h"
#include "core/files/ProgramPaths.h"
#include "core/render/TRenderer2dScope.h"
#include "core/render/TTextGraphic.h"
#include "core/ui/TText.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowStyle.h"
#include "game/app/CreditsColumns.h"
#include "game/app/FindWindow.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIPlatform.h"

#include <algorithm>
#include <string>

namespace HV50
{
namespace
{

constexpr std::uint32_t kAlignCentre = TTextGraphic::FlagCentre;
constexpr int kFrameInterval = 16;
// The blank lines between two periods cover the window's height, but no more than the tallest
// screen shows: each line costs its layout in every column.
constexpr int kMaxBlankHeight = 4096;

} // namespace

TCredits::TCredits() : m_fontColour{1.0f, 1.0f, 1.0f, 1.0f}
{
}

TCredits::~TCredits() = default;

void TCredits::Init(const TWindowStyle& style)
{
    TWindow::Init(style);
    m_period = static_cast<std::uint32_t>(style.GetNumber("time", 0));
    m_introPause = static_cast<std::uint32_t>(style.GetNumber("intropause", 0));
    m_columnGap = static_cast<int>(style.GetNumber("columngap", 0));
    m_columnWidth = static_cast<int>(style.GetNumber("columnwidth", 0));
    m_font = style.GetString("font", TString());
    m_fontSize = static_cast<std::uint32_t>(style.GetNumber("fontsize", kDefaultFontSize));
    m_fontColour = style.GetColor("fontcolor", TColor{1.0f, 1.0f, 1.0f, 1.0f});
    m_headerColour = HeaderColourText(style.GetColor("headercolor", TColor{1.0f, 1.0f, 1.0f, 1.0f}));
    m_file = style.GetString("file", TString());
    // Must come before the layout: the font size divides the padding height below and the scroll
    // position in OnDraw.
    if (m_fontSize == 0)
    {
        Log("TCredits: a fontsize of 0 cannot scroll by lines; 16 serves");
        m_fontSize = kDefaultFontSize;
    }
    if (m_period == 0)
        Log("TCredits: a time of 0 gives no scrolling speed; the credits stand still");

    std::string text;
    ReadCreditsFile(m_file, text);
    TCreditsColumns columns = LayOutCredits(text, m_headerColour);
    // Whole lines only: a height of 600 at size 16 gives 37 blank lines. The clamp also turns a
    // negative height into 0 before the unsigned cast.
    const std::uint32_t padding = static_cast<std::uint32_t>(std::clamp(GetHeight(), 0, kMaxBlankHeight)) / m_fontSize;
    // Each column gets the same number of blank lines, which adds equally to their heights.
    for (std::uint32_t i = 0; i < padding; ++i)
    {
        columns.left += "\n";
        columns.right += "\n";
        columns.wide += "\n";
    }
    const int fontSize = static_cast<int>(m_fontSize);
    m_left = TTextGraphic::Create(columns.left + columns.left, m_columnWidth, GetHeight(), kAlignCentre, m_font,
                                  fontSize, m_fontColour);
    m_right = TTextGraphic::Create(columns.right + columns.right, m_columnWidth, GetHeight(), kAlignCentre, m_font,
                                   fontSize, m_fontColour);
    m_wide = TTextGraphic::Create(columns.wide + columns.wide, m_columnGap + 2 * m_columnWidth, GetHeight(),
                                  kAlignCentre, m_font, fontSize, m_fontColour);
    // Half the height of the doubled text is one copy. The left column sets the range for all
    // three, so they scroll together; without it the range is 0 and nothing moves.
    m_scrollRange = m_left ? m_left->GetExtents(1.0f).bottom / 2 : 0;
    // Zero marks that nothing has been drawn yet; the first OnDraw sets the real start, so loading
    // time does not eat into the intro pause.
    m_startTime = 0;
    SetAnimation(kFrameInterval, 1);
}

void TCredits::PostChildrenInit(const TWindowStyle& style)
{
    TWindow::PostChildrenInit(style);
    if (!GetParent())
        return;
    if (TText* version = FindChildOfKind<TText>(*GetParent(), "kvversion"))
        version->SetText(TString::Printf("Korvane SDK: %s", EngineVersionText().c_str()));
}

// With a pause of 2000, a period of 20000 and a range of 1000, an elapsed time of 7000 gives 5000
// * 1000 / 20000 = 250 pixels. The pause is taken off once, before the modulo, so later rounds
// follow without one.
float TCredits::ScrollPosition(std::uint32_t elapsed) const
{
    if (m_period == 0)
        return 0.0f;
    // The times are unsigned: subtracting a longer pause would wrap to a huge value.
    elapsed = elapsed < m_introPause ? 0 : elapsed - m_introPause;
    return static_cast<float>(static_cast<double>(elapsed % m_period) * m_scrollRange / m_period);
}

void TCredits::OnDraw()
{
    const TRenderer2dScope scope;
    const std::uint32_t now = GetPlatform()->GetTime();
    if (m_startTime == 0)
        m_startTime = now;
    const float firstLine = ScrollPosition(now - m_startTime) / static_cast<float>(m_fontSize);
    const float size = static_cast<float>(m_fontSize);
    const std::uint32_t clipBottom = static_cast<std::uint32_t>(GetHeight()) + 3 * m_fontSize;
    // Columns start one line above the window's top edge, and the clip bottom reaches past its
    // height to match.
    const float leftAt[2] = {static_cast<float>(m_columnGap), -size};
    // Half the width plus half the gap: a width of 800 and a gap of 20 put the right column at
    // 410.
    const float rightAt[2] = {
        static_cast<float>((static_cast<std::uint32_t>(GetWidth()) >> 1) + (static_cast<std::uint32_t>(m_columnGap) >> 1)),
        -size};
    const struct
    {
        TTextGraphic* column;
        const float* at;
    } columns[] = {{m_left.get(), leftAt}, {m_right.get(), rightAt}, {m_wide.get(), leftAt}};
    for (const auto& entry : columns)
    {
        if (!entry.column)
            continue;
        entry.column->SetFirstVisibleLine(firstLine);
        entry.column->Draw(entry.at, clipBottom, 1.0f, 1.0f, nullptr);
    }
}

bool TCredits::Animate()
{
    if (TWindowManager* windows = TWindowManager::Instance())
        windows->Invalidate();
    return true;
}

TString TCredits::EngineVersionText()
{
    // Text before the first digit is cut off, so "Version 4.2" would give "4.2"; text without a
    // digit gives an empty string.
    const std::string version = GetProgramVersion().c_str();
    const std::size_t digit = version.find_first_of("0123456789");
    return digit == std::string::npos ? TString() : TString(version.substr(digit).c_str());
}

} // namespace HV50
