/*
 * Finds a font's glyph table by name, and on a miss builds one from file bytes and keeps it for
 * the next request. GetFont is the entry; Load chooses where the bytes come from.
 */
#include "core/render/TFontCache.h"

#include "core/files/TFile.h"
#include "core/files/TFileData.h"
#include "core/render/BuiltInFont.h"

#include <cstdint>
#include <vector>

namespace HV50
{
namespace
{

// The whole file, or nothing when it does not open.
bool ReadWholeFile(const TString& name, std::vector<std::uint8_t>& bytes)
{
    TFile* file = OpenFile(name, TFileMode::Read);
    if (file == nullptr)
        return false;
    FileSeek(file, 0, TSeekOrigin::End);
    const std::int32_t length = FileTell(file);
    FileSeek(file, 0, TSeekOrigin::Start);
    bytes.assign(length > 0 ? static_cast<std::size_t>(length) : 0, 0);
    bytes.resize(FileRead(file, bytes.data(), bytes.size()));
    FileClose(file);
    // A file that opens but is empty also counts as read, so Load does not go on to the fallback
    // for it.
    return true;
}

} // namespace

TFontCache& TFontCache::GetInstance()
{
    static TFontCache cache;
    return cache;
}

std::shared_ptr<const TMiniVecFont> TFontCache::GetFont(const TString& name)
{
    const auto found = m_fonts.find(name);
    if (found != m_fonts.end())
        return found->second;
    std::shared_ptr<const TMiniVecFont> font = Load(name);
    m_fonts.emplace(name, font);
    return font;
}

std::shared_ptr<const TMiniVecFont> TFontCache::Load(const TString& name)
{
    std::vector<std::uint8_t> bytes;
    // Evaluated left to right: the built-in name never touches the disk, and the fallback file is
    // opened only after the requested one failed.
    if (name == kBuiltInFontName || (!ReadWholeFile(name, bytes) && !ReadWholeFile(FallbackFontName, bytes)))
        bytes = CopyBuiltInFont();
    return std::make_shared<const TMiniVecFont>(std::move(bytes));
}

} // namespace HV50
