-- The marker of a hidden-object close-up: a slow glimmer of pale gold motes rising around the
-- opener, for as long as the opener has something left to find.

pLife = Allocate(1)
SetNumParticles(60)
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dLocus + fRange(Vec2(-40, -30), Vec2(40, 30)))
pScale:Init(fRange(2, 5))
pColor:Init(Color(1, 0.9, 0.55, 1))

pPosition:Anim(pPosition + fTimeScale(Vec2(0, -12)))
pLife:Anim(pLife + fAge())
pColor:Anim(fAlpha(pColor, fFade(pLife, 1, 1800, 0)))
Anim(fExpire(fLess(1800, pLife)))

local perSecond = NewParticleGenerator()

function Update(seconds)
  CreateParticles(perSecond(18, seconds * 1000))
end
