-- The lamp's first light: warm motes burst from the lens in every direction and fade within a
-- second and a half, after which the effect is done.

RequireVelocity()
pLife = Allocate(1)
-- After the last Allocate: the buffer is sized for the record as it stands.
SetNumParticles(120)
SetBlendMode(kBlendAdditiveAlpha)

pPosition:Init(dLocus)
pVelocity:Init(fRange(Vec2(-220, -220), Vec2(220, 220)))
pScale:Init(fRange(3, 7))
pColor:Init(Color(1, 0.9, 0.55, 1))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge())
pColor:Anim(fAlpha(pColor, fFade(pLife, 1, 1500, 0)))
Anim(fExpire(fLess(1500, pLife)))

local burst = true

function Update(seconds)
  if burst then
    CreateParticles(100)
    burst = false
  elseif GetParticleCount() == 0 then
    Done()
  end
end
