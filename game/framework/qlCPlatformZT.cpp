/*
 * Stands in for the platform services with no engine behind them. File questions answer false,
 * actions do nothing, and time and random numbers are constants, so repeated runs see the same
 * values. Only the maths is real.
 */
#include "game/framework/qlCPlatformZT.h"

#include "game/framework/PlatformMaths.h"
#include "game/framework/qlCStringTableZT.h"

namespace HV50
{

bool qlCPlatformZT::FileExists(const TString& /*path*/)
{
    return false;
}

bool qlCPlatformZT::IsDirectory(const TString& /*path*/)
{
    return false;
}

// Nothing is made, so IsDirectory still answers false for the path afterwards.
void qlCPlatformZT::CreateDirectory(const TString& /*path*/) {}

void qlCPlatformZT::ShowSystemCursor(bool /*show*/) {}

void qlCPlatformZT::SetViewMode(int /*mode*/) {}

void qlCPlatformZT::SetCursorImage(std::shared_ptr<qlITexture> /*texture*/, qlPoint /*hotSpot*/) {}

TString qlCPlatformZT::GetVersionString()
{
    return "fail";
}

// The outputs stay untouched; a caller must set them first.
void qlCPlatformZT::GetDisplayInfo(int* /*width*/, int* /*height*/, bool* /*fullScreen*/) {}

float qlCPlatformZT::Atan2(float y, float x)
{
    // The maths uses the same functions as qlCPlatformKV, so both give equal results for equal
    // input.
    return PlatformAtan2(y, x);
}

float qlCPlatformZT::Sin(float angle)
{
    return PlatformSin(angle);
}

float qlCPlatformZT::Cos(float angle)
{
    return PlatformCos(angle);
}

float qlCPlatformZT::Exp(float value)
{
    return PlatformExp(value);
}

float qlCPlatformZT::Sqrt(float value)
{
    return PlatformSqrt(value);
}

std::uint32_t qlCPlatformZT::Random()
{
    // A loop that draws until the number changes would never end here.
    return 37;
}

std::uint32_t qlCPlatformZT::GetTime()
{
    // Time stands still: the difference between two calls is 0, so code must not wait for it to
    // pass.
    return 3456;
}

std::shared_ptr<qlIStringTable> qlCPlatformZT::CreateStringTable()
{
    return std::make_shared<qlCStringTableZT>();
}

} // namespace HV50
