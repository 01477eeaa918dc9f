#pragma once

#include "core/base/TRandom.h"

namespace HV50
{

// The random source every particle system and node draws from, one per process. The particle
// systems seed it anew when the first of them is made; tests seed it to fix a sequence.
TRandom& ParticleRandom();

} // namespace HV50
