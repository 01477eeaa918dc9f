/*
 * Registers one bonus action shared by all holders, counted in g_holders. On each pickup the
 * action looks the hint window up afresh and does nothing when none is on screen.
 */
#include "game/adventure/HintPickup.h"

#include "game/adventure/qlCBonusObject.h"
#include "game/adventure/qlCHints.h"

#include <memory>

namespace HV50
{
namespace
{

class FncHintPickup : public qlCBonusObject::FncBonusAction
{
public:
    void Invoke(qlCBonusObject& /*bonus*/, const qlV3d& position) override
    {
        if (qlCHints* hints = qlCHints::FindOnScreen())
            hints->OnBonusPickup(position);
    }
};

int g_holders = 0;
std::unique_ptr<FncHintPickup> g_action;

} // namespace

CHintPickupHolder::CHintPickupHolder()
{
    if (g_holders++ == 0)
    {
        g_action = std::make_unique<FncHintPickup>();
        qlCBonusObject::SetBonusAction(g_action.get());
    }
}

CHintPickupHolder::~CHintPickupHolder()
{
    if (--g_holders == 0)
    {
        // Unregistered before it is destroyed, so that the bonus class never keeps a pointer to a
        // freed action.
        qlCBonusObject::SetBonusAction(nullptr);
        g_action.reset();
    }
}

} // namespace HV50
