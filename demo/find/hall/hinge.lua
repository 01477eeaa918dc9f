-- Rust and old oil shaken off the hinge as it swings: one puff of dark flakes that fall and fade
-- within a second, after which the effect is done.

RequireVelocity()
pLife = Allocate(1)
-- After the last Allocate: the buffer is sized for the record as it stands.
SetNumParticles(40)
SetBlendMode(kBlendNormal)

pPosition:Init(dLocus)
pVelocity:Init(fRange(Vec2(-40, 20), Vec2(40, 120)))
pScale:Init(fRange(2, 4))
pColor:Init(Color(0.55, 0.3, 0.15, 1))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge())
pColor:Anim(fAlpha(pColor, fFade(pLife, 1, 900, 0)))
Anim(fExpire(fLess(900, pLife)))

local puff = true

function Update(seconds)
  if puff then
    CreateParticles(30)
    puff = false
  elseif GetParticleCount() == 0 then
    Done()
  end
end
