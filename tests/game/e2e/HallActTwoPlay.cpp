/*
 * Plays the hall's second act by clicking its layers and records what appears on the way in
 * HallActTwoSeen for the caller to check. TakeTheKeyAndTheMoth goes from the telegram to the
 * opened door; PlayHallActTwo adds the locker's listed objects and leaves through the outro, while
 * TakeTheStair leaves through the gallery exit instead. Each step waits for its visible result
 * before the next one clicks, and a failed wait or an ended game makes the whole chain return
 * false.
 */
#include "tests/game/e2e/HallActTwoPlay.h"

#include "core/render/TTexture.h"
#include "core/ui/TImage.h"
#include "core/ui/TText.h"
#include "game/adventure/CHiddenObjectGame.h"
#include "game/adventure/CHintTimer.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/app/CTimer.h"
#include "tests/game/e2e/InventoryPlay.h"
#include "tests/game/e2e/LevelScenario.h"

namespace HV50
{
namespace
{

// The sub-scene alone is not enough: while the key's card is open, the top modal window is
// "keyitems".
bool InTheHallsMainScene()
{
    return RunningScene() && RunningScene()->GetSubScene() == 0 && GameRun::TopModalName() == "fadeWindow";
}

// False both for an object that is not there and for one not found yet.
bool Found(const char* name)
{
    const qlCPickableObject* object = FindSceneObject(name);
    return object && object->IsFound();
}

bool ReadTheTelegram(GameRun::Scenario& run, const std::vector<ManifestLayer>& layers, HallActTwoSeen& seen)
{
    if (!ClickLayer(run, layers, "act2-key-telegram") ||
        !run.WaitUntil([] { return GameRun::TopModalName() == "keyitems"; }, 30, "the key's card"))
        return false;
    run.Wait(2);
    run.Do(
        [&]
        {
            // The class is checked before the cast; if the window is missing or of another kind,
            // the recorded text stays as it was.
            if (TWindow* text = FindOnTop("description"); text && text->IsKindOf(TText::ClassId()))
                seen.keyCardText = static_cast<TText*>(text)->GetText().c_str();
            if (TWindow* image = FindOnTop("image"); image && image->IsKindOf(TImage::ClassId()))
                if (const auto& texture = static_cast<TImage*>(image)->GetTexture())
                {
                    seen.keyCardImageWidth = texture->GetWidth();
                    seen.keyCardImageHeight = texture->GetHeight();
                }
            GameRun::ClickOn("close");
        });
    if (!run.WaitUntil(InTheHallsMainScene, 30, "the card closed"))
        return false;
    // Read only once the card is closed and the main scene is back, since this records the state
    // after the card.
    run.Do([&] { seen.keyFoundAfterCard = Found("key-telegram"); });
    return seen.keyFoundAfterCard;
}

// The lamp pressed, then the moth taken while it recharges.
bool RechargeWithTheMoth(GameRun::Scenario& run, const std::vector<ManifestLayer>& layers, HallActTwoSeen& seen)
{
    if (!run.WaitUntil([] { return FindOnTop("hintButton") != nullptr; }, 10, "the hint lamp"))
        return false;
    // Pressed before the moth is taken, so that the timer is already recharging when the bonus
    // arrives.
    run.Do([] { GameRun::ClickOn("hintButton"); });
    run.Wait(10);
    if (!ClickLayer(run, layers, "act2-BNS-moth") || !run.WaitUntil([] { return Found("BNS-moth"); }, 30, "the moth"))
        return false;
    run.Do(
        [&]
        {
            seen.bonusFound = true;
            // Without a timer the recorded interval keeps its earlier value.
            if (CTimer* timer = FindTimer())
                seen.rechargeAfterBonus = timer->GetHintTimer().interval;
        });
    // The pick effect and the trail.
    return run.Wait(60);
}

// The locked gallery door clicked with the key on the bar but not in hand: its tip, then closed.
bool TryTheDoorWithTheKeyCarried(GameRun::Scenario& run, const std::vector<ManifestLayer>& layers,
                                 HallActTwoSeen& seen)
{
    // The same layer later receives the key in UseItemOnMask; here it is clicked with nothing in
    // hand.
    if (!ClickLayer(run, layers, "act2-pre-brass_key") ||
        !run.WaitUntil([] { return FindOnTop("hintClose") != nullptr; }, 30, "the door's tip"))
        return false;
    run.Do(
        [&]
        {
            if (TWindow* text = FindOnTop("description"); text && text->IsKindOf(TText::ClassId()))
                seen.doorTipWithTheKeyCarried = static_cast<TText*>(text)->GetText().c_str();
            GameRun::ClickOn("hintClose");
        });
    // The tip has to be gone first: ClickOn searches only the top modal window, and the lamp is
    // pressed next.
    return run.WaitUntil([] { return FindOnTop("hintClose") == nullptr; }, 30, "the door's tip closed");
}

const std::vector<ManifestLayer>& HallLayers()
{
    // The manifest is read on the first call only; later calls share the same list.
    static const std::vector<ManifestLayer> layers = ReadSceneManifest("find/hall");
    return layers;
}

} // namespace

bool TakeTheKeyAndTheMoth(GameRun::Scenario& run, HallActTwoSeen& seen)
{
    const auto& layers = HallLayers();
    if (!run.WaitUntil(InTheHallsMainScene, 60, "the hall's main scene") || !ReadTheTelegram(run, layers, seen) ||
        !TakeItem(run, layers, "act2-inv-brass_key"))
        return false;
    // Recorded before the key is used on the door further down.
    run.Do([&] { seen.keyOnTheBar = FindBarItem("inv-brass_key") != nullptr; });
    // The order matters: the tip needs the key carried but unused, so opening the door comes last.
    if (!TryTheDoorWithTheKeyCarried(run, layers, seen) || !RechargeWithTheMoth(run, layers, seen) ||
        !UseItemOnMask(run, layers, "inv-brass_key", "act2-pre-brass_key"))
        return false;
    run.Do([&] { seen.doorOpened = Found("pre-brass_key"); });
    return seen.doorOpened;
}

bool TakeTheStair(GameRun::Scenario& run, HallActTwoSeen& seen)
{
    // Kept to tell when the running scene changes. It is dereferenced only while it is still the
    // running scene; the last wait just compares it, as the window may be gone by then.
    const CHiddenObjectGame* hall = nullptr;
    run.Do([&] { hall = RunningScene(); });
    if (!ClickLayer(run, HallLayers(), "act2-navN-gallery"))
        return false;
    run.Wait(2);
    run.Do(
        [&]
        {
            if (RunningScene() == hall && hall)
                seen.nextLevel = hall->GetNextLevel().c_str();
        });
    // Until the hall's window is gone: no conversation on the way.
    return run.WaitUntil(
        [&]
        {
            // Once a conversation has been seen at one boundary the flag stays set, even if it
            // closes before the hall is left.
            seen.outroShown = seen.outroShown || FindOnTop("convNext") != nullptr;
            return RunningScene() != hall;
        },
        300, "the hall left through its exit");
}

bool PlayHallActTwo(GameRun::Scenario& run, HallActTwoSeen* seen)
{
    HallActTwoSeen ignored;
    // Lets the steps record without testing for null when the caller wants no report.
    HallActTwoSeen& record = seen ? *seen : ignored;
    if (!TakeTheKeyAndTheMoth(run, record) || !EnterSubScene(run, HallLayers(), "act2-subH3-locker", 3) ||
        !FindTheListedObjects(run))
        return false;
    // Read before the outro, while the hall is still the running scene and can be asked.
    run.Do(
        [&]
        {
            if (const CHiddenObjectGame* hall = RunningScene())
                record.nextLevel = hall->GetNextLevel().c_str();
        });
    return LeaveThroughTheOutro(run);
}

} // namespace HV50
