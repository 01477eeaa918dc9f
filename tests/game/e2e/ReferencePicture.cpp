/*
 * Turns pictures into PNG files and back, and judges a drawn frame against a stored one. The two
 * public picture functions and the comparison share the same private load and save helpers, so
 * both sides pass through one codec and one pixel layout. A comparison loads the reference, checks
 * the sizes, then walks both pixel arrays in step while painting a difference picture. The outcome
 * travels as text, where empty means success.
 */
#include "tests/game/e2e/ReferencePicture.h"

#include "core/files/FileGate.h"
#include "core/render/PngCodec.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

// Plain system paths, which the engine takes behind "::". They lie outside the game's folders, so
// the file gate is told they are the test's own.
bool Save(const std::string& path, const GameRun::Picture& picture)
{
    // A named object lasts until the function returns, so it spans the whole codec call.
    const TEngineOwnedNames testFiles;
    // 0xAARRGGBB words are the BGRA bytes the codec takes on a little-endian machine.
    return SavePng(("::" + path).c_str(), reinterpret_cast<const std::uint8_t*>(picture.pixels.data()),
                   static_cast<std::uint32_t>(picture.width), static_cast<std::uint32_t>(picture.height),
                   static_cast<std::uint32_t>(picture.width) * 4);
}

bool Load(const std::string& path, GameRun::Picture& picture)
{
    const TEngineOwnedNames testFiles;
    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool hasAlpha = false;
    // A failed read returns before the picture is touched, so the caller keeps its old contents.
    if (!LoadPng(("::" + path).c_str(), pixels, width, height, hasAlpha))
        return false;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    // The words are copied into the vector, which is why the codec's buffer can be freed right
    // after.
    picture.pixels.assign(reinterpret_cast<const std::uint32_t*>(pixels),
                          reinterpret_cast<const std::uint32_t*>(pixels) + width * height);
    FreePngPixels(pixels);
    return true;
}

int ChannelDifference(std::uint32_t a, std::uint32_t b)
{
    int largest = 0;
    // Shifts 0, 8, 16 and 24 cover alpha too. For 0xff102030 against 0xff12202c the channels
    // differ by 4, 0, 2 and 0, so the answer is 4.
    for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(
            largest, std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)));
    return largest;
}

} // namespace

bool LoadPicture(const std::string& path, GameRun::Picture& picture)
{
    return Load(path, picture);
}

bool SavePicture(const std::string& path, const GameRun::Picture& picture)
{
    return Save(path, picture);
}

std::string CompareWithReference(const std::string& name, const GameRun::Picture& actual, int tolerance)
{
    const std::string reference = std::string(HV50_E2E_REFERENCES) + "/" + name + ".png";
    const char* update = std::getenv("HV50_UPDATE_REFERENCES");
    // Only the exact text "1" updates; the old reference is then neither read nor compared.
    if (update && std::string(update) == "1")
        return Save(reference, actual) ? std::string() : "could not write " + reference;

    GameRun::Picture expected;
    if (!Load(reference, expected))
        return "no reference picture " + reference + " (run with HV50_UPDATE_REFERENCES=1 to make it)";
    std::string problem;
    GameRun::Picture difference{actual.width, actual.height,
                                std::vector<std::uint32_t>(actual.pixels.size())};
    // Sizes must agree first, because the loop below uses one index for both arrays.
    if (expected.width != actual.width || expected.height != actual.height)
    {
        problem = "the frame is " + std::to_string(actual.width) + " x " + std::to_string(actual.height) +
                  ", the reference " + std::to_string(expected.width) + " x " +
                  std::to_string(expected.height);
    }
    else
    {
        int differing = 0;
        for (std::size_t i = 0; i < actual.pixels.size(); ++i)
        {
            const int channel = ChannelDifference(actual.pixels[i], expected.pixels[i]);
            // Opaque, with full red beyond the tolerance and four times the difference in green,
            // capped at 255. With tolerance 2, a difference of 3 gives 0xffff0c00 and a difference
            // of 1 gives 0xff000400.
            difference.pixels[i] = 0xff000000u | (channel > tolerance ? 0xff0000u : 0u) |
                                   static_cast<std::uint32_t>(std::min(255, channel * 4)) << 8;
            differing += channel > tolerance ? 1 : 0;
        }
        if (differing > 0)
            problem = std::to_string(differing) + " pixels differ by more than " + std::to_string(tolerance);
    }
    if (problem.empty())
        return problem;
    const std::string output = std::string(HV50_E2E_OUTPUT) + "/" + name;
    Save(output + ".actual.png", actual);
    // With unequal sizes the difference picture was never painted, so only the actual frame is
    // saved.
    if (!difference.pixels.empty() && expected.width == actual.width && expected.height == actual.height)
        Save(output + ".difference.png", difference);
    return problem + "; see " + output + ".actual.png";
}

} // namespace HV50
