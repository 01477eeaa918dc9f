/*
 * Checks how a game button's own handlers take part in the engine's window code. ProbeButton
 * stands in for a button of the game: it overrides the framework's Init and OnMouseDown and notes
 * what they receive. The tests then drive it from the engine's side, by a click through TWindow,
 * by the size setters and by a dialog made in Lua, and compare the notes with the state of the
 * button.
 */
#include "game/framework/qlCButtonKV.h"
#include "game/framework/qlCWindowKV.h"
#include "game/framework/qlIWindowStyle.h"
#include "tests/core/ui/WindowScriptTestSupport.h"
#include "tests/game/framework/kit/ScreenBuilder.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// A game button that records the mouse events and the description it was made from.
class ProbeButton : public qlCButtonKV
{
public:
    using qlCButtonKV::Init;
    using qlCButtonKV::OnMouseDown;

    static TWindow* Create() { return new ProbeButton(); }
    // The address of the class's own Create serves as its id, so no list of numbers has to be kept
    // unique.
    static const void* ClassId() { return reinterpret_cast<const void*>(&ProbeButton::Create); }
    bool IsKindOf(const void* classId) const override
    {
        // The base class is asked next, which lets the ids further up the chain match too.
        return classId == ClassId() || qlCButtonKV::IsKindOf(classId);
    }

    void Init(qlIWindowStyle* style) override { initDelay = style->GetInt("delay"); }
    bool OnMouseDown(qlPoint* point) override
    {
        downs.push_back(*point);
        return swallow;
    }

    // -1 would show that Init never ran.
    int initDelay = -1;
    bool swallow = false;
    std::vector<qlPoint> downs;
};

class ButtonBindingTest : public WindowScriptTest
{
protected:
    ProbeButton* Add(const char* name)
    {
        auto* button = new ProbeButton();
        button->SetName(name);
        button->SetSize(40, 20);
        m_root->TWindow::AddChild(button, true);
        return button;
    }
};

TEST_F(ButtonBindingTest, AButtonThatTakesTheClickNeverPresses)
{
    ProbeButton* swallowing = Add("swallowing");
    swallowing->swallow = true;
    // The click enters by the engine's handler, which passes it on to the qlPoint one. That one
    // answers true here, so the button stays kNormal; the plain button answers false and goes on
    // to kPressed.
    EXPECT_TRUE(static_cast<TWindow*>(swallowing)->OnMouseDown({5, 6}));
    EXPECT_EQ(swallowing->downs, std::vector<qlPoint>{qlPoint(5, 6)});
    EXPECT_EQ(swallowing->GetState(), TButton::kNormal);

    ProbeButton* plain = Add("plain");
    static_cast<TWindow*>(plain)->OnMouseDown({5, 6});
    EXPECT_EQ(plain->downs.size(), 1u);
    EXPECT_EQ(plain->GetState(), TButton::kPressed);
}

TEST_F(ButtonBindingTest, TheClassChainAndTheSizeSetters)
{
    ProbeButton* button = Add("button");
    for (const void* id : {ProbeButton::ClassId(), qlCButtonKV::ClassId(), TButton::ClassId(),
                           TLayeredWindow::ClassId(), TWindow::ClassId()})
    {
        EXPECT_TRUE(button->IsKindOf(id));
    }
    EXPECT_FALSE(button->IsKindOf(TModalWindow::ClassId()));
    EXPECT_EQ(button->GetEngineWindow(), nullptr);
    button->SetHeight(30);
    // The width of 40 comes from Add; setting one side must leave the other alone.
    EXPECT_EQ(button->GetRect(), TRect(0, 0, 40, 30));
    button->SetWidth(50);
    EXPECT_EQ(button->GetRect(), TRect(0, 0, 50, 30));
    EXPECT_EQ(button->GetParent()->GetEngineWindow(), m_root);
}

TEST_F(ButtonBindingTest, InitSeesTheDescription)
{
    // The type must be registered before the script runs, as the script names it in Probe{...}.
    m_windows->RegisterWindowType("Probe", &ProbeButton::Create);
    ASSERT_TRUE(Run("MakeDialog{Probe{name = 'delayed', w = 40, h = 20, delay = 250}}"));
    auto* button = FindKitWindow<ProbeButton>(*m_root, "delayed");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->initDelay, 250);
    EXPECT_EQ(button->GetWidth(), 40);
}

} // namespace
} // namespace HV50
