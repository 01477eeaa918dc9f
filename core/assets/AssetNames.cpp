/*
 * Takes asset names apart and rebuilds them as plain text; only FindAssetFile looks at files.
 * Option edits split the words into a sorted set, merge or erase there, and join the result behind
 * the bare name. Order and repetition are thereby normalized: adding "b" to "hero.png?c,a,c" gives
 * "hero.png?a,b,c".
 */
#include "core/assets/AssetNames.h"

#include "core/files/VirtualPaths.h"

#include <string_view>

namespace HV50
{

namespace
{

// Adds to the set without clearing it, which is how AddAssetOptions forms its union. The text
// "a,,b?c" yields a, b and c.
void SplitWords(std::string_view text, TAssetOptionSet& words)
{
    while (!text.empty())
    {
        const size_t end = text.find_first_of(",?");
        const std::string_view word = text.substr(0, end);
        if (!word.empty())
            words.insert(TString(word.data(), static_cast<int>(word.size())));
        // The last word must leave the loop here: npos + 1 wraps to 0, so nothing would be removed
        // and the loop would never end.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

TString JoinWith(const TString& name, const TAssetOptionSet& words)
{
    // The set already holds whichever of the name's own options are to be kept, so the old list is
    // cut off first.
    return StripAssetOptions(name) + JoinAssetOptions(words);
}

// Byte position of the last "." in the last path element, or npos.
size_t LastDotOfLastElement(std::string_view name)
{
    const size_t dot = name.rfind('.');
    // A dot before the last separator belongs to a folder, so "pack.v2/hero" has no extension.
    // Both slash styles count as separators.
    const size_t separator = name.find_last_of("/\\");
    if (dot == std::string_view::npos || (separator != std::string_view::npos && separator > dot))
        return std::string_view::npos;
    return dot;
}

} // namespace

TString StripAssetOptions(const TString& name)
{
    const char* text = name.c_str();
    const char* mark = std::strchr(text, '?');
    return mark ? TString(text, static_cast<int>(mark - text)) : name;
}

TAssetOptionSet SplitAssetOptions(const TString& name)
{
    TAssetOptionSet words;
    if (const char* mark = std::strchr(name.c_str(), '?'))
        SplitWords(mark + 1, words);
    return words;
}

TString JoinAssetOptions(const TAssetOptionSet& words)
{
    TString joined;
    for (const TString& word : words)
        joined += (joined.IsEmpty() ? TString("?") : TString(",")) + word;
    return joined;
}

TString AddAssetOptions(const TString& name, const TString& words)
{
    TAssetOptionSet options = SplitAssetOptions(name);
    SplitWords(words.c_str(), options);
    return JoinWith(name, options);
}

TString RemoveAssetOptions(const TString& name, const TString& words)
{
    TAssetOptionSet options = SplitAssetOptions(name);
    TAssetOptionSet removed;
    SplitWords(words.c_str(), removed);
    // Erasing a word the name does not carry changes nothing.
    for (const TString& word : removed)
        options.erase(word);
    return JoinWith(name, options);
}

TString AssetExtension(const TString& fileName)
{
    // Options are not cut off here: "hero.png?a" gives "png?a", which matches no asset kind, so
    // callers need to strip them first.
    const std::string_view text = fileName.c_str();
    const size_t dot = LastDotOfLastElement(text);
    return dot == std::string_view::npos ? TString() : TString(text.data() + dot + 1);
}

TString StripAssetExtension(const TString& name)
{
    const std::string_view text = name.c_str();
    const size_t dot = LastDotOfLastElement(text);
    return dot == std::string_view::npos ? name : TString(text.data(), static_cast<int>(dot));
}

TString FindAssetFile(const TString& name)
{
    if (FileExists(name))
        return name;
    // The order sets the priority: if both "hero.xml" and "hero.png" exist, "hero" finds the xml
    // file.
    static const char* const extensions[] = {".xml", ".anm", ".jpg", ".jp2",  ".png", ".spx",
                                             ".ogg", ".mesh", ".lua", ".q3d", ".dae", ".pvr"};
    for (const char* extension : extensions)
    {
        const TString candidate = name + extension;
        if (FileExists(candidate))
            return candidate;
    }
    return TString();
}

} // namespace HV50
