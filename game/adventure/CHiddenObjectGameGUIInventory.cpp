/*
 * Loads one texture, wraps it in a sprite placed against fixed screen edges, and draws that sprite
 * on request. The constructor does the whole setup; without an engine factory or a sprite the
 * panel stays null and Draw does nothing.
 */
#include "game/adventure/CHiddenObjectGameGUIInventory.h"

#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlITexture.h"

namespace HV50
{

namespace
{

constexpr float kPanelLeft = 128.0f;
constexpr float kScreenBottom = 768.0f;

} // namespace

CHiddenObjectGameGUIInventory::CHiddenObjectGameGUIInventory(CHiddenObjectGameGUI& hud,
                                                             std::shared_ptr<qlISprite> parent)
    : m_parent(std::move(parent)), m_hud(hud)
{
    qlIEngineFactory* factory = GetEngineFactory();
    const std::shared_ptr<qlITexture> texture = factory ? factory->LoadTexture("gui/panel") : nullptr;
    m_panel = factory ? factory->CreateSpriteFromTexture(texture, 1) : nullptr;
    if (!m_panel)
    {
        return;
    }
    const float width = texture ? static_cast<float>(texture->GetWidth()) : 0.0f;
    const float height = texture ? static_cast<float>(texture->GetHeight()) : 0.0f;
    // The position is the sprite's centre, so half the texture size is added to the left edge and
    // taken off the bottom: a 600 by 100 texture is centred at (428, 718).
    qlV3d position(kPanelLeft + width * 0.5f, kScreenBottom - height * 0.5f, 1.0f);
    m_panel->SetPosition(&position);
    if (m_parent)
    {
        m_parent->AddChild(m_panel);
    }
}

CHiddenObjectGameGUIInventory::~CHiddenObjectGameGUIInventory() = default;

void CHiddenObjectGameGUIInventory::Draw()
{
    if (m_panel)
    {
        m_panel->Draw();
    }
}

} // namespace HV50
