/*
 * Checks that a sprite handed to the window manager is drawn together with its child by Render,
 * and that the release event makes the manager let go of it. The fixture joins a renderer, a fake
 * host and a manager with a root screen, and the test textures record their draws in a list the
 * test reads.
 */
#include "core/sprite/TSprite.h"
#include "core/ui/TScreen.h"
#include "core/ui/TWindowManager.h"
#include "tests/core/render/RendererFixture.h"
#include "tests/core/sprite/SpriteTestTexture.h"
#include "tests/core/ui/FakeWindowHost.h"

namespace HV50
{
namespace
{

class ScreenSprite : public RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        renderer->PushClipRect({0, 0, Width, Height});
        host.deviceValid = true;
        manager.SetHost(&host);
        screen = new TScreen;
        manager.SetRootWindow(screen);
    }
    void TearDown() override
    {
        // Shut down first, while the renderer still exists.
        manager.Shutdown();
        RendererFixture::TearDown();
    }

    // Declared before manager, so it is destroyed after it: the textures write to this list
    // through a pointer.
    std::vector<SpriteTestTexture::TDrawn> drawn;
    FakeWindowHost host;
    TWindowManager manager;
    TScreen* screen = nullptr;
};

TEST_F(ScreenSprite, TheScreenDrawsTheSpriteUntilEventElevenReleasesIt)
{
    auto sprite = TSprite::Create(0, SpriteTestTexture::Make("back", &drawn));
    sprite->AddChild(TSprite::Create(1, SpriteTestTexture::Make("front", &drawn)), false);
    // Once the test's own reference is reset, an expired watch proves that the manager held the
    // last one.
    const std::weak_ptr<TSprite> watch = sprite;
    manager.SetScreenSprite(sprite);
    sprite.reset();

    screen->SetNoBackground(true); // the sprite is drawn with or without a background
    ASSERT_TRUE(manager.Render());
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].name, "back");
    EXPECT_EQ(drawn[1].name, "front");
    EXPECT_FLOAT_EQ(drawn[0].spec.transform.m[2][0], 0.0f);
    EXPECT_FALSE(renderer->IsIn2d());

    TInputEvent release;
    release.type = TInputEvent::kReleaseScreenSprite;
    manager.HandleEvent(release);
    EXPECT_EQ(manager.GetScreenSprite(), nullptr);
    EXPECT_TRUE(watch.expired());
    drawn.clear();
    ASSERT_TRUE(manager.Render());
    EXPECT_TRUE(drawn.empty());
}

} // namespace
} // namespace HV50
