/*
 * Creates reward windows and identifies their class by the address of Create, falling back to the
 * base class's check.
 */
#include "game/app/CRewardWindow.h"

namespace HV50
{

TWindow* CRewardWindow::Create()
{
    return new CRewardWindow();
}

const void* CRewardWindow::ClassId()
{
    return reinterpret_cast<const void*>(&CRewardWindow::Create);
}

bool CRewardWindow::IsKindOf(const void* classId) const
{
    return classId == ClassId() || qlCRewardWindow::IsKindOf(classId);
}

} // namespace HV50
