#pragma once

// The small pieces the OpenGL device's source files share (GLDevice*.cpp). OpenGL's extension
// functions are declared by its headers here (GL_GLEXT_PROTOTYPES, set for the whole build).

#include "compat/D3DTypes.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace HV50::GLDeviceSupport
{

inline constexpr uint32_t MaxPrimitiveCount = 1048575;

inline D3DColorValue Unpack(D3DCOLOR colour)
{
    return {static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
            static_cast<float>((colour >> 8) & 0xFF) / 255.0f, static_cast<float>(colour & 0xFF) / 255.0f,
            static_cast<float>(colour >> 24) / 255.0f};
}

inline bool IsDeviceFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

// Collects OpenGL's error flags after a call; out of memory keeps Direct3D's meaning.
D3DResult TakeGLError(const char* where);

} // namespace HV50::GLDeviceSupport
