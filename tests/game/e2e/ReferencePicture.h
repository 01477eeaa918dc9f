#pragma once

#include "tests/game/e2e/GameRun.h"

#include <string>

namespace HV50
{

// Compares a drawn frame with the committed reference picture of that name (reference/<name>.png),
// each channel of each pixel within the tolerance. A mismatch writes <name>.actual.png and
// <name>.difference.png beside the test's output and answers what differs; a match answers an
// empty text. With HV50_UPDATE_REFERENCES=1 in the environment the frame becomes the reference.
std::string CompareWithReference(const std::string& name, const GameRun::Picture& actual, int tolerance);

// Reads a PNG file (a plain system path) into a picture; false when it cannot be read.
bool LoadPicture(const std::string& path, GameRun::Picture& picture);
// Writes the picture as a PNG file (a plain system path); false when it cannot be written.
bool SavePicture(const std::string& path, const GameRun::Picture& picture);

} // namespace HV50
