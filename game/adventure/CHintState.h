#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace HV50
{

class CEphemeralSprite;
class qlCActionObject;
class qlCPickableObject;
class qlIClock;
class qlIFxSprite;
class qlISprite;

// What the hint button points at in a hidden-object game: a thing to find in plain view first,
// then a sub-scene opener not opened yet, then something pointed at before, and an item mask as
// the last resort. It remembers what it pointed at, so that repeated requests move on; when
// nothing new is left it starts over from the first. The game window resets it on every
// sub-scene change.
class CHintState
{
public:
    using ObjectRange = std::span<const std::unique_ptr<qlCPickableObject>>;
    using ObjectList = std::vector<std::unique_ptr<qlCPickableObject>>;

    static constexpr std::uint32_t kSparkleLifetime = 5000;

    // The sparkle shows on the hint layer and runs on the clock.
    CHintState(std::shared_ptr<qlISprite> hintLayer, std::shared_ptr<qlIClock> clock);
    ~CHintState();
    CHintState(const CHintState&) = delete;
    CHintState& operator=(const CHintState&) = delete;

    // Points at something of the sub-scene's objects (in list order): the sparkle, the hint
    // sound and the start of the recharge. False when there was nothing to point at.
    bool ShowHint(ObjectRange range);
    // The same over the objects first ... last (exclusive) of the list.
    bool ShowHint(ObjectList& objects, std::size_t first, std::size_t last);
    // Forgets every object and stops the sparkle.
    void Reset();

    // The game window updates it each frame; null without an engine factory.
    CEphemeralSprite* GetSparkle() const { return m_sparkle.get(); }
    // Rewinds the sparkle's effect, for a scene shown afresh.
    void RestartSparkle();
    const std::vector<qlCPickableObject*>& GetHinted() const { return m_hinted; }

private:
    // A thing to find that no mask covers; else the last item mask; else null.
    qlCPickableObject* PickHintTarget(ObjectRange range) const;
    // The first opener of the range not pointed at yet and not yet clicked; the openers passed
    // on the way join the route.
    qlCPickableObject* FindOpenerTarget(ObjectRange range);
    bool WasHinted(const qlCPickableObject* object) const;
    void AppendRouteToHinted();
    void ShowHintEffect(qlCPickableObject& object);

    qlCActionObject* m_candidate = nullptr;
    std::vector<qlCPickableObject*> m_route;
    std::vector<qlCPickableObject*> m_hinted;
    std::shared_ptr<qlIFxSprite> m_sparkleEffect;
    std::unique_ptr<CEphemeralSprite> m_sparkle;
};

} // namespace HV50
