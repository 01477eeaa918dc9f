#pragma once

#include "core/base/TString.h"

#include <memory>

namespace HV50
{

class TTexture;
struct qlCColour32KV;

// A texture: a picture asset or a blank pixel buffer the game writes into.
class qlITexture
{
public:
    // Loads the asset first when needed.
    virtual int GetHeight() = 0;
    virtual int GetWidth() = 0;
    virtual TString GetName() = 0;
    virtual std::shared_ptr<TTexture>& GetEngineTexture() = 0;
    virtual void Unlock() = 0;
    // Points the cursor's pixels at the first pixel and gives the row pitch in pixels.
    virtual bool Lock(qlCColour32KV** cursor, int* pitch) = 0;
    // Whether every pixel is fully opaque, so that the texture hides whatever lies beneath it.
    // False when that cannot be told.
    virtual bool IsOpaque() { return false; }
    virtual ~qlITexture() = default;
};

} // namespace HV50
