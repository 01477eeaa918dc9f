-- The glimmer over a hidden bonus: a few pale sparks drift up from it for as long as it is drawn,
-- faint enough that the bonus has to be looked for.

RequireVelocity()
pLife = Allocate(1)
SetNumParticles(40)
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dLocus + fRange(Vec2(-12, -6), Vec2(12, 6)))
pVelocity:Init(fRange(Vec2(-4, -18), Vec2(4, -8)))
pScale:Init(fRange(1.5, 3))
pColor:Init(Color(0.75, 0.95, 1, 0.7))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge())
pColor:Anim(fAlpha(pColor, fFade(pLife, 0.7, 1200, 0)))
Anim(fExpire(fLess(1200, pLife)))

local perSecond = NewParticleGenerator()

function Update(seconds)
  CreateParticles(perSecond(12, seconds * 1000))
end
