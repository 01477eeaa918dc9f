#pragma once

#include "core/ui/TWindow.h"

#include <memory>

namespace HV50
{

class TImage;
class TTexture;

// The value slider (the window type "Slider"): a rail of three pictures (top, stretched middle,
// bottom) and a thumb the player drags along it. The value runs from 0 to 1; changes, the end of
// a drag and presses on the rail go to the parent as messages named after the slider. The rail
// pictures are drawn for a vertical slider and laid transposed for a horizontal one.
class TSlider : public TWindow
{
public:
    TSlider();
    ~TSlider() override;

    static const void* ClassId();
    // The create function of the window type "Slider".
    static TWindow* Create() { return new TSlider(); }
    const char* GetClassName() const override { return "TSlider"; }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || TWindow::IsKindOf(classId);
    }

    // Reads the orientation, pictures, scale, offset and value once.
    void Init(const TWindowStyle& style) override;
    void OnDraw() override;
    bool OnMouseDown(const TPoint& point) override;
    bool OnMouseUp(const TPoint& point) override;
    bool OnMouseMove(const TPoint& point) override;
    bool OnMouseLeave() override;

    float GetValue() const { return m_value; }
    // Clamps to 0..1 and moves the thumb; unless quiet the parent hears of the change.
    void SetValue(float value, bool quiet);
    void SetRailImages(const std::shared_ptr<TTexture>& top, const std::shared_ptr<TTexture>& middle,
                       const std::shared_ptr<TTexture>& bottom);
    // Gives the thumb its picture and attaches it.
    void SetThumbImages(const std::shared_ptr<TTexture>& normal, const std::shared_ptr<TTexture>& rollover);
    bool IsHorizontal() const { return m_horizontal; }
    void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }
    TImage* GetThumb() const { return m_thumb; }
    bool IsDragging() const { return m_dragging != 0; }

private:
    // Sizes the window across the rail to the widest piece or the thumb.
    void UpdateLayout();
    void UpdateThumbPosition();
    bool HasThumb() const;
    bool IsInThumb(const TPoint& point) const;
    void ShowThumb(bool rollover);
    void Notify(int type);
    // Draws one rail piece at an offset along the rail; answers its length.
    int DrawPiece(const std::shared_ptr<TTexture>& piece, int offset, int length);

    int m_dragging = 0;
    bool m_initialised = false;
    TImage* m_thumb;
    std::shared_ptr<TTexture> m_thumbImage;
    std::shared_ptr<TTexture> m_thumbRolloverImage;
    std::shared_ptr<TTexture> m_railTop;
    std::shared_ptr<TTexture> m_railMiddle;
    std::shared_ptr<TTexture> m_railBottom;
    float m_value = 0.0f;
    float m_scale = 1.0f;
    float m_railAlpha = 1.0f;
    int m_yOffset = 0;
    int m_thickness = 0;
    TPoint m_anchor{0, 0};
    bool m_horizontal = false;
};

} // namespace HV50
