#pragma once

#include "core/base/TString.h"

#include <memory>

namespace HV50
{

class qlIAnimatedSprite;
class qlIAnimatedTexture;
class qlIFile;
class qlIFxSprite;
class qlIImage;
class qlIModalWindow;
class qlIPrefsDB;
class qlISprite;
class qlITexture;
class qlIWindow;

// Creates the framework objects the game uses in place of engine objects.
class qlIEngineFactory
{
public:
    virtual std::shared_ptr<qlIPrefsDB> CreatePrefsDB() = 0;
    virtual std::shared_ptr<qlIImage> CreateImage() = 0;
    virtual std::shared_ptr<qlIFile> CreateFile() = 0;
    virtual std::shared_ptr<qlIModalWindow> CreateModalWindow() = 0;
    virtual std::shared_ptr<qlIWindow> CreateWindow() = 0;
    // The layer is the effect's draw layer.
    virtual std::shared_ptr<qlIFxSprite> CreateFxSprite(const TString& scriptName, int layer) = 0;
    virtual std::shared_ptr<qlIAnimatedSprite> CreateAnimatedSprite(int layer) = 0;
    // A sprite on layer 0 showing a blank 0 x 0 texture.
    virtual std::shared_ptr<qlISprite> CreateSprite() = 0;
    virtual std::shared_ptr<qlISprite> CreateSpriteFromTexture(std::shared_ptr<qlITexture> texture,
                                                               int layer) = 0;
    virtual std::shared_ptr<qlIAnimatedTexture> LoadAnimatedTexture(const TString& name) = 0;
    virtual std::shared_ptr<qlITexture> CreateTexture(int width, int height) = 0;
    virtual std::shared_ptr<qlITexture> LoadTexture(const TString& name) = 0;
    virtual ~qlIEngineFactory() = default;
};

} // namespace HV50
