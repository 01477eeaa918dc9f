-- The Lua side of the particle expression language. Operators on member handles and values
-- only build command tables ({cmd = node name, params = arguments}); a member's Init or Anim
-- (or the global Init and Anim) hands the finished tree to CompileParameters, which compiles
-- it into the pending program through the engine's CompileParam.
--
-- The engine hands in the metatable of member handles; scripts never see it (getmetatable gives
-- false), so that none can give the engine's handles a finalizer.

local ParticleMemberMT = ...

kBlendNormal = 0
kBlendOpaque = 1
kBlendAdditiveAlpha = 2
kBlendSubtractive = 3
kBlendMultiplicative = 4
kBlendMode = "blendmode"

ValueMT = {}

function CreateValue(name, args)
  return setmetatable({cmd = name, params = args}, ValueMT)
end

local function Operators(mt)
  mt.__lt = function(a, b) return CreateValue("lt", {a, b}) end
  mt.__le = function(a, b) return CreateValue("le", {a, b}) end
  mt.__add = function(a, b) return CreateValue("add", {a, b}) end
  mt.__sub = function(a, b) return CreateValue("sub", {a, b}) end
  mt.__div = function(a, b) return CreateValue("div", {a, b}) end
  mt.__mul = function(a, b) return CreateValue("mul", {a, b}) end
  mt.__unm = function(a) return CreateValue("unm", {a}) end
end

Operators(ValueMT)
ValueMT.__index = function(value, key)
  if type(key) == "number" then
    return CreateValue("vindex", {value, key})
  end
  return ValueMT[key]
end

Operators(ParticleMemberMT)
ParticleMemberMT.__index = function(member, key)
  if type(key) == "number" then
    local base, size = GetParticleMemberParts(member)
    return CreateValue("index", {base, key})
  end
  return ParticleMemberMT[key]
end
ParticleMemberMT.Init = function(member, p)
  local base, size = GetParticleMemberParts(member)
  CompileParameters({CreateValue("assign", {p, base, size})})
  AccumulateInitStream()
end
ParticleMemberMT.Anim = function(member, p)
  local base, size = GetParticleMemberParts(member)
  CompileParameters({CreateValue("assign", {p, base, size})})
  AccumulateAnimStream()
end
ParticleMemberMT.__metatable = false

function fGreater(a, b) return fLess(b, a) end
function fGreaterEqual(a, b) return fLessEqual(b, a) end

-- Both take a complete statement and feed the animation stream.
function Init(statement)
  CompileParameters({statement})
  AccumulateAnimStream()
end
function Anim(statement)
  CompileParameters({statement})
  AccumulateAnimStream()
end

function CompileParameters(t)
  local results = {}
  table.foreachi(t, function(i, value) results[i] = CompileParam(value) end)
  return results
end

function Spawn(num)
  CreateParticles(num)
  Create()
end

function Value(x) return setmetatable({x}, ValueMT) end
function Vec2(x, y) return setmetatable({x, y}, ValueMT) end
function Vec3(x, y, z) return setmetatable({x, y, z}, ValueMT) end
function Color(r, g, b, a) return setmetatable({r, g, b, a}, ValueMT) end

function SetBlendMode(mode) SetRendererOption1(kBlendMode, mode) end

function NewParticleGenerator()
  local accumulator = 0
  local generator = function(pps, ms)
    accumulator = accumulator + ms
    local n = math.floor(accumulator / 1000 * pps)
    accumulator = accumulator - math.floor(n * 1000 / pps)
    return n
  end
  ParticlesPerSecond = generator
  return generator
end

function NewTimeout(seconds)
  local remaining = seconds
  return function(step)
    if remaining < 0 then
      return true
    end
    remaining = remaining - step
    return false
  end
end

function SetTexture(texture) _SetTexture(texture) end

function RequireVelocity()
  if not pVelocity then
    pVelocity = Allocate(2)
  end
end

function SetUpGravity(accel)
  RequireVelocity()
  pVelocity:Anim(pVelocity + fTimeScale(Vec2(0, accel)))
end

function Update() end

function GUI_Slider(default) return default end
function GUI_Texture(default) return default end
function GUI_Select(default) return default end
function GUI_PickTexture(default) return default end
function GUI_ColorPick(r, g, b, a) return r, g, b, a end
function GUI_Graph(t) return t end
