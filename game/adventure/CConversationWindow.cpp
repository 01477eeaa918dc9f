/*
 * Shows a conversation page by page through two windows that are children of the same parent.
 * Start counts the page up, looks for a character who has a text for it, beginning with the last
 * speaker, then fills the text and portrait and moves this window to the front. End runs the
 * continuation and takes the "Dialogue" child out of the parent when no character has the page or
 * the text window is missing.
 */
#include "game/adventure/CConversationWindow.h"

#include "core/base/Log.h"
#include "core/ui/TImage.h"
#include "core/ui/TText.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCImageKV.h"
#include "game/framework/qlCTextKV.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIStringTable.h"
#include "game/framework/qlIWindowManager.h"

namespace HV50
{
namespace
{

constexpr std::uint32_t kEnabledFlag = 0x100;

// The name "intro" with character 3 and page 2 gives "introc3m2".
TString PageKey(const TString& name, int character, int page)
{
    return TString::Printf("%sc%dm%d", name.c_str(), character, page);
}

} // namespace

CConversationWindow::CConversationWindow()
{
    // The lambda holds a bare this. m_advance is the last member declared, so it is destroyed
    // before the fields that Start uses.
    m_advance.Bind("conversationAdvance", [this] { Start(); });
    SetSize(1024, 768);
}

CConversationWindow::~CConversationWindow() = default;

TWindow* CConversationWindow::Create()
{
    return new CConversationWindow();
}

const void* CConversationWindow::ClassId()
{
    // The address of Create serves as the class's identity, so ids are compared as pointers.
    return reinterpret_cast<const void*>(&CConversationWindow::Create);
}

bool CConversationWindow::IsKindOf(const void* classId) const
{
    return classId == ClassId() || qlCWindowKV::IsKindOf(classId);
}

void CConversationWindow::Start()
{
    TWindow* textWindow = GetParent()->GetChild("convTxt")->GetEngineWindow();
    if (!textWindow || !textWindow->IsKindOf(TText::ClassId()))
    {
        // Waiting for a page that can never show would hold the level forever.
        Log(TString::Printf("CConversationWindow::Start: no convTxt text window; conversation %s ends",
                            m_name.c_str()));
        End();
        return;
    }
    const std::shared_ptr<qlIText> text = qlCTextKV::Create(textWindow);
    text->SetFlags(text->GetFlags() | kEnabledFlag);
    // Counted only after the window check; from 0, as after ResetPage, the first page asked for is
    // 1.
    ++m_page;

    const std::shared_ptr<qlIStringTable> strings = GetPlatform()->CreateStringTable();
    // The table answers an unknown key with this text, so equality with it means that the
    // character has no such page.
    const TString missing = strings->GetMissingText();
    TString page = strings->GetString(PageKey(m_name, m_character, m_page));
    const int firstTried = m_character;
    while (page == missing)
    {
        // Characters run from 1 to 16 and wrap: a search from 15 tries 16, 1, 2 and so on. Back at
        // 15, all sixteen have failed and the conversation ends.
        m_character = m_character == kCharacterCount ? 1 : m_character + 1;
        if (m_character == firstTried)
        {
            End();
            return;
        }
        page = strings->GetString(PageKey(m_name, m_character, m_page));
    }
    text->SetText(page);
    text->LayoutText();
    ShowPortrait();
    RaiseAboveSiblings();
}

void CConversationWindow::RaiseAboveSiblings()
{
    // The level made this window before its scene, boards and HUD; a page read under them
    // could not be read at all.
    TWindow* parent = TWindow::GetParent();
    // The first child is the top-most one, so a window already there is not detached and added
    // again on each page.
    if (!parent || *parent->GetChildren().Begin() == this)
    {
        return;
    }
    parent->RemoveChild(this);
    parent->AddChild(this, false);
}

void CConversationWindow::ShowPortrait()
{
    const std::shared_ptr<qlIImage> portrait = GetChildAsImage("convMugShotImg");
    if (!portrait->GetEngineWindow())
    {
        return;
    }
    const auto texture = GetEngineFactory()->LoadTexture(TString::Printf("conversation/character%d", m_character));
    // A character without a texture leaves the previous portrait on show.
    if (texture)
    {
        portrait->SetTexture(texture, 1.0f);
    }
}

std::shared_ptr<qlIImage> CConversationWindow::GetChildAsImage(const TString& name)
{
    TWindow* found = GetParent()->GetChild(name)->GetEngineWindow();
    // The downcast is valid only after the class check.
    const bool isImage = found && found->IsKindOf(TImage::ClassId());
    return std::make_shared<qlCImageKV>(isImage ? static_cast<TImage*>(found) : nullptr);
}

void CConversationWindow::End()
{
    if (m_continuation)
    {
        m_continuation->Invoke();
    }
    const std::shared_ptr<qlCWindowKV> parent = GetParent();
    const std::shared_ptr<qlCWindowKV> dialogue = parent->GetChild("Dialogue");
    if (!dialogue->GetEngineWindow())
    {
        return;
    }
    parent->RemoveChild(dialogue);
    GetWindowManager()->DestroyWindow(dialogue);
}

} // namespace HV50
