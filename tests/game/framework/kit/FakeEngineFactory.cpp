/*
 * Makes in-memory objects for game code and keeps a shared pointer to every sprite it hands out,
 * so that a test can inspect them afterwards. Tests register textures by name first, and loading
 * that name then answers the same object the test holds.
 */
#include "tests/game/framework/kit/FakeEngineFactory.h"

namespace HV50
{

std::shared_ptr<qlIFxSprite> FakeEngineFactory::CreateFxSprite(const TString& scriptName, int layer)
{
    // All effect sprites share one task, so a clock set through one is seen by the others.
    fxSprites.push_back(std::make_shared<FakeFxSprite>(scriptName, layer, fxTask));
    return fxSprites.back();
}

std::shared_ptr<qlIAnimatedSprite> FakeEngineFactory::CreateAnimatedSprite(int layer)
{
    animatedSprites.push_back(std::make_shared<FakeAnimatedSprite>(layer));
    return animatedSprites.back();
}

std::shared_ptr<qlISprite> FakeEngineFactory::CreateSprite()
{
    // Goes through CreateSpriteFromTexture so that this sprite is listed too, with a 0 x 0 texture
    // instead of none.
    return CreateSpriteFromTexture(CreateTexture(0, 0), 0);
}

std::shared_ptr<qlISprite> FakeEngineFactory::CreateSpriteFromTexture(std::shared_ptr<qlITexture> texture,
                                                                      int layer)
{
    sprites.push_back(std::make_shared<FakeSprite>(std::move(texture), layer));
    return sprites.back();
}

std::shared_ptr<qlIAnimatedTexture> FakeEngineFactory::LoadAnimatedTexture(const TString& name)
{
    const auto found = animatedTextures.find(name.c_str());
    // An unknown name gives a fresh texture without frames that is not stored, so SetFrame(0) on
    // it is ignored and a second load gives another object.
    return found != animatedTextures.end() ? found->second : std::make_shared<FakeAnimatedTexture>(name, 0);
}

std::shared_ptr<qlITexture> FakeEngineFactory::CreateTexture(int width, int height)
{
    return std::make_shared<FakeTexture>(TString(), width, height);
}

std::shared_ptr<qlITexture> FakeEngineFactory::LoadTexture(const TString& name)
{
    const auto found = textures.find(name.c_str());
    return found != textures.end() ? found->second : std::make_shared<FakeTexture>(name, 0, 0);
}

std::shared_ptr<FakeTexture> FakeEngineFactory::AddTexture(const TString& name, int width, int height)
{
    // Adding a name again replaces its entry: later loads get the new texture, while earlier
    // holders keep the old one.
    auto& texture = textures[name.c_str()];
    texture = std::make_shared<FakeTexture>(name, width, height);
    return texture;
}

std::shared_ptr<FakeAnimatedTexture> FakeEngineFactory::AddAnimatedTexture(const TString& name,
                                                                           int frameCount)
{
    auto& texture = animatedTextures[name.c_str()];
    texture = std::make_shared<FakeAnimatedTexture>(name, frameCount);
    return texture;
}

} // namespace HV50
