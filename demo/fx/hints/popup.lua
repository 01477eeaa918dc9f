-- The marker of a plain close-up: a few white twinkles around the opener, without end.

pLife = Allocate(1)
SetNumParticles(30)
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dLocus + fRange(Vec2(-30, -30), Vec2(30, 30)))
pScale:Init(fRange(3, 6))
pColor:Init(Color(1, 1, 1, 1))

pLife:Anim(pLife + fAge())
pColor:Anim(fAlpha(pColor, fFade(pLife, 1, 1000, 0)))
Anim(fExpire(fLess(1000, pLife)))

local perSecond = NewParticleGenerator()

function Update(seconds)
  CreateParticles(perSecond(10, seconds * 1000))
end
