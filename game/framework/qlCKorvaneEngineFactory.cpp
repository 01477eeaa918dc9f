/*
 * Answers each request for a framework object with a binding over the matching engine object, and
 * callers see just the interface. Preferences, files and windows are built here, while the other
 * kinds go through the static Create, CreateBlank or Load of their binding class, which keeps the
 * engine details there. No created object is remembered by the factory.
 */
#include "game/framework/qlCKorvaneEngineFactory.h"

#include "game/framework/qlCAnimatedSpriteKV.h"
#include "game/framework/qlCAnimatedTextureKV.h"
#include "game/framework/qlCFileKV.h"
#include "game/framework/qlCFxSpriteKV.h"
#include "game/framework/qlCImageKV.h"
#include "game/framework/qlCModalWindowKV.h"
#include "game/framework/qlCPrefsDBKV.h"
#include "game/framework/qlCSpriteKV.h"
#include "game/framework/qlCTextureKV.h"
#include "game/framework/qlCWindowKV.h"

namespace HV50
{

std::shared_ptr<qlIPrefsDB> qlCKorvaneEngineFactory::CreatePrefsDB()
{
    return std::make_shared<qlCPrefsDBKV>();
}

std::shared_ptr<qlIImage> qlCKorvaneEngineFactory::CreateImage()
{
    return qlCImageKV::Create();
}

std::shared_ptr<qlIFile> qlCKorvaneEngineFactory::CreateFile()
{
    return std::make_shared<qlCFileKV>();
}

std::shared_ptr<qlIModalWindow> qlCKorvaneEngineFactory::CreateModalWindow()
{
    return qlCModalWindowKV::Create();
}

std::shared_ptr<qlIWindow> qlCKorvaneEngineFactory::CreateWindow()
{
    // The binding is made around a bare new window with no parent; it joins the tree when a caller
    // adds it.
    return std::make_shared<qlCWindowKV>(new TWindow());
}

std::shared_ptr<qlIFxSprite> qlCKorvaneEngineFactory::CreateFxSprite(const TString& scriptName, int layer)
{
    // The arguments change places here: the factory takes the script first, the binding takes the
    // layer first.
    return qlCFxSpriteKV::Create(layer, scriptName);
}

std::shared_ptr<qlIAnimatedSprite> qlCKorvaneEngineFactory::CreateAnimatedSprite(int layer)
{
    return qlCAnimatedSpriteKV::Create(layer);
}

std::shared_ptr<qlISprite> qlCKorvaneEngineFactory::CreateSprite()
{
    // Starts on layer 0 with a blank texture of 0 by 0, so the sprite has a texture binding from
    // the start. CreateTexture is virtual, so a derived factory that overrides it also changes the
    // texture used here.
    return qlCSpriteKV::Create(0, CreateTexture(0, 0));
}

std::shared_ptr<qlISprite>
qlCKorvaneEngineFactory::CreateSpriteFromTexture(std::shared_ptr<qlITexture> texture, int layer)
{
    return qlCSpriteKV::Create(layer, texture);
}

std::shared_ptr<qlIAnimatedTexture> qlCKorvaneEngineFactory::LoadAnimatedTexture(const TString& name)
{
    return qlCAnimatedTextureKV::Load(name);
}

std::shared_ptr<qlITexture> qlCKorvaneEngineFactory::CreateTexture(int width, int height)
{
    return qlCTextureKV::CreateBlank(width, height);
}

std::shared_ptr<qlITexture> qlCKorvaneEngineFactory::LoadTexture(const TString& name)
{
    return qlCTextureKV::Load(name);
}

} // namespace HV50
