-- A short golden burst where a mini-game piece lands in its place: one puff of sparks that
-- spread out and fade within a second, after which the effect is done.

RequireVelocity()
pLife = Allocate(1)
-- After the last Allocate: the buffer is sized for the record as it stands.
SetNumParticles(60)
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dLocus)
pVelocity:Init(fRange(Vec2(-90, -90), Vec2(90, 90)))
pScale:Init(fRange(2, 5))
pColor:Init(Color(1, 0.9, 0.4, 1))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge())
pColor:Anim(fAlpha(pColor, fFade(pLife, 1, 800, 0)))
Anim(fExpire(fLess(800, pLife)))

local burst = true

function Update(seconds)
  if burst then
    CreateParticles(40)
    burst = false
  elseif GetParticleCount() == 0 then
    Done()
  end
end
