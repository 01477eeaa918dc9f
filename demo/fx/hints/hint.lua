-- The hint: rings of big amber stars close in on what the hint points at, one ring after another,
-- so that a hint stands apart at a glance from the slow pale motes rising over a close-up's opener.
-- A ring every half second for four seconds; the last one is gone by five.

RequireVelocity()
pLife = Allocate(1)
pOffset = Allocate(2)
SetNumParticles(320)
SetBlendMode(kBlendAdditiveAlpha)

local ringRadius = 72
local ringStars = 28
local ringEvery = 0.5

-- Each star starts on the ring and runs to the middle within its life, bright as it closes in.
pOffset:Init(f2dRadius(ringRadius))
pPosition:Init(dLocus + pOffset)
pVelocity:Init(pOffset * -1.6)
pScale:Init(fRange(6, 10))
pColor:Init(Color(1, 0.72, 0.22, 1))

pPosition:Anim(pPosition + fTimeScale(pVelocity))
pLife:Anim(pLife + fAge())
pColor:Anim(fAlpha(pColor, fFade(pLife, 0.4, 150, 1, 400, 0)))
Anim(fExpire(fLess(550, pLife)))

local emitting = NewTimeout(4.0)
local sinceRing = ringEvery

function Update(seconds)
  if not emitting(seconds) then
    sinceRing = sinceRing + seconds
    if sinceRing >= ringEvery then
      sinceRing = sinceRing - ringEvery
      CreateParticles(ringStars)
    end
  elseif GetParticleCount() == 0 then
    Done()
  end
end
