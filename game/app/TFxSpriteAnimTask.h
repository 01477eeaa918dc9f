#pragma once

#include "core/ui/TAnimTask.h"

#include <cstdint>
#include <memory>
#include <set>

namespace HV50
{

class TFxSprite;
class TTaskList;

// The one task that steps every loaded effect sprite, in fixed 12 ms steps, at most 4 a run
// (time beyond that is dropped). It holds the sprites weakly, drops the gone and the finished
// ones (detaching finished ones from their parents) and ends once none is left; the next load
// makes a new one.
class TFxSpriteAnimTask final : public TAnimTask
{
public:
    static constexpr std::int32_t kStepMs = 12;
    static constexpr std::uint32_t kMaxSteps = 4;
    static constexpr std::int32_t kInterval = 15;

    // The shared task, made (and handed to the task list) when none exists.
    static TFxSpriteAnimTask* GetInstance();
    // The shared task, or null; never makes one.
    static TFxSpriteAnimTask* Current();
    // Where new tasks go: the list, or (null) the platform's task list.
    static void SetTaskList(TTaskList* list);

    ~TFxSpriteAnimTask() override;

    void Insert(const std::shared_ptr<TFxSprite>& sprite);
    std::size_t GetCount() const { return m_sprites.size(); }
    bool Animate() override;

private:
    TFxSpriteAnimTask();

    std::set<std::weak_ptr<TFxSprite>, std::owner_less<std::weak_ptr<TFxSprite>>> m_sprites;
    std::uint32_t m_previous;
};

} // namespace HV50
