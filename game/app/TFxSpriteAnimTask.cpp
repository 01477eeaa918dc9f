/*
 * Keeps the shared task that moves effect sprites forward in time. Loading code fetches it through
 * GetInstance, which creates it on demand, and registers sprites with Insert; Animate then turns
 * elapsed time into steps. The global pointer does not own the task: the destructor clears it, so
 * a later GetInstance starts afresh.
 */
#include "game/app/TFxSpriteAnimTask.h"

#include "core/base/Log.h"
#include "core/ui/TTaskList.h"
#include "game/app/TFxSprite.h"
#include "platform/TPlatform.h"

namespace HV50
{
namespace
{

TFxSpriteAnimTask* g_instance = nullptr;
TTaskList* g_taskList = nullptr;

} // namespace

TFxSpriteAnimTask::TFxSpriteAnimTask() : m_previous(static_cast<std::uint32_t>(GetTime())) {}

TFxSpriteAnimTask::~TFxSpriteAnimTask()
{
    if (g_instance == this)
        g_instance = nullptr;
}

TFxSpriteAnimTask* TFxSpriteAnimTask::Current()
{
    return g_instance;
}

void TFxSpriteAnimTask::SetTaskList(TTaskList* list)
{
    g_taskList = list;
}

TFxSpriteAnimTask* TFxSpriteAnimTask::GetInstance()
{
    if (g_instance != nullptr)
        return g_instance;
    TTaskList* list = g_taskList;
    if (list == nullptr)
    {
        TPlatform* platform = TPlatform::GetInstance();
        list = platform != nullptr ? platform->GetTaskList() : nullptr;
    }
    if (list == nullptr)
    {
        Log("TFxSpriteAnimTask: no task list to run effect sprites");
        return nullptr;
    }
    g_instance = new TFxSpriteAnimTask();
    list->Add(g_instance);
    g_instance->SetInterval(kInterval, 1);
    return g_instance;
}

void TFxSpriteAnimTask::Insert(const std::shared_ptr<TFxSprite>& sprite)
{
    m_sprites.insert(sprite);
}

bool TFxSpriteAnimTask::Animate()
{
    const auto now = static_cast<std::uint32_t>(GetTime());
    // Unsigned subtraction stays right when the millisecond count wraps. After 30 ms two steps
    // run; after 100 ms eight would fit, but four run.
    const std::uint32_t steps = std::min((now - m_previous) / kStepMs, kMaxSteps);
    for (auto entry = m_sprites.begin(); entry != m_sprites.end();)
    {
        // The local strong reference keeps a finished sprite alive while its parent lets go of it.
        std::shared_ptr<TFxSprite> sprite = entry->lock();
        if (!sprite || sprite->GetParticleSystem().IsDone())
        {
            entry = m_sprites.erase(entry);
            if (sprite && sprite->GetParent() != nullptr)
                sprite->GetParent()->RemoveChild(sprite);
            continue;
        }
        // IsActive is asked before each step, so a sprite that turns inactive midway stops there
        // but keeps its place.
        for (std::uint32_t i = 0; i < steps && sprite->IsActive(); ++i)
            sprite->GetParticleSystem().Update(kStepMs);
        ++entry;
    }
    m_previous = now;
    return !m_sprites.empty();
}

} // namespace HV50
