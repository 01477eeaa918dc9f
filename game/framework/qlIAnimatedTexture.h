#pragma once

#include <memory>

namespace HV50
{

class TAnimatedTexture;

// A texture that shows one frame at a time.
class qlIAnimatedTexture
{
public:
    // -1 is allowed; other values outside the frames are ignored.
    virtual void SetFrame(int frame) = 0;
    virtual std::shared_ptr<TAnimatedTexture>& GetEngineTexture() = 0;
    virtual ~qlIAnimatedTexture() = default;
};

} // namespace HV50
