#pragma once

#include "core/base/TMat4.h"
#include "core/base/TString.h"
#include "core/render/TDeviceStateCache.h"

#include <cstdint>
#include <string_view>
#include <vector>

class TiXmlElement;

// Readers of the numbers and names written in the text of COLLADA elements, and of the element
// and attribute access the COLLADA reader shares. Values are separated by any white space.

namespace HV50
{

// No index list the reader builds may hold more values than this: far above any drawable mesh.
constexpr std::int64_t kDaeMaxIndexValues = std::int64_t(16) << 20;

// The element's text; empty for a missing element, an empty one or one opening with a comment.
// A number list kept out of the parse reads as its original text: the same words.
std::string_view DaeText(const TiXmlElement* element);
// The attribute's text; empty when missing.
std::string_view DaeAttribute(const TiXmlElement* element, const char* name);
TString DaeAttributeString(const TiXmlElement* element, const char* name);
// The attribute read as an integer; 0 when missing or not a number.
int DaeIntAttribute(const TiXmlElement* element, const char* name);
// A reference ("#id"): the text without its first character.
TString DaeReference(std::string_view text);

// Up to `limit` numbers from the front of the text; a word that is no number reads 0.
std::vector<float> ParseDaeFloats(std::string_view text, std::size_t limit);
// The integers of the text up to the first word that is not one.
std::vector<std::int32_t> ParseDaeInts(std::string_view text);
// Up to `limit` white-space separated names, whole.
std::vector<TString> ParseDaeNames(std::string_view text, std::size_t limit);

// The number of components of a COLLADA parameter type (case-insensitive); 1 for unknown types.
int DaeTypeComponentCount(std::string_view type);

// Sixteen numbers in COLLADA's element order (row by row, translation at 3, 7 and 11), which
// is the column layout the skeleton uses; the translation is multiplied by `scale`. Numbers the
// text lacks keep the identity's values.
TMat4 ReadDaeMatrixText(std::string_view text, float scale);
// The four numbers of the element's `color` child; missing numbers are 0.
TColor ReadDaeColour(const TiXmlElement* element);
// The number of the element's `float` child; 0 when either is missing.
float ReadDaeShininess(const TiXmlElement* element);

} // namespace HV50
