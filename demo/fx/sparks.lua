-- A burst of sparks: they leave the emitter along its up direction, fall back under gravity
-- and fade out over a second and a half. The effect emits for three seconds, then ends once
-- the last spark is gone.

RequireVelocity()
pLife = Allocate(1)
-- After the last Allocate: the buffer is sized for the record as it stands.
SetNumParticles(200)
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dLocus)
pVelocity:Init(dUp * 120 + fRange(Vec2(-40, -20), Vec2(40, 20)))
pScale:Init(fRange(2, 4))
pColor:Init(Color(1, 0.8, 0.3, 1))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
SetUpGravity(200)
pLife:Anim(pLife + fAge())
pColor:Anim(fAlpha(pColor, fFade(pLife, 1, 1500, 0)))
Anim(fExpire(fLess(1500, pLife)))

local perSecond = NewParticleGenerator()
local emitting = NewTimeout(3)

function Update(seconds)
  if not emitting(seconds) then
    CreateParticles(perSecond(60, seconds * 1000))
  elseif GetParticleCount() == 0 then
    Done()
  end
end
