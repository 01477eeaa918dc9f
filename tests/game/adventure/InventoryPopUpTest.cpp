/*
 * Drives CNewInventoryShow, the pop-up that presents found items one after another, through a game
 * clock the test moves by hand. Items are queued, Advance moves the platform clock and updates the
 * level timer if there is one, and show.Update() then decides whether to keep the item, go to the
 * next or close. StartTimer must run before a test relies on pausing, because the timer pointer is
 * null until then. The last tests check the fallback texts of items without a description and load
 * the demo's own scripts to see that they make the windows the code looks for.
 */
#include "core/ui/TText.h"
#include "game/adventure/CInventoryRollover.h"
#include "game/adventure/CNewInventoryShow.h"
#include "game/framework/qlIWindow.h"
#include "game/adventure/qlCInventoryObject.h"
#include "game/app/CTimer.h"
#include "tests/game/adventure/HudFixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace HV50
{
namespace
{

// The game's holder with a pop-up script and, unless a test takes it away, the level timer.
class InventoryPopUpTest : public HudFixture
{
protected:
    // The Timer type must be registered before timer.lua runs, since that script makes a window of
    // that type. The pop-up script supplies the names the tests search for: 'image' and
    // 'description' inside 'inventoryPopUp'.
    void SetUp() override
    {
        HudFixture::SetUp();
        m_windows->RegisterWindowType("Timer", &CTimer::Create);
        Assets({{"scripts/inventoryPopUp.lua",
                 "MakeDialog{Window{name = 'inventoryPopUp', x = 0, y = 0, w = 1024, h = 768, "
                 "Bitmap{name = 'backgroundimage', x = 0, y = 0}, Bitmap{name = 'image', x = 400, y = 300}, "
                 "Text{name = 'description', label = '', x = 300, y = 500, w = 400, h = 60}}}"},
                {"scripts/timer.lua", "MakeDialog{Timer{name = 'Timer'}}"}});
        m_scene->SetPictureName("find/hall/hall.psd", "");
        // The oil can and the rope have a text of their own. The lamp has none, so it falls back
        // to a numbered text such as inventory2.
        SetStrings({{"inventory-oilcan", "An oil can, half full."},
                    {"inventory-rope", "A coil of rope."},
                    {"inventory2", "Something useful."}});
    }
    // An ASSERT in a helper leaves the helper but not the test, so a caller goes on after a
    // failure here.
    void StartTimer()
    {
        RunFile("scripts/timer.lua");
        timer = FindWindow<CTimer>("Timer");
        ASSERT_NE(timer, nullptr);
        timer->Restart();
    }
    // Moves the platform clock on; the timer counts it unless paused.
    void Advance(std::uint32_t milliseconds)
    {
        m_fakes.platform.time += milliseconds;
        if (timer)
        {
            timer->Update();
        }
    }
    qlCPickableObject* Item(const char* name) { return &Add(name); }
    // The game window's queueing: a closed pop-up opens on the item at once.
    void Queue(CNewInventoryShow& show, const char* name)
    {
        show.Queue(Item(name));
        if (!show.IsActive())
        {
            show.SetActive(true);
            show.ShowNext(show.GameTime());
        }
    }
    // Gives a fixed word when there is no description window, so that a closed pop-up can be
    // compared like a text.
    std::string Shown()
    {
        TWindow* text = Find("description");
        return text ? static_cast<TText*>(text)->GetText().c_str() : "(closed)";
    }
    // The last picture loaded for the pop-up.
    std::string Picture() { return m_factory.loaded.empty() ? "" : m_factory.loaded.back(); }
    // Windows waiting for deferred destruction are destroyed first, otherwise a pop-up that has
    // just closed could still be found.
    bool Open()
    {
        m_windows->ProcessDeferredDestroy();
        return Find("inventoryPopUp") != nullptr;
    }

    CTimer* timer = nullptr;
};

TEST_F(InventoryPopUpTest, ItemsShowForTwoAndAHalfSecondsOfGameTimeEach)
{
    StartTimer();
    // The lamp's fallback text is drawn at random: the value 1 selects inventory2, so the number
    // in the key is one above the draw.
    m_fakes.platform.randomValues = {1};
    CNewInventoryShow show(m_scene.get());
    // The text is looked up by the last part of the name: inv-kitchen-rope gets the text of
    // inventory-rope. The picture comes from the scene picture's folder, so inv-oilcan loads
    // find/hall/oilcan.
    show.ShowItems({Item("inv-oilcan"), Item("inv-kitchen-rope"), Item("inv-lamp")});
    ASSERT_TRUE(show.IsActive());
    ASSERT_TRUE(Open());
    EXPECT_EQ(Shown(), "An oil can, half full.");
    EXPECT_EQ(Picture(), "find/hall/oilcan");

    struct Step
    {
        std::uint32_t advance;
        bool closes;
        const char* shown;
    };
    // Each pair stops one millisecond short of the limit and then reaches it: at 2499 the oil can
    // still shows, at 2500 the rope replaces it. Update returns true just in the last step, at
    // 7500, when nothing is left to show.
    const Step steps[] = {
        {2499, false, "An oil can, half full."}, {1, false, "A coil of rope."},
        {2499, false, "A coil of rope."},        {1, false, "Something useful."},
        {2499, false, "Something useful."},      {1, true, "(closed)"},
    };
    for (const Step& step : steps)
    {
        Advance(step.advance);
        EXPECT_EQ(show.Update(), step.closes) << timer->GetTotal();
        EXPECT_EQ(Shown(), step.shown) << timer->GetTotal();
        if (std::string(step.shown) == "A coil of rope.")
        {
            EXPECT_EQ(Picture(), "find/hall/rope");
        }
    }
    EXPECT_EQ(timer->GetTotal(), 7500);
    EXPECT_FALSE(show.IsActive());
    EXPECT_FALSE(Open());
    EXPECT_EQ(Find("image"), nullptr);
}

TEST_F(InventoryPopUpTest, APauseHoldsTheCurrentItem)
{
    StartTimer();
    CNewInventoryShow show(m_scene.get());
    Queue(show, "inv-oilcan");
    Queue(show, "inv-rope");
    // The item on show no longer counts as queued: two were added, the oil can is showing and the
    // rope waits.
    EXPECT_EQ(show.GetQueueLength(), 1u);
    Advance(1000);
    timer->SetPaused(true);
    // These 5000 milliseconds pass on the platform clock but not on the paused timer. The oil can
    // has therefore had 1000, and the 1500 after the pause bring it to its 2500.
    Advance(5000);
    EXPECT_FALSE(show.Update());
    EXPECT_EQ(Shown(), "An oil can, half full.");
    timer->SetPaused(false);
    Advance(1500);
    EXPECT_FALSE(show.Update());
    EXPECT_EQ(Shown(), "A coil of rope.");

    // A rebuild drops what waits; the pop-up still closes on time.
    Queue(show, "inv-lamp");
    show.Stop();
    // Stop left the rope on show with its time running. With the lamp dropped, the end of the
    // rope's 2500 milliseconds closes the pop-up instead of moving on.
    Advance(2500);
    EXPECT_TRUE(show.Update());
    EXPECT_FALSE(Open());
}

TEST_F(InventoryPopUpTest, WithoutALevelTimerThePlatformClockRunsIt)
{
    CNewInventoryShow show(m_scene.get());
    Queue(show, "inv-oilcan");
    ASSERT_TRUE(Open());
    // With no timer window, Advance moves nothing but the platform clock, and the limit of 2500
    // milliseconds is the same.
    Advance(2499);
    EXPECT_FALSE(show.Update());
    Advance(1);
    EXPECT_TRUE(show.Update());
    EXPECT_FALSE(Open());
}

TEST_F(InventoryPopUpTest, ItemsWithoutTheirOwnTextGetAGenericOne)
{
    // These texts are added to those from SetUp, which the rope check below still needs. The draws
    // 0 and 7 give inventory1 and inventory4, which fits the remainder by four plus one: 7 leaves
    // 3, and 3 + 1 is 4.
    SetStrings({{"inventory1", "A find."}, {"inventory4", "Worth keeping."}});
    m_fakes.platform.randomValues = {0, 7};
    EXPECT_STREQ(InventoryDescription("lamp").c_str(), "A find.");
    EXPECT_STREQ(InventoryDescription("lamp").c_str(), "Worth keeping.");
    EXPECT_STREQ(InventoryDescription("rope").c_str(), "A coil of rope.");
}

TEST_F(InventoryPopUpTest, TheDemoScriptsMakeThePopUpAndTheRolloverLabel)
{
    const auto demoText = [](const char* path) {
        // A file that cannot be opened yields an empty text, so the pop-up is not made and the
        // check for an open window fails.
        std::ifstream file(std::string(HV50_DEMO_FOLDER) + "/" + path);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    };
    Assets({{"scripts/inventoryPopUp.lua", demoText("scripts/inventoryPopUp.lua")},
            {"rollOver/rollOver.lua", demoText("rollOver/rollOver.lua")}});
    CNewInventoryShow show(m_scene.get());
    Queue(show, "inv-oilcan");
    ASSERT_TRUE(Open());
    EXPECT_EQ(Shown(), "An oil can, half full.");
    EXPECT_NE(Find("image"), nullptr);
    // Switching the show off closes its window without waiting for the item's time to run out.
    show.SetActive(false);
    EXPECT_FALSE(Open());

    CInventoryRollover rollover;
    ASSERT_NE(rollover.GetWindow(), nullptr);
    // The label must have an engine window behind it, not just a name in the script. The rollover
    // starts hidden.
    EXPECT_NE(rollover.GetWindow()->GetChild("rolloverTxt")->GetEngineWindow(), nullptr);
    EXPECT_FALSE(rollover.IsShown());
}

} // namespace
} // namespace HV50
