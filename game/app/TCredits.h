#pragma once

#include "core/base/TColor.h"
#include "core/base/TString.h"
#include "core/ui/TWindow.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class TTextGraphic;

// The credits window (the window type "CreditsWindow"): the credits file of its description laid
// out in a left, a right and a wide column, scrolled upwards at a steady speed and started again
// from the top after each period, and the engine's version line in the dialog's "kvversion".
// Each column holds its text twice and scrolls by the height of one copy, so the end of a period
// looks like its start.
class TCredits : public TWindow
{
public:
    static constexpr int kDefaultFontSize = 16;

    TCredits();
    ~TCredits() override;

    static TWindow* Create() { return new TCredits(); }
    static const void* ClassId() { return reinterpret_cast<const void*>(&TCredits::Create); }
    const char* GetClassName() const override { return "TCredits"; }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || TWindow::IsKindOf(classId);
    }

    // Reads "time", "intropause", "columngap", "columnwidth", "font", "fontsize", "fontcolor",
    // "headercolor" and "file", lays the columns out and starts redrawing every frame. A zero
    // "time" keeps the text still and a zero "fontsize" gives 16 (both logged); a file that does
    // not open leaves the columns empty.
    void Init(const TWindowStyle& style) override;
    void PostChildrenInit(const TWindowStyle& style) override;
    void OnDraw() override;
    bool Animate() override;

    // The scroll offset in pixels so long after the first draw.
    float ScrollPosition(std::uint32_t elapsed) const;
    int GetScrollRange() const { return m_scrollRange; }
    const TString& GetHeaderColour() const { return m_headerColour; }
    TTextGraphic* GetLeftColumn() const { return m_left.get(); }
    TTextGraphic* GetRightColumn() const { return m_right.get(); }
    TTextGraphic* GetWideColumn() const { return m_wide.get(); }

    // The version part of the engine's version text: from its first digit on.
    static TString EngineVersionText();

private:
    std::unique_ptr<TTextGraphic> m_left;
    std::unique_ptr<TTextGraphic> m_right;
    std::unique_ptr<TTextGraphic> m_wide;
    std::uint32_t m_startTime = 0;
    int m_scrollRange = 0;
    TString m_font;
    std::uint32_t m_fontSize = kDefaultFontSize;
    int m_columnGap = 0;
    std::uint32_t m_period = 0;
    std::uint32_t m_introPause = 0;
    int m_columnWidth = 0;
    TColor m_fontColour;
    TString m_headerColour;
    TString m_file;
};

} // namespace HV50
