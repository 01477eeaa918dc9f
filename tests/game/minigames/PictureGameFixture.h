#pragma once

#include "game/adventure/qlCPickableObject.h"
#include "game/framework/qlISprite.h"
#include "tests/game/adventure/LevelWindowFixture.h"

#include <string>
#include <vector>

namespace HV50
{

// A level window over a split scene picture of named layers, with the recording audio manager
// answering the scene's sounds.
class PictureGameFixture : public LevelWindowFixture
{
protected:
    struct Layer
    {
        std::string name;
        int x;
        int y;
        int width;
        int height;
    };

    void SetUp() override
    {
        LevelWindowFixture::SetUp();
        qlServiceOverrides overrides = GetServiceOverrides();
        overrides.audioManager = &m_fakes.audio;
        m_beforeAudio = SetServiceOverrides(overrides);
    }
    void TearDown() override
    {
        SetServiceOverrides(m_beforeAudio);
        LevelWindowFixture::TearDown();
    }

    // The picture of the level: find/<level>/split/ with its coords file and one texture per layer.
    void Picture(const std::string& level, const std::vector<Layer>& layers)
    {
        std::string coords;
        for (const Layer& layer : layers)
        {
            m_factory.AddTexture(("find/" + level + "/split/" + layer.name + ".png").c_str(), layer.width, layer.height);
            coords += layer.name + ".png, " + std::to_string(layer.x) + ", " + std::to_string(layer.y) + "\n";
        }
        (*m_factory.files)["find/" + level + "/split/coords.txt"] = coords;
    }
    // Opens the level window of the registered type with the level keys.
    template <typename Game> Game* Open(const char* type, const std::string& keys)
    {
        m_windows->RegisterWindowType(type, &Game::Create);
        if (m_fakes.platform.time == 0)
            m_fakes.platform.time = 1000;
        LevelAssets(keys, type);
        EXPECT_TRUE(m_windows->RunScriptFile(m_root, "scripts/level.lua"));
        return FindWindow<Game>("level");
    }
    static qlCPickableObject* Object(CPickableScene& scene, const std::string& name)
    {
        for (const auto& object : scene.GetObjects())
            if (object->GetName() == name.c_str())
                return object.get();
        return nullptr;
    }
    static qlPoint At(qlCPickableObject* object, int dx = 0, int dy = 0)
    {
        const qlV3d position = object->GetSpritePosition();
        return qlPoint(static_cast<int>(position.x) + dx, static_cast<int>(position.y) + dy);
    }
    // Press, move and release, the way the window tree delivers a drag.
    template <typename Game> void Drag(Game* game, qlPoint from, qlPoint to)
    {
        game->OnMouseDown(&from);
        game->OnMouseMove(&to);
        game->OnMouseUp(&to);
    }
    std::vector<std::string> PlayedSounds() const
    {
        std::vector<std::string> names;
        for (const auto& play : m_fakes.audio.plays)
            names.push_back(play.name);
        return names;
    }

private:
    qlServiceOverrides m_beforeAudio;
};

} // namespace HV50
