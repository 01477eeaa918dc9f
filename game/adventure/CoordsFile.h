#pragma once

#include "core/base/TString.h"

#include <string>
#include <vector>

namespace HV50
{

class qlIFile;

// One line of a split scene's coords.txt: "name.png, 412, 96", the layer's image file and the
// position of its centre in picture pixels.
struct CoordsRecord
{
    TString fileName;
    int x = 0;
    int y = 0;
};

// The records of the file's bytes, in file order. Each field is copied up to its end character
// (",", "," and the line feed); the character after each "," is skipped whatever it is. A file of
// two bytes or less holds none; a last line without its line feed and a line without its
// separators end at the end of the bytes.
std::vector<CoordsRecord> ParseCoordsText(const std::string& bytes);
// Why the bytes cannot be a scene's coords file, naming the first line (counted from 1) that does
// not read as "name, x, y" with x and y whole numbers no further than kFarthestCentre from the
// picture's corner; empty when every line reads. A file of two bytes or less has no line to check.
TString CheckCoordsText(const std::string& bytes);
// Reads the open file whole and parses it; problem, when given, receives CheckCoordsText of it.
std::vector<CoordsRecord> ReadCoordsFile(qlIFile& file, TString* problem = nullptr);

// No layer of a picture is centred further than this from its corner.
constexpr int kFarthestCentre = 32768;

} // namespace HV50
