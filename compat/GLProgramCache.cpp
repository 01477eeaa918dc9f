/*
 * Turns shader texts into linked programs and remembers every result, failures included, so a bad
 * text or pair is logged once and not tried again at each draw. GetProgram compiles both texts
 * through Compile, then looks the pair up by its two shader names. Those names stay valid as keys
 * because shaders are deleted only in the destructor. CompileVertexShader and CompilePixelShader
 * fill the same shader map ahead of time.
 */
#include "compat/GLProgramCache.h"

#include "compat/CompatLog.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <string>
#include <vector>

namespace HV50
{

namespace
{

// The engine's vertex shader runs as d3dShaderMain; the device's main then turns Direct3D clip
// space into OpenGL's: y flipped (framebuffer objects keep row 0 at the top) and flipped back
// for the window (d3dClipAdjust.z = -1 there, else 1), z from 0..w to -w..w, and the half-pixel
// shift of Direct3D 9 rasterisation (d3dClipAdjust.xy = 1/width, 1/height).
const char* const VertexPrelude = "#version 120\n"
                                  "uniform vec4 vsConstants[32];\n"
                                  "uniform vec4 d3dClipAdjust;\n"
                                  "#define main d3dShaderMain\n";
// The #undef gives main its own name back for the wrapper. With w = 1, z 0 becomes -1 and z 1
// becomes 1. Clip space is 2 units wide, so a pixel of an 800 wide target is 2/800 and the shift
// of 1/800 is half of it.
const char* const VertexEpilogue = "\n#undef main\n"
                                   "void main()\n"
                                   "{\n"
                                   "    d3dShaderMain();\n"
                                   "    vec4 p = gl_Position;\n"
                                   "    gl_Position = vec4(p.x + p.w * d3dClipAdjust.x, d3dClipAdjust.z * (-p.y + p.w * "
                                   "d3dClipAdjust.y), 2.0 * p.z - p.w, p.w);\n"
                                   "}\n";
// GLSL wants #version first, so the engine's texts must not bring their own. The array sizes, 8
// here and 32 for vertices, must agree with PixelConstantCount and VertexConstantCount, which
// bound the device's constant setters.
const char* const PixelPrelude = "#version 120\n"
                                 "uniform vec4 psConstants[8];\n";

std::string InfoLog(GLuint object, bool isProgram)
{
    GLint length = 0;
    isProgram ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
              : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminating zero. With no log it is 0, and the single zero
    // byte makes an empty string.
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    isProgram ? glGetProgramInfoLog(object, length, nullptr, text.data())
              : glGetShaderInfoLog(object, length, nullptr, text.data());
    return text.data();
}

} // namespace

// Needs the OpenGL context to be current still. Entries named 0 are remembered failures with
// nothing to delete.
GLProgramCache::~GLProgramCache()
{
    for (const auto& entry : programs_)
        if (entry.second.name != 0)
            glDeleteProgram(entry.second.name);
    for (const auto& entry : shaders_)
        if (entry.second != 0)
            glDeleteShader(entry.second);
}

uint32_t GLProgramCache::Compile(uint32_t stage, const std::string& source)
{
    // The key is the engine's text without the wrapping, which depends on the stage alone.
    const auto key = std::make_pair(stage, source);
    const auto found = shaders_.find(key);
    if (found != shaders_.end())
        return found->second;

    const bool vertex = stage == GL_VERTEX_SHADER;
    const std::string text = vertex ? VertexPrelude + source + VertexEpilogue : PixelPrelude + source;
    GLuint shader = glCreateShader(stage);
    const char* pointer = text.c_str();
    glShaderSource(shader, 1, &pointer, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE)
    {
        // The log belongs to the shader object, so it is read before the deletion.
        CompatLog("GL %s shader does not compile: %s", vertex ? "vertex" : "pixel",
                  InfoLog(shader, false).c_str());
        glDeleteShader(shader);
        shader = 0;
    }
    shaders_[key] = shader;
    return shader;
}

bool GLProgramCache::CompileVertexShader(const std::string& source)
{
    return Compile(GL_VERTEX_SHADER, source) != 0;
}

bool GLProgramCache::CompilePixelShader(const std::string& source)
{
    return Compile(GL_FRAGMENT_SHADER, source) != 0;
}

const GLProgramCache::Program* GLProgramCache::GetProgram(const std::string& vertexSource,
                                                          const std::string& pixelSource)
{
    // Both texts are compiled before either is judged, so one call logs the errors of both.
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint pixel = Compile(GL_FRAGMENT_SHADER, pixelSource);
    if (vertex == 0 || pixel == 0)
        return nullptr;
    const auto key = std::make_pair(vertex, pixel);
    const auto found = programs_.find(key);
    if (found != programs_.end())
        return found->second.name != 0 ? &found->second : nullptr;

    Program program;
    program.name = glCreateProgram();
    glAttachShader(program.name, vertex);
    glAttachShader(program.name, pixel);
    glLinkProgram(program.name);
    GLint linked = GL_FALSE;
    glGetProgramiv(program.name, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        CompatLog("GL shader pair does not link: %s", InfoLog(program.name, true).c_str());
        glDeleteProgram(program.name);
        // An entry with name 0 marks the failed pair, which the lookup above answers with null.
        programs_[key] = Program{};
        return nullptr;
    }
    // A uniform the linked program does not use gets location -1, which glUniform calls ignore.
    program.vsConstants = glGetUniformLocation(program.name, "vsConstants");
    program.psConstants = glGetUniformLocation(program.name, "psConstants");
    program.clipAdjust = glGetUniformLocation(program.name, "d3dClipAdjust");
    for (int stage = 0; stage < 4; ++stage)
        program.samplers[stage] =
            glGetUniformLocation(program.name, ("sampler" + std::to_string(stage)).c_str());
    // Map entries do not move when others are added, so the pointer holds for the cache's
    // lifetime.
    return &(programs_[key] = program);
}

} // namespace HV50
