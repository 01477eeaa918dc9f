// Sliders made from Lua descriptions: orientation, layout, dragging, clamping and the messages
// to the parent.

#include "core/ui/TSlider.h"

#include "core/ui/TImage.h"
#include "tests/core/ui/WidgetTestSupport.h"

namespace HV50
{
namespace
{

class TSliderTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // The order matters: the dragging test expects the thumb as m_pictures[0] and the rollover
        // picture as m_pictures[1].
        Picture("thumb", 20, 20);
        Picture("thumbover", 20, 20);
        Picture("rail", 8, 4);
    }
    // The slider messages the recorder saw.
    static std::vector<std::string> SliderNotes(const RecorderWindow* recorder)
    {
        std::vector<std::string> notes;
        // Notes read "code:name", and rfind from position 0 is a starts-with test. The prefix "1"
        // takes in 10, 11 and 12 together, along with any other code that begins with 1.
        for (const std::string& note : recorder->notes)
            if (note.rfind("9:", 0) == 0 || note.rfind("1", 0) == 0)
                notes.push_back(note);
        return notes;
    }
};

TEST_F(TSliderTest, TheLongerSideOrHsliderDecidesTheOrientationAndTheThicknessFollowsThePictures)
{
    OpenDialog(
        "Slider{name = 'wide', w = 200, h = 20, sliderimage = 'thumb', railtop = 'rail'}, "
        "Slider{name = 'upright', w = 200, h = 20, hslider = false, sliderimage = 'thumb'}, "
        "Slider{name = 'told', w = 20, h = 200, hslider = true}, "
        "Slider{name = 'tall', w = 20, h = 200, railmid = 'rail', yoffset = -3, sliderimage = 'thumb'}");
    auto* wide = Get<TSlider>("wide");
    ASSERT_NE(wide, nullptr);
    EXPECT_TRUE(wide->IsHorizontal());
    EXPECT_EQ(wide->GetWidth(), 200);
    EXPECT_EQ(wide->GetHeight(), 20);
    // hslider = false wins over the longer side. The width is then the thickness, so it shrinks
    // from the described 200 to the thumb's 20.
    EXPECT_FALSE(Get<TSlider>("upright")->IsHorizontal());
    EXPECT_EQ(Get<TSlider>("upright")->GetWidth(), 20);
    EXPECT_TRUE(Get<TSlider>("told")->IsHorizontal());
    auto* tall = Get<TSlider>("tall");
    EXPECT_FALSE(tall->IsHorizontal());
    EXPECT_EQ(tall->GetWidth(), 23); // |offset| + the thumb is wider than the rail
    EXPECT_EQ(tall->GetHeight(), 200);
    // On an upright slider yoffset moves the thumb sideways, so its left edge lies 3 pixels
    // outside the slider.
    EXPECT_EQ(tall->GetThumb()->GetRect().left, -3);
}

TEST_F(TSliderTest, DraggingTheThumbSetsTheValueWithOneMessagePerMoveAndClamps)
{
    RecorderWindow* recorder = OpenDialog("Slider{name = 's', x = 100, y = 100, w = 200, h = 20, "
                                          "sliderimage = 'thumb', sliderrollimage = 'thumbover'}");
    auto* slider = Get<TSlider>("s");
    TImage* thumb = slider->GetThumb();
    // The drag keeps the grip of 105 - 100 = 5 pixels. Moving to 195 puts the thumb's left edge at
    // 195 - 100 - 5 = 90. The thumb can travel 200 - 20 = 180 pixels, so the value becomes 90 /
    // 180 = 0.5.
    Event(TInputEvent::kLeftButtonDown, 0, 105, 110); // 5 pixels into the thumb
    ASSERT_TRUE(slider->IsDragging());
    Event(TInputEvent::kMove, 0, 195, 110);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
    EXPECT_EQ(thumb->GetRect().left, 90);
    EXPECT_EQ(thumb->GetTexture(), m_pictures[1]);
    // Unclamped, the left edge would be 600 - 100 - 5 = 495; it stops at 180. The move to 0 below
    // would give -105 and stops at 0.
    Event(TInputEvent::kMove, 0, 600, 110);
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    EXPECT_EQ(thumb->GetRect().left, 180);
    Event(TInputEvent::kMove, 0, 0, 110);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);
    // The release comes far below the slider and must still end the drag and bring back the normal
    // picture.
    Event(TInputEvent::kLeftButtonUp, 0, 0, 300);
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_EQ(thumb->GetTexture(), m_pictures[0]);
    // Three moves give three notes with code 9, also where the value was clamped, and the release
    // gives the 10. The press adds none.
    EXPECT_EQ(SliderNotes(recorder), (std::vector<std::string>{"9:s", "9:s", "9:s", "10:s"}));

    // Quietly past the end: the thumb moves, nobody hears.
    recorder->notes.clear();
    slider->SetValue(1.5f, true);
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    EXPECT_EQ(thumb->GetRect().left, 180);
    EXPECT_TRUE(recorder->notes.empty());
}

TEST_F(TSliderTest, APressOnTheRailPagesWithoutMovingTheThumb)
{
    RecorderWindow* recorder =
        OpenDialog("Slider{name = 's', w = 200, h = 20, value = 0.5, sliderimage = 'thumb'}");
    auto* slider = Get<TSlider>("s");
    // At value 0.5 the thumb covers 90 to 110, so 10 lies before it and 190 behind it. The slider
    // only tells its parent the direction, 11 or 12; changing the value is left to the parent.
    EXPECT_TRUE(slider->OnMouseDown({10, 10}));
    EXPECT_TRUE(slider->OnMouseDown({190, 10}));
    EXPECT_EQ(recorder->notes, (std::vector<std::string>{"11:s", "12:s"}));
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
    EXPECT_EQ(slider->GetThumb()->GetRect().left, 90);
    EXPECT_FALSE(slider->IsDragging());
}

TEST_F(TSliderTest, AThumbAsLongAsTheSliderDragsToZero)
{
    Picture("longthumb", 200, 20);
    OpenDialog("Slider{name = 's', w = 200, h = 20, sliderimage = 'longthumb'}");
    auto* slider = Get<TSlider>("s");
    // The travel is 200 - 200 = 0, so dividing the thumb's position by it has no meaning. The
    // value must come out as 0 however far the mouse moves.
    EXPECT_TRUE(slider->OnMouseDown({50, 10}));
    EXPECT_TRUE(slider->OnMouseMove({150, 10}));
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);
}

} // namespace
} // namespace HV50
