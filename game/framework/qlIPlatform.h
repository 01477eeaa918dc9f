#pragma once

#include "core/base/TString.h"
#include "game/framework/qlPoint.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class qlIStringTable;
class qlITexture;

// The platform services the game uses. Paths are UTF-8 with "/" as the separator.
class qlIPlatform
{
public:
    // A file or a folder.
    virtual bool FileExists(const TString& path) = 0;
    virtual bool IsDirectory(const TString& path) = 0;
    // Creates every missing folder along the path.
    virtual void CreateDirectory(const TString& path) = 0;
    virtual void ShowSystemCursor(bool show) = 0;
    virtual void SetViewMode(int mode) = 0;
    virtual void SetCursorImage(std::shared_ptr<qlITexture> texture, qlPoint hotSpot) = 0;
    // The program's version as A.B.C.
    virtual TString GetVersionString() = 0;
    // Each output only when given.
    virtual void GetDisplayInfo(int* width, int* height, bool* fullScreen) = 0;
    virtual float Atan2(float y, float x) = 0;
    virtual float Sin(float angle) = 0;
    virtual float Cos(float angle) = 0;
    virtual float Exp(float value) = 0;
    virtual float Sqrt(float value) = 0;
    virtual std::uint32_t Random() = 0;
    // Milliseconds.
    virtual std::uint32_t GetTime() = 0;
    virtual std::shared_ptr<qlIStringTable> CreateStringTable() = 0;
    virtual ~qlIPlatform() = default;
};

} // namespace HV50
