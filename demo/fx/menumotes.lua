-- Motes of light that rise slowly over the menu's title and fade as they climb. The effect
-- emits for as long as the menu shows.

RequireVelocity()
pLife = Allocate(1)
-- After the last Allocate: the buffer is sized for the record as it stands.
SetNumParticles(120)
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dLocus + fRange(Vec2(-380, -10), Vec2(380, 10)))
pVelocity:Init(dUp * 30 + fRange(Vec2(-8, -6), Vec2(8, 6)))
pScale:Init(fRange(1.5, 3))
pColor:Init(Color(1, 0.85, 0.45, 0.8))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge())
pColor:Anim(fAlpha(pColor, fFade(pLife, 0.8, 3000, 0)))
Anim(fExpire(fLess(3000, pLife)))

local perSecond = NewParticleGenerator()

function Update(seconds)
  CreateParticles(perSecond(30, seconds * 1000))
end
