#pragma once

namespace HV50
{

// While a holder lives, a collected bonus recharges the hint: the bonus action hands the bonus's
// position to the screen's hint window. Each hidden-object game window holds one; the action
// stays registered until the last holder goes.
class CHintPickupHolder
{
public:
    CHintPickupHolder();
    ~CHintPickupHolder();
    CHintPickupHolder(const CHintPickupHolder&) = delete;
    CHintPickupHolder& operator=(const CHintPickupHolder&) = delete;
};

} // namespace HV50
