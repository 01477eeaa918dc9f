-- The bonus trail: a comet of blue-white sparks left behind as the effect flies from the bonus
-- to the hint lamp. Each spark lives a third of a second; the comet
-- sheds them for a second, so it is gone about when it arrives.

RequireVelocity()
pLife = Allocate(1)
SetNumParticles(200)
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dLocus + fRange(Vec2(-4, -4), Vec2(4, 4)))
pVelocity:Init(fRange(Vec2(-20, -20), Vec2(20, 20)))
pScale:Init(fRange(2, 5))
pColor:Init(Color(0.6, 0.85, 1, 1))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge())
pColor:Anim(fAlpha(pColor, fFade(pLife, 1, 350, 0)))
Anim(fExpire(fLess(350, pLife)))

local perSecond = NewParticleGenerator()
local emitting = NewTimeout(1.0)

function Update(seconds)
  if not emitting(seconds) then
    CreateParticles(perSecond(140, seconds * 1000))
  elseif GetParticleCount() == 0 then
    Done()
  end
end
