#pragma once

#include <memory>

namespace HV50
{

class qlIAnimatedSprite;
class qlIClock;
class qlISprite;
class qlIWindowStyle;

// Decorations that a window shows all the time, listed in its description: animated textures
// under "animTex0", "animTex1", ... and particle effects under "particle0", "particle1", ...,
// each placed by the keys of its name followed by "X" and "Y" (integers; 0 when absent). The
// list ends at the first empty name. Each becomes a child of the parent sprite, running on the
// clock; a name that does not load still yields a child that shows nothing.
void LoadLayeredAnimTextures(qlIWindowStyle& style, qlISprite& parent, const std::shared_ptr<qlIClock>& clock);
void LoadLayeredParticles(qlIWindowStyle& style, qlISprite& parent, const std::shared_ptr<qlIClock>& clock);

// A plain sprite binding over the animated sprite's engine sprite; empty when it has none.
std::shared_ptr<qlISprite> SpriteFromAnimatedSprite(const std::shared_ptr<qlIAnimatedSprite>& sprite);

} // namespace HV50
