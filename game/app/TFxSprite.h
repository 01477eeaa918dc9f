#pragma once

#include "core/base/TVec3.h"
#include "core/particles/TLuaParticleSystem.h"
#include "core/sprite/TSprite.h"
#include "game/app/TEmitterLocus.h"
#include "game/app/TEmitterUp.h"

#include <memory>

struct lua_State;

namespace HV50
{

class TFxSpriteAnimTask;

// A sprite that carries a Lua particle effect. It hands its on-screen position and up
// direction to the script as the parameters "dLocus" and "dUp", starts stepping its particles
// once it has been drawn, and leaves its parent when the script calls Done. Scripts spawn
// further effects with CreateFx({x =, y =, layer =, spec =}); child specs resolve below the
// first folder of this sprite's spec.
class TFxSprite : public TSprite
{
public:
    static const void* ClassId();

    // A new effect sprite; a non-empty spec is loaded (task null: the shared task).
    static std::shared_ptr<TFxSprite> Create(std::int32_t layer, const TString& spec,
                                             TFxSpriteAnimTask* task);
    ~TFxSprite() override;

    const char* GetClassName() const override { return "TFxSprite"; }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || TSprite::IsKindOf(classId);
    }
    bool IsA(const void* classId) const override { return classId == ClassId(); }

    // Loads the effect script and puts the sprite into the task's set. Restart first sets the
    // particle state up again. False (sprite not stepped) when the script does not load.
    bool Load(TFxSpriteAnimTask* task, const TString& spec, bool restart);
    bool Restart();
    void Draw(const TDrawSpec& parentSpec, std::int32_t depth) override;

    TLuaParticleSystem& GetParticleSystem() { return m_particles; }
    const TString& GetScriptName() const { return m_scriptName; }
    const TString& GetSpecFolder() const { return m_specFolder; }
    bool IsActive() const { return m_active; }
    TVec3& GetDrawOffset() { return m_drawOffset; }
    const TEmitterLocus& GetLocus() const { return m_locus; }
    const TEmitterUp& GetUp() const { return m_up; }

protected:
    explicit TFxSprite(std::int32_t layer);

private:
    // Points "gParent" and CreateFx of the particle state at this sprite (a weak reference).
    void BindGlobals();
    static int CreateFx(lua_State* state);

    TVec3 m_drawOffset;
    TEmitterLocus m_locus;
    TEmitterUp m_up;
    TLuaParticleSystem m_particles;
    TString m_scriptName;
    TString m_specFolder;
    bool m_active = false;
};

} // namespace HV50
