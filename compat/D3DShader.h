#pragma once

// A vertex or pixel shader of a drawing device: its GLSL text, compiled by the device when a
// pair is first drawn with (see GLDevice.h for the text's contract).

#include "compat/D3DResource.h"

#include <string>

namespace HV50
{

class D3DShader : public D3DResource
{
public:
    const std::string& GetSource() const { return source_; }

protected:
    explicit D3DShader(std::string source) : source_(std::move(source)) {}

private:
    std::string source_;
};

class D3DVertexShader final : public D3DShader
{
public:
    explicit D3DVertexShader(std::string source) : D3DShader(std::move(source)) {}
};

class D3DPixelShader final : public D3DShader
{
public:
    explicit D3DPixelShader(std::string source) : D3DShader(std::move(source)) {}
};

} // namespace HV50
