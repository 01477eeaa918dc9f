/*
 * Declares the factory that supplies engine-backed objects through the framework's interfaces.
 * Each creator is virtual, so a derived factory can replace some and inherit the rest.
 */
#pragma once

#include "game/framework/qlIEngineFactory.h"

namespace HV50
{

// Creates the engine bindings.
class qlCKorvaneEngineFactory : public qlIEngineFactory
{
public:
    // Overridden together with CreateFile by the factory used before the engine runs.
    std::shared_ptr<qlIPrefsDB> CreatePrefsDB() override;
    std::shared_ptr<qlIImage> CreateImage() override;
    std::shared_ptr<qlIFile> CreateFile() override;
    std::shared_ptr<qlIModalWindow> CreateModalWindow() override;
    std::shared_ptr<qlIWindow> CreateWindow() override;
    std::shared_ptr<qlIFxSprite> CreateFxSprite(const TString& scriptName, int layer) override;
    std::shared_ptr<qlIAnimatedSprite> CreateAnimatedSprite(int layer) override;
    // Built on CreateTexture, so the two have to stay consistent.
    std::shared_ptr<qlISprite> CreateSprite() override;
    // The sprite is given the caller's texture binding as it is; no new texture is made here.
    std::shared_ptr<qlISprite> CreateSpriteFromTexture(std::shared_ptr<qlITexture> texture,
                                                       int layer) override;
    std::shared_ptr<qlIAnimatedTexture> LoadAnimatedTexture(const TString& name) override;
    std::shared_ptr<qlITexture> CreateTexture(int width, int height) override;
    std::shared_ptr<qlITexture> LoadTexture(const TString& name) override;
};

} // namespace HV50
