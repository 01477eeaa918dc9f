#pragma once

#include "game/framework/qlIBaseComponentRefWrapper.h"
#include "game/framework/qlITexture.h"

namespace HV50
{

// One share of an engine texture. Over a missing texture (a name that loads nothing) the sizes are
// 0, the name empty and Lock fails, each with a log line.
class qlCTextureKV : public qlIBaseComponentRefWrapper<std::shared_ptr<TTexture>>, public qlITexture
{
public:
    explicit qlCTextureKV(std::shared_ptr<TTexture> texture)
        : qlIBaseComponentRefWrapper<std::shared_ptr<TTexture>>(std::move(texture))
    {
    }

    // A new cleared texture of the size, with alpha.
    static std::shared_ptr<qlITexture> CreateBlank(int width, int height);
    // The named texture through the asset manager; a binding over nothing when it is missing.
    static std::shared_ptr<qlITexture> Load(const TString& name);

    int GetHeight() override;
    int GetWidth() override;
    TString GetName() override;
    std::shared_ptr<TTexture>& GetEngineTexture() override { return m_component; }
    void Unlock() override;
    bool Lock(qlCColour32KV** cursor, int* pitch) override;
    // A texture without alpha is; one with alpha is when all its alpha bytes are 255.
    bool IsOpaque() override;

private:
    // The texture, or null after a log line naming the operation.
    TTexture* Held(const char* operation) const;
};

} // namespace HV50
