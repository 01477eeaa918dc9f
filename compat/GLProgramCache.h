#pragma once

// Compiles the engine's GLSL shader texts once and links each vertex/pixel pair once. Texts
// are wrapped so that a vertex shader may write gl_Position in Direct3D's clip space (see
// GLDevice.h for the contract). OpenGL thread only.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace HV50
{

class GLProgramCache
{
public:
    struct Program
    {
        uint32_t name = 0;
        int32_t vsConstants = -1;
        int32_t psConstants = -1;
        int32_t clipAdjust = -1;
        int32_t samplers[4] = {-1, -1, -1, -1};
    };
    static constexpr uint32_t VertexConstantCount = 32;
    static constexpr uint32_t PixelConstantCount = 8;

    GLProgramCache() = default;
    GLProgramCache(const GLProgramCache&) = delete;
    GLProgramCache& operator=(const GLProgramCache&) = delete;
    ~GLProgramCache();

    // False (with the compiler's message logged) when the text does not compile.
    bool CompileVertexShader(const std::string& source);
    bool CompilePixelShader(const std::string& source);
    // The linked pair, or null when either text fails.
    const Program* GetProgram(const std::string& vertexSource, const std::string& pixelSource);

private:
    uint32_t Compile(uint32_t stage, const std::string& source);

    std::map<std::pair<uint32_t, std::string>, uint32_t> shaders_; // (stage, text) -> shader, 0 = failed
    std::map<std::pair<uint32_t, uint32_t>, Program> programs_;
};

} // namespace HV50
