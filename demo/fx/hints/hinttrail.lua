-- The trail of a found object on its way to its list label: a stream of golden sparks left
-- behind by the moving emitter, each fading within half a second.

RequireVelocity()
pLife = Allocate(1)
SetNumParticles(120)
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dLocus)
pVelocity:Init(fRange(Vec2(-30, -30), Vec2(30, 30)))
pScale:Init(fRange(3, 6))
pColor:Init(Color(1, 0.85, 0.35, 1))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge())
pColor:Anim(fAlpha(pColor, fFade(pLife, 1, 500, 0)))
Anim(fExpire(fLess(500, pLife)))

local perSecond = NewParticleGenerator()

function Update(seconds)
  CreateParticles(perSecond(120, seconds * 1000))
end
