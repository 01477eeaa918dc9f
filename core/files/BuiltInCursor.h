#pragma once

#include <cstddef>

namespace HV50
{

// The name of the pointer image the engine always has.
inline constexpr const char* kBuiltInCursorName = "__systemcursor__.png";

// Registers the built-in pointer image as a memory file under kBuiltInCursorName unless a file
// of that name already resolves. A file of that name found by a later scan replaces it.
void RegisterBuiltInCursor();

} // namespace HV50
