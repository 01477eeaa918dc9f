/*
 * Turns a texture name into pixels: the options after "?" set flags, the base name is resolved to
 * a file, and the codec matching its extension decodes it to BGRA. An optional mask picture is
 * then merged into the alpha channel, the size is checked against the device limit, and the
 * storage is created and filled. Flags must be settled before the storage is created, so options,
 * the decoded alpha and the size check all come first. Decoded pictures free themselves through
 * the codec that made them, so each early return releases its pixels.
 */
#include "core/render/TTextureData.h"

#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/TFile.h"
#include "core/files/VirtualPaths.h"
#include "core/render/Jp2Codec.h"
#include "core/render/JpegCodec.h"
#include "core/render/PngCodec.h"
#include "core/render/TTexture.h"

#include <algorithm>
#include <cstring>

namespace HV50
{

namespace
{

// A decoded BGRA picture, freed by the codec that made it.
class DecodedImage
{
public:
    DecodedImage() = default;
    ~DecodedImage() { Reset(); }
    DecodedImage(const DecodedImage&) = delete;
    DecodedImage& operator=(const DecodedImage&) = delete;

    void Reset()
    {
        // The release function is set before decoding starts, so it is valid whenever there are
        // pixels to free.
        if (pixels != nullptr)
            release(pixels);
        pixels = nullptr;
    }

    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool hasAlpha = false;
    void (*release)(std::uint8_t*) = nullptr;
};

bool Contains(const TString& text, const char* word)
{
    return text.Find(word) >= 0;
}

bool DecodePng(const TString& file, DecodedImage& image)
{
    image.release = &FreePngPixels;
    return LoadPng(file, image.pixels, image.width, image.height, image.hasAlpha);
}

bool DecodeJpeg(const TString& file, DecodedImage& image)
{
    // The JPEG decoder reports no alpha, so hasAlpha keeps its initial false.
    image.release = &FreeJpegPixels;
    return LoadJpeg(file, image.pixels, image.width, image.height);
}

bool DecodeJp2(const TString& file, DecodedImage& image)
{
    image.release = &FreeJp2Pixels;
    return LoadJp2(file, image.pixels, image.width, image.height, image.hasAlpha);
}

// Logs why the picture file is not loaded; false for the caller to return.
bool Refuse(const TString& file, const TString& reason)
{
    Log(TString::Printf("TTextureData::LoadFromFile: %s: %s", file.c_str(), reason.c_str()));
    return false;
}

// Why a picture file did not decode.
TString UndecodedReason(const TString& file)
{
    // Runs only after a decode has failed and looks for the simplest cause first: unopenable, then
    // empty, then unreadable as the kind its name suggests.
    TFile opened;
    if (!opened.Open(file, TFileMode::Read))
        return "the file cannot be opened";
    if (opened.GetLength() == 0)
        return "the file is empty";
    const char* kind = Contains(file, ".png")   ? "PNG"
                       : Contains(file, ".jpg") ? "JPEG"
                                                : "JPEG 2000";
    return TString::Printf("not a readable %s picture", kind);
}

// The image's alpha becomes the mask's red channel over the part both cover.
void MergeMask(DecodedImage& image, const DecodedImage& mask)
{
    // Rows are stepped by each picture's own width, so the sizes may differ. Pixels outside the
    // common part keep the alpha they had.
    const std::uint32_t width = std::min(image.width, mask.width);
    const std::uint32_t height = std::min(image.height, mask.height);
    for (std::uint32_t y = 0; y < height; ++y)
    {
        std::uint8_t* target = image.pixels + static_cast<std::size_t>(y) * image.width * 4;
        const std::uint8_t* source = mask.pixels + static_cast<std::size_t>(y) * mask.width * 4;
        // In BGRA order byte 2 is red and byte 3 is alpha, so a mask pixel with red 128 makes the
        // image pixel about half opaque.
        for (std::uint32_t x = 0; x < width; ++x)
            target[x * 4 + 3] = source[x * 4 + 2];
    }
}

} // namespace

bool TTextureData::LoadPvr(const TString& file, const TString& maskFile)
{
    Log(TString("PVR textures can not be loaded on devices other than iPhone. Color = %s\tAlpha = %s") %
        file % maskFile);
    return false;
}

bool TTextureData::LoadFromFile(const TString& textureName, const TString& maskNameArgument)
{
    TString mask = maskNameArgument;
    bool maskPresent = mask.NotEmpty();
    bool noAlphaGiven = false;
    TString base = textureName;

    const int question = textureName.FindChar('?');
    if (question >= 0)
    {
        const TString options = textureName.Substr(question);
        if (Contains(options, "slow") || Contains(options, "simple"))
            SetFlag(Slow, true);
        if (Contains(options, "norotate"))
            SetState(NoRotate, true);
        // Tested before "alpha", which would also match inside "noalpha". Both clear AutoAlpha, so
        // an explicit choice is not overridden by what the decoded file contains.
        if (Contains(options, "noalpha"))
        {
            SetFlag(Alpha, false);
            SetFlag(AutoAlpha, false);
            noAlphaGiven = true;
        }
        else if (Contains(options, "alpha"))
        {
            SetFlag(Alpha, true);
            SetFlag(AutoAlpha, false);
        }
        if (Contains(options, "mipmap"))
            SetFlag(Mipmap, true);
        const int maskAt = options.Find("mask=", TStringFlags::After);
        if (maskAt >= 0)
        {
            // "noalpha" wins over a mask: the mask is merged but no alpha channel is made.
            SetFlag(Alpha, !noAlphaGiven);
            SetFlag(AutoAlpha, false);
            maskPresent = true;
            // The mask name runs to the next "," or "?", or else to the end:
            // "?alpha,mask=leaf.png,slow" gives "leaf.png".
            const int end = options.FindOneOf(",?", maskAt);
            mask = options.Substr(maskAt, end < 0 ? -1 : end - maskAt);
        }
        base = textureName.Substr(0, question);
    }

    const TString file = TTexture::ResolveFileName(base);
    if (file.IsEmpty())
        return Refuse(base, "no such picture file");
    TString maskFile;
    if (maskPresent)
    {
        maskFile = TTexture::ResolveFileName(mask);
        if (maskFile.IsEmpty())
            return Refuse(mask, "no such picture file");
    }

    DecodedImage image;
    bool decoded = false;
    if (Contains(file, ".pvr"))
    {
        name = textureName;
        maskName = mask;
        return LoadPvr(file, maskFile);
    }
    if (Contains(file, ".png"))
    {
        decoded = DecodePng(file, image);
        // The file decides about the alpha channel only while no option or mask has done so.
        if (decoded && HasFlag(AutoAlpha))
            SetFlag(Alpha, image.hasAlpha);
    }
    else if (Contains(file, ".jpg"))
    {
        if (!maskPresent)
        {
            // JPEG carries no alpha, so a neighbouring file can supply it: leaf.jpg picks up
            // leaf.mask.png. A mask named by the caller or the options takes precedence, as this
            // lookup is then skipped.
            const TString pairedMask =
                file.Substr(0, file.Find(".jpg", TStringFlags::Backward)) + ".mask.png";
            if (FileExists(pairedMask))
            {
                SetFlag(Alpha, !noAlphaGiven);
                mask = pairedMask;
                maskFile = pairedMask;
                maskPresent = true;
            }
        }
        decoded = DecodeJpeg(file, image);
    }
    else if (Contains(file, ".jp2"))
    {
        decoded = DecodeJp2(file, image);
        if (decoded && HasFlag(AutoAlpha))
            SetFlag(Alpha, image.hasAlpha);
        SetFlag(RetainPixels, true);
    }
    if (!decoded)
        return Refuse(file, UndecodedReason(file));

    if (maskPresent)
    {
        DecodedImage maskImage;
        // Stays true for a mask that is neither PNG nor JPEG; its pixels remain null and the merge
        // below is skipped.
        bool maskDecoded = true;
        if (Contains(maskFile, ".png"))
            maskDecoded = DecodePng(maskFile, maskImage);
        else if (Contains(maskFile, ".jpg"))
            maskDecoded = DecodeJpeg(maskFile, maskImage);
        if (!maskDecoded)
            return Refuse(maskFile, UndecodedReason(maskFile));
        if (maskImage.pixels != nullptr)
        {
            MergeMask(image, maskImage);
            // Differing sizes are reported but do not fail the load; the part both cover has been
            // merged.
            if (maskImage.width != image.width || maskImage.height != image.height)
                Log(TString("ERROR: Attempting to merge two textures that don't have identical dimensions! "
                            "[%s][%s]") %
                    textureName % mask);
        }
    }

    // The device limit does not bind slow textures, which live in scratch memory. With the setting
    // "autoslow" an oversized picture becomes slow instead of being refused.
    if ((image.width > GetMaxTextureSize() || image.height > GetMaxTextureSize()) && !HasFlag(Slow))
    {
        if (!GetSettingBool("autoslow"))
            return Refuse(file, TString::Printf("%u x %u pixels, larger than the largest texture (%u x %u)",
                                                image.width, image.height, GetMaxTextureSize(),
                                                GetMaxTextureSize()));
        SetFlag(Slow, true);
    }

    name = textureName;
    maskName = mask;
    Create(image.width, image.height, false);
    // Create can end without a device texture, and the load still counts as successful then, so
    // the upload has to be conditional.
    if (GetDeviceTexture() != nullptr)
        Upload(image.width, image.height, image.pixels);
    // Kept even when no storage could be made, so that the reset after a loss has the picture.
    if (HasFlag(RetainPixels))
        retainedPixels.assign(image.pixels,
                              image.pixels + static_cast<std::size_t>(image.width) * image.height * 4);
    return true;
}

} // namespace HV50
