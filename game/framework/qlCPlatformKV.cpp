/*
 * Serves the game's platform requests from three sources. Folder and file questions go to the
 * operating system, maths goes to the shared Platform functions, and cursor, display, time, random
 * numbers and strings go to the running engine platform. The last group asks PlatformFor on each
 * call and keeps no pointer, so it works as soon as the engine is up; the others work without it.
 */
#include "game/framework/qlCPlatformKV.h"

#include "core/base/Log.h"
#include "core/files/ProgramPaths.h"
#include "game/framework/PlatformMaths.h"
#include "game/framework/qlCStringTableKV.h"
#include "game/framework/qlITexture.h"
#include "platform/TPlatform.h"
#include "platform/TPlatformData.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace HV50
{

namespace
{

// The engine platform with its data, or null after a log line naming the operation.
TPlatform* PlatformFor(const char* operation)
{
    TPlatform* platform = TPlatform::GetInstance();
    // Both parts are required, because Random goes on to use the platform data without testing it
    // again.
    if (!platform || !platform->GetPlatformData())
    {
        Log(TString::Printf("qlCPlatformKV::%s: the engine platform is not running", operation));
        return nullptr;
    }
    return platform;
}

void MakeFolder(const std::string& path)
{
    ::mkdir(path.c_str(), 0755); // a folder that cannot be made stays missing
}

} // namespace

bool qlCPlatformKV::FileExists(const TString& path)
{
    struct stat info
    {
    };
    // Any entry that stat can reach counts, so a folder answers true as well; IsDirectory tells
    // them apart.
    return ::stat(path.c_str(), &info) == 0;
}

bool qlCPlatformKV::IsDirectory(const TString& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void qlCPlatformKV::CreateDirectory(const TString& path)
{
    const std::string whole = path.c_str();
    // Makes the parents from the outside in, since mkdir creates one level at a time. The search
    // starts at 1 to skip a leading slash: "/a/b/c" tries "/a/", then "/a/b/", and the last part
    // is left to the step after the loop.
    for (size_t slash = whole.find('/', 1); slash != std::string::npos; slash = whole.find('/', slash + 1))
    {
        const std::string prefix = whole.substr(0, slash + 1);
        if (!IsDirectory(prefix.c_str()))
        {
            MakeFolder(prefix);
        }
    }
    // Handles a path without a closing slash. For "a/b/" the loop has already made the whole path,
    // so this test finds it and does nothing; an empty path is skipped.
    if (!whole.empty() && !IsDirectory(path))
    {
        MakeFolder(whole);
    }
}

void qlCPlatformKV::ShowSystemCursor(bool show)
{
    if (TPlatform* platform = PlatformFor("ShowSystemCursor"))
    {
        platform->ShowCursor(show);
    }
}

void qlCPlatformKV::SetViewMode(int mode)
{
    if (TPlatform* platform = PlatformFor("SetViewMode"))
    {
        platform->SetViewMode(mode);
    }
}

void qlCPlatformKV::SetCursorImage(std::shared_ptr<qlITexture> texture, qlPoint hotSpot)
{
    if (TPlatform* platform = PlatformFor("SetCursorImage"))
    {
        // A null texture is passed on as a null engine texture, with the hot spot unchanged.
        platform->SetCursor(texture ? texture->GetEngineTexture() : nullptr, hotSpot.x, hotSpot.y);
    }
}

TString qlCPlatformKV::GetVersionString()
{
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;
    std::sscanf(GetProgramVersion().c_str(), "%u.%u.%u", &major, &minor, &build);
    return TString::Printf("%u.%u.%u", major, minor, build);
}

void qlCPlatformKV::GetDisplayInfo(int* width, int* height, bool* fullScreen)
{
    // Without a platform the outputs are not written, so callers should give them values
    // beforehand.
    if (TPlatform* platform = PlatformFor("GetDisplayInfo"))
    {
        platform->GetDisplayMode(width, height, fullScreen, nullptr, nullptr);
    }
}

float qlCPlatformKV::Atan2(float y, float x)
{
    return PlatformAtan2(y, x);
}

float qlCPlatformKV::Sin(float angle)
{
    return PlatformSin(angle);
}

float qlCPlatformKV::Cos(float angle)
{
    return PlatformCos(angle);
}

float qlCPlatformKV::Exp(float value)
{
    return PlatformExp(value);
}

float qlCPlatformKV::Sqrt(float value)
{
    return PlatformSqrt(value);
}

std::uint32_t qlCPlatformKV::Random()
{
    TPlatform* platform = PlatformFor("Random");
    return platform ? platform->GetPlatformData()->GetRandom().Next() : 0;
}

std::uint32_t qlCPlatformKV::GetTime()
{
    TPlatform* platform = PlatformFor("GetTime");
    return platform ? platform->GetTimer() : 0;
}

std::shared_ptr<qlIStringTable> qlCPlatformKV::CreateStringTable()
{
    TPlatform* platform = PlatformFor("CreateStringTable");
    // A table binding is returned even without a platform; it then stands over null.
    return std::make_shared<qlCStringTableKV>(platform ? platform->GetStringTable() : nullptr);
}

} // namespace HV50
