/*
 * Answers the game's platform questions from public fields that a test can set, and stores what
 * the game changes in those same fields. The folder set ties three calls together: what
 * CreateDirectory inserts, IsDirectory and then FileExists find. Calls that change something also
 * add to the call record, while queries leave no trace there.
 */
#include "tests/game/framework/kit/FakePlatform.h"

#include "game/framework/PlatformMaths.h"
#include "tests/game/framework/kit/FakeStringTable.h"

namespace HV50
{

bool FakePlatform::FileExists(const TString& path)
{
    return files.count(path.c_str()) > 0 || IsDirectory(path);
}

bool FakePlatform::IsDirectory(const TString& path)
{
    // Folder names are stored without a trailing slash, so "a/b/" has to be looked up as "a/b"; a
    // lone "/" is left as it is.
    std::string folder = path.c_str();
    while (folder.size() > 1 && folder.back() == '/')
    {
        folder.pop_back();
    }
    return folders.count(folder) > 0;
}

void FakePlatform::CreateDirectory(const TString& path)
{
    calls.push_back(std::string("CreateDirectory(") + path.c_str() + ")");
    const std::string whole = path.c_str();
    // Starting at 1 keeps a leading slash from adding an empty name: "/a/b/c" inserts "/a" and
    // "/a/b" here and the whole path below.
    for (size_t slash = whole.find('/', 1); slash != std::string::npos; slash = whole.find('/', slash + 1))
    {
        folders.insert(whole.substr(0, slash));
    }
    if (!whole.empty() && whole.back() != '/')
    {
        folders.insert(whole);
    }
}

void FakePlatform::ShowSystemCursor(bool show)
{
    cursorShown = show;
    calls.push_back(show ? "ShowSystemCursor(1)" : "ShowSystemCursor(0)");
}

void FakePlatform::SetViewMode(int mode)
{
    viewMode = mode;
    calls.push_back("SetViewMode(" + std::to_string(mode) + ")");
}

void FakePlatform::SetCursorImage(std::shared_ptr<qlITexture> texture, qlPoint hotSpot)
{
    cursorImage = std::move(texture);
    cursorHotSpot = hotSpot;
    calls.push_back("SetCursorImage");
}

void FakePlatform::GetDisplayInfo(int* width, int* height, bool* full)
{
    if (width)
    {
        *width = displayWidth;
    }
    if (height)
    {
        *height = displayHeight;
    }
    if (full)
    {
        *full = fullScreen;
    }
}

float FakePlatform::Atan2(float y, float x)
{
    return PlatformAtan2(y, x);
}

float FakePlatform::Sin(float angle)
{
    return PlatformSin(angle);
}

float FakePlatform::Cos(float angle)
{
    return PlatformCos(angle);
}

float FakePlatform::Exp(float value)
{
    return PlatformExp(value);
}

float FakePlatform::Sqrt(float value)
{
    return PlatformSqrt(value);
}

std::uint32_t FakePlatform::Random()
{
    if (randomValues.empty())
    {
        return randomGenerator ? randomGenerator() : 0;
    }
    const std::uint32_t value = randomValues.front();
    randomValues.pop_front();
    return value;
}

std::shared_ptr<qlIStringTable> FakePlatform::CreateStringTable()
{
    // Made on first use unless a test has set one; later calls share the same table.
    if (!strings)
    {
        strings = std::make_shared<FakeStringTable>();
    }
    return strings;
}

} // namespace HV50
