// The level's decorations: animated textures and particle effects from the level table, each
// shown only in its scene and acts.
#include "game/adventure/CGameWindow.h"

#include "game/adventure/LayeredDecorations.h"
#include "game/adventure/LevelKeys.h"
#include "game/framework/FrameworkServices.h"
#include "game/app/TFxSprite.h"
#include "game/framework/qlCSpriteKV.h"
#include "game/framework/qlIAnimatedSprite.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIFxAnimTask.h"
#include "game/framework/qlIFxSprite.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlIWindowStyle.h"

namespace HV50
{

// An animated texture as a decoration. It asks for the plain sprite form on each Apply and Remove,
// and does nothing when there is none.
class CGameWindow::SLayeredAnimSprite : public CGameWindow::SLayeredEffect
{
public:
    SLayeredAnimSprite(TString scene, TString acts, std::shared_ptr<qlIAnimatedSprite> sprite)
        : SLayeredEffect(std::move(scene), std::move(acts)), m_sprite(std::move(sprite))
    {
    }
    void Apply(const std::shared_ptr<qlISprite>& root) override
    {
        if (const std::shared_ptr<qlISprite> wrapped = SpriteFromAnimatedSprite(m_sprite))
        {
            root->AddChild(wrapped);
        }
    }
    void Remove(const std::shared_ptr<qlISprite>& root) override
    {
        if (const std::shared_ptr<qlISprite> wrapped = SpriteFromAnimatedSprite(m_sprite))
        {
            root->RemoveChild(wrapped);
        }
    }

private:
    std::shared_ptr<qlIAnimatedSprite> m_sprite;
};

// A particle effect as a decoration. The plain sprite form is made once in the constructor and
// used for both adding and removing; for an effect that did not load it stays null, and both calls
// do nothing.
class CGameWindow::SLayeredParticle : public CGameWindow::SLayeredEffect
{
public:
    SLayeredParticle(TString scene, TString acts, std::shared_ptr<qlIFxSprite> sprite)
        : SLayeredEffect(std::move(scene), std::move(acts)), m_sprite(std::move(sprite))
    {
        if (m_sprite)
        {
            m_asSprite = std::make_shared<qlCSpriteKV>(m_sprite->GetEngineSprite());
        }
    }
    void Apply(const std::shared_ptr<qlISprite>& root) override
    {
        if (m_asSprite)
        {
            root->AddChild(m_asSprite);
        }
    }
    void Remove(const std::shared_ptr<qlISprite>& root) override
    {
        if (m_asSprite)
        {
            root->RemoveChild(m_asSprite);
        }
    }

    const std::shared_ptr<qlIFxSprite>& GetFxSprite() const { return m_sprite; }

private:
    std::shared_ptr<qlIFxSprite> m_sprite;
    // The effect as a plain sprite of the scene graph, the form a parent sprite takes.
    std::shared_ptr<qlISprite> m_asSprite;
};

void CGameWindow::LoadLayeredAnimTextures(qlIWindowStyle* style)
{
    qlIEngineFactory* factory = GetEngineFactory();
    // The first number without a texture name ends the list, so with entries 0, 1 and 3 the last
    // is not read. Numbers in the level table must have no gaps.
    for (int number = 0;; ++number)
    {
        const TString name = NumberedKey("animTex", number);
        const TString textureName = style->GetString(name);
        if (textureName.IsEmpty())
        {
            return;
        }
        std::shared_ptr<qlIAnimatedTexture> texture = factory->LoadAnimatedTexture(textureName);
        std::shared_ptr<qlIAnimatedSprite> sprite = factory->CreateAnimatedSprite(0);
        // The other values hang on the same key with the endings X, Y, Scn and Act. Positions are
        // read as numbers here, but as integers for particles.
        qlV3d position(static_cast<float>(style->GetNumber(name + "X")),
                       static_cast<float>(style->GetNumber(name + "Y")), 1.0f);
        sprite->SetPosition(&position);
        sprite->SetTexture(texture);
        sprite->SetClock(GetAnimClock());
        sprite->PlayAnimation();
        // Loading only fills the list; nothing is on the root sprite until ApplyLayeredEffects
        // puts it there.
        m_layeredEffects.push_back(std::make_unique<SLayeredAnimSprite>(style->GetString(name + "Scn"),
                                                                        style->GetString(name + "Act"), sprite));
    }
}

void CGameWindow::LoadLayeredParticles(qlIWindowStyle* style)
{
    qlIEngineFactory* factory = GetEngineFactory();
    // Stops at the first missing number, as for the animated textures.
    for (int number = 0;; ++number)
    {
        const TString name = NumberedKey("particle", number);
        const TString effectName = style->GetString(name);
        if (effectName.IsEmpty())
        {
            return;
        }
        // An effect that does not load still keeps its place in the list; it shows nothing.
        std::shared_ptr<qlIFxSprite> sprite = factory->CreateFxSprite(effectName, 0);
        if (sprite)
        {
            if (const std::shared_ptr<qlIFxAnimTask> task = sprite->GetAnimTask())
            {
                task->SetClock(GetAnimClock());
            }
            qlV3d locus(static_cast<float>(style->GetInt(name + "X")),
                        static_cast<float>(style->GetInt(name + "Y")), 1.0f);
            sprite->SetLocus(&locus);
        }
        // The scene key ends in SubScn here, not in Scn as for the animated textures.
        m_layeredEffects.push_back(std::make_unique<SLayeredParticle>(style->GetString(name + "SubScn"),
                                                                      style->GetString(name + "Act"), sprite));
    }
}

void CGameWindow::ApplyLayeredEffects(const TString& scene, const TString& act)
{
    // No record is kept of what is on show: each call goes through the whole list, so an effect
    // already on the root is applied again and one that is not there is removed again.
    for (const std::unique_ptr<SLayeredEffect>& effect : m_layeredEffects)
    {
        // The scene is tested first, and the acts count only when it fits. An effect for scene
        // "lab" and acts "1,2" is added for "lab" and act "2", but removed for "lab" and act "3"
        // or for another scene.
        if (!effect->scene.IsEmpty() && effect->scene != scene)
        {
            effect->Remove(m_rootSprite);
        }
        else if (ActListMatches(effect->acts, act))
        {
            effect->Apply(m_rootSprite);
        }
        else
        {
            effect->Remove(m_rootSprite);
        }
    }
}

// Compares whole entries, not parts of them: the list "1,12" does not name act "2", which a plain
// substring search would find.
bool ActListMatches(const TString& acts, const TString& act)
{
    if (acts.IsEmpty())
    {
        return true;
    }
    const std::string list = acts.c_str();
    const std::string wanted = act.c_str();
    std::size_t start = 0;
    while (true)
    {
        const std::size_t comma = list.find(',', start);
        // For "1,12" the first round compares one character, "1"; the second finds no comma and
        // compares the rest, "12". Spaces count, so "1, 2" does not name act "2".
        if (list.compare(start, comma == std::string::npos ? std::string::npos : comma - start, wanted) == 0)
        {
            return true;
        }
        if (comma == std::string::npos)
        {
            return false;
        }
        // After a trailing comma start equals the length of the list, which compare still accepts;
        // the empty entry there matches only an empty act.
        start = comma + 1;
    }
}

} // namespace HV50
