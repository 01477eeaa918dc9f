/*
 * Makes a new engine modal window and wraps it without owning it.
 */
#include "game/framework/qlCModalWindowKV.h"

namespace HV50
{

std::shared_ptr<qlIModalWindow> qlCModalWindowKV::Create()
{
    return std::make_shared<qlCModalWindowKV>(new TModalWindow());
}

} // namespace HV50
