-- The hint's sparkle: golden stars twinkle in a ring around what the hint points at, rising a
-- little as they fade. It sparkles for four seconds and is gone by five.

RequireVelocity()
pLife = Allocate(1)
SetNumParticles(160)
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dLocus + fRange(Vec2(-48, -48), Vec2(48, 48)))
pVelocity:Init(fRange(Vec2(-10, -30), Vec2(10, -10)))
pScale:Init(fRange(3, 6))
pColor:Init(Color(1, 0.9, 0.45, 1))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge())
pColor:Anim(fAlpha(pColor, fFade(pLife, 1, 500, 0)))
Anim(fExpire(fLess(500, pLife)))

local perSecond = NewParticleGenerator()
local emitting = NewTimeout(4.0)

function Update(seconds)
  if not emitting(seconds) then
    CreateParticles(perSecond(50, seconds * 1000))
  elseif GetParticleCount() == 0 then
    Done()
  end
end
