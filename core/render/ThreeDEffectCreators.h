#pragma once

namespace HV50
{

// Lets the effect factory make the 3D, toon-shading and inking effects of scene files.
void Register3dEffectCreators();

} // namespace HV50
