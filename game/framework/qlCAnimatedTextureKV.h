#pragma once

#include "core/base/TString.h"
#include "game/framework/qlIAnimatedTexture.h"
#include "game/framework/qlIBaseComponentRefWrapper.h"

namespace HV50
{

// One share of an engine animated texture; over none (a missing asset) SetFrame logs and does
// nothing.
class qlCAnimatedTextureKV : public qlIBaseComponentRefWrapper<std::shared_ptr<TAnimatedTexture>>,
                             public qlIAnimatedTexture
{
public:
    explicit qlCAnimatedTextureKV(std::shared_ptr<TAnimatedTexture> texture)
        : qlIBaseComponentRefWrapper<std::shared_ptr<TAnimatedTexture>>(std::move(texture))
    {
    }

    // The named animated texture through the asset manager; a binding over none when missing.
    static std::shared_ptr<qlIAnimatedTexture> Load(const TString& name);

    void SetFrame(int frame) override;
    std::shared_ptr<TAnimatedTexture>& GetEngineTexture() override { return m_component; }
};

} // namespace HV50
