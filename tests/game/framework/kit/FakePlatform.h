#pragma once

#include "game/framework/qlIPlatform.h"
#include "tests/game/framework/kit/FakeStringTable.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace HV50
{

// A platform for game logic without an engine: a settable clock, a queue of random values, an
// in-memory folder tree, a display mode and a record of the cursor and view calls.
class FakePlatform : public qlIPlatform
{
public:
    bool FileExists(const TString& path) override;
    bool IsDirectory(const TString& path) override;
    // Adds the path and every folder above it.
    void CreateDirectory(const TString& path) override;
    void ShowSystemCursor(bool show) override;
    void SetViewMode(int mode) override;
    void SetCursorImage(std::shared_ptr<qlITexture> texture, qlPoint hotSpot) override;
    TString GetVersionString() override { return version; }
    void GetDisplayInfo(int* width, int* height, bool* fullScreen) override;
    float Atan2(float y, float x) override;
    float Sin(float angle) override;
    float Cos(float angle) override;
    float Exp(float value) override;
    float Sqrt(float value) override;
    // The next queued value; once the queue is empty, the generator's value, or 0 without one.
    std::uint32_t Random() override;
    std::uint32_t GetTime() override { return time; }
    // A FakeStringTable sharing the platform's texts.
    std::shared_ptr<qlIStringTable> CreateStringTable() override;

    std::uint32_t time = 0;
    std::deque<std::uint32_t> randomValues;
    std::function<std::uint32_t()> randomGenerator;
    std::set<std::string> files;
    std::set<std::string> folders;
    TString version = "1.0.0";
    int displayWidth = 1024;
    int displayHeight = 768;
    bool fullScreen = false;
    bool cursorShown = true;
    int viewMode = 0;
    std::shared_ptr<qlITexture> cursorImage;
    qlPoint cursorHotSpot;
    std::shared_ptr<FakeStringTable> strings;
    // One entry per call of an operation with side effects, e.g. "ShowSystemCursor(0)".
    std::vector<std::string> calls;
};

} // namespace HV50
