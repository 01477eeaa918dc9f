#pragma once

#include "game/framework/qlCKorvaneEngineFactory.h"
#include "tests/game/framework/kit/FakeAnimated.h"
#include "tests/game/framework/kit/FakeFile.h"
#include "tests/game/framework/kit/FakePrefsDB.h"
#include "tests/game/framework/kit/FakeSprite.h"
#include "tests/game/framework/kit/FakeTexture.h"

#include <map>
#include <string>

namespace HV50
{

// A factory of in-memory objects: textures registered by name (AddTexture), sprites, animated
// and effect sprites, one preferences database and files from one set of contents. Windows and
// modal windows are the engine's, so they live in the real (headless) window tree.
class FakeEngineFactory : public qlCKorvaneEngineFactory
{
public:
    // The one database every CreatePrefsDB hands out: the in-memory one unless a test set another.
    std::shared_ptr<qlIPrefsDB> CreatePrefsDB() override
    {
        return otherPrefs ? otherPrefs : std::shared_ptr<qlIPrefsDB>(prefs);
    }
    std::shared_ptr<qlIFile> CreateFile() override { return std::make_shared<FakeFile>(files); }
    std::shared_ptr<qlIFxSprite> CreateFxSprite(const TString& scriptName, int layer) override;
    std::shared_ptr<qlIAnimatedSprite> CreateAnimatedSprite(int layer) override;
    std::shared_ptr<qlISprite> CreateSprite() override;
    std::shared_ptr<qlISprite> CreateSpriteFromTexture(std::shared_ptr<qlITexture> texture,
                                                       int layer) override;
    // The registered texture; a new one of 0 x 0 for a name never registered.
    std::shared_ptr<qlIAnimatedTexture> LoadAnimatedTexture(const TString& name) override;
    std::shared_ptr<qlITexture> CreateTexture(int width, int height) override;
    std::shared_ptr<qlITexture> LoadTexture(const TString& name) override;

    std::shared_ptr<FakeTexture> AddTexture(const TString& name, int width, int height);
    std::shared_ptr<FakeAnimatedTexture> AddAnimatedTexture(const TString& name, int frameCount);

    std::shared_ptr<FakePrefsDB> prefs = std::make_shared<FakePrefsDB>();
    std::shared_ptr<qlIPrefsDB> otherPrefs;
    std::shared_ptr<FakeFileContents> files = std::make_shared<FakeFileContents>();
    std::map<std::string, std::shared_ptr<FakeTexture>> textures;
    std::map<std::string, std::shared_ptr<FakeAnimatedTexture>> animatedTextures;
    std::shared_ptr<FakeFxAnimTask> fxTask = std::make_shared<FakeFxAnimTask>();
    // Every sprite made, in order, for checks on what the game did with them.
    std::vector<std::shared_ptr<FakeSprite>> sprites;
    std::vector<std::shared_ptr<FakeAnimatedSprite>> animatedSprites;
    std::vector<std::shared_ptr<FakeFxSprite>> fxSprites;
};

} // namespace HV50
