#pragma once

#include <memory>

namespace HV50
{

class qlIImage;

// A parentless 1024 x 768 image window at (0, 0) showing opaque black at the given alpha: a
// 4 x 3 black texture drawn at scale 256. The fade and the pause dimming draw it.
std::shared_ptr<qlIImage> CreateBlackOverlay(float alpha);

} // namespace HV50
