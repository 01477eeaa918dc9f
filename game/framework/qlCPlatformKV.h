#pragma once

#include "game/framework/qlIPlatform.h"

namespace HV50
{

// The platform services over the engine platform. Without an engine platform the operations that
// need it log once per call and answer 0, false or nothing.
class qlCPlatformKV : public qlIPlatform
{
public:
    bool FileExists(const TString& path) override;
    bool IsDirectory(const TString& path) override;
    void CreateDirectory(const TString& path) override;
    void ShowSystemCursor(bool show) override;
    void SetViewMode(int mode) override;
    void SetCursorImage(std::shared_ptr<qlITexture> texture, qlPoint hotSpot) override;
    TString GetVersionString() override;
    void GetDisplayInfo(int* width, int* height, bool* fullScreen) override;
    float Atan2(float y, float x) override;
    float Sin(float angle) override;
    float Cos(float angle) override;
    float Exp(float value) override;
    float Sqrt(float value) override;
    std::uint32_t Random() override;
    std::uint32_t GetTime() override;
    std::shared_ptr<qlIStringTable> CreateStringTable() override;
};

} // namespace HV50
