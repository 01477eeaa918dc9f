#pragma once

#include "core/base/TString.h"

#include <cstdint>
#include <memory>

namespace HvProtoBuf
{
class Effect;
}

namespace HV50
{

class TRendererImpl;
class TRendererState;
class TTexture;
class TVertexArray;

// A set of render states that the renderer applies before drawing geometry: blending, alpha
// writing and testing, culling, depth test and write. Effects chain into passes: the renderer
// draws the same geometry once per effect of the chain.
//
// The setters mark the effect changed only when a value really changes; the renderer flushes its
// batch before drawing with a changed effect (CheckChanged).
class TEffect : public std::enable_shared_from_this<TEffect>
{
public:
    TEffect() = default;
    // Copies every field, the changed flag included; the next pass is shared, not copied.
    TEffect(const TEffect&) = default;
    TEffect& operator=(const TEffect&) = delete;
    virtual ~TEffect() = default;

    static const void* ClassId();
    virtual const char* GetClassName() const { return "TEffect"; }
    virtual bool IsKindOf(const void* classId) const { return classId == ClassId(); }
    // The plain effect tests its class exactly; derived classes forward to IsKindOf.
    virtual bool IsA(const void* classId) const { return classId == ClassId(); }
    // A copy of the same class (copy constructor) in a new shared pointer.
    virtual std::shared_ptr<TEffect> Clone() const;

    // Writes the states into the back end's pending state, in this order: blend mode, write
    // alpha, blend source alpha, alpha-test reference, cull mode, depth test, depth write. A blend
    // mode the back end does not know is drawn as alpha blending (and logged once). True lets the
    // renderer batch the geometry.
    virtual bool Apply(TRendererImpl& impl, TRendererState& state);
    // Draws the geometry itself when Apply answered false; nothing here.
    virtual void AfterDraw(TRendererState& state, std::uint32_t primitiveType, const TVertexArray& vertices,
                           const std::uint16_t* indices, std::uint32_t indexCount);
    // True once after a change of this effect, else the next pass's answer.
    virtual bool CheckChanged();
    // The texture bound to stage 0 for this pass; none for a plain effect.
    virtual std::shared_ptr<TTexture> GetTexture() const { return nullptr; }
    // The states of a 3D pass: counter-clockwise culling, depth test and depth write on.
    virtual void SetDefaults();

    // Writes the render states (and the next pass, nested) into a scene-file effect message.
    virtual void SaveToMessage(HvProtoBuf::Effect& message) const;
    // Reads the render states and the next pass; scenePath is the scene file's name, whose folder
    // textures are looked up in first. Values outside the message's ranges load as -1.
    virtual void LoadFromMessage(const TString& scenePath, const HvProtoBuf::Effect& message);
    // The effect of the class that the message's parts select, loaded from it; empty when the
    // message selects none (EffectFactory.h).
    static std::shared_ptr<TEffect> CreateFromMessage(const TString& scenePath,
                                                      const HvProtoBuf::Effect& message);

    const std::shared_ptr<TEffect>& GetNext() const { return m_next; }
    // Marks the effect changed when the pass differs from the current one.
    void SetNextPass(const std::shared_ptr<TEffect>& next);

    std::int32_t GetBlendMode() const { return m_blendMode; }
    std::int32_t GetCullMode() const { return m_cullMode; }
    bool GetWriteAlpha() const { return m_writeAlpha; }
    bool GetBlendSourceAlpha() const { return m_blendSourceAlpha; }
    bool GetDepthTest() const { return m_depthTest; }
    bool GetDepthWrite() const { return m_depthWrite; }
    std::uint8_t GetAlphaTestRef() const { return m_alphaTestRef; }

    // Also sets the alpha-test reference: 0 (off) for the opaque and copy modes, where alpha
    // carries no coverage, and 1 for every other mode, so fully transparent texels are discarded.
    void SetBlendMode(std::int32_t mode);
    void SetCullMode(std::int32_t mode); // 1 none, 2 clockwise, 3 counter-clockwise
    void SetWriteAlpha(bool on);
    void SetBlendSourceAlpha(bool on);
    void SetDepthTest(bool on);
    void SetDepthWrite(bool on);
    void SetAlphaTestRef(std::uint8_t reference); // 0 alpha test off
    void MarkChanged() { m_changed = true; }

protected:
    template <class T> void Assign(T& field, const T& value)
    {
        if (field != value)
        {
            field = value;
            m_changed = true;
        }
    }

private:
    std::shared_ptr<TEffect> m_next;
    std::int32_t m_blendMode = 0;
    std::int32_t m_cullMode = 1;
    bool m_writeAlpha = true;
    bool m_blendSourceAlpha = true;
    bool m_depthTest = false;
    bool m_depthWrite = false;
    std::uint8_t m_alphaTestRef = 1;
    bool m_changed = false;
};

} // namespace HV50
