#pragma once

#include "core/base/TString.h"
#include "game/adventure/CLuaGlobalHandle.h"
#include "game/framework/qlCWindowKV.h"

#include <memory>

namespace HV50
{

class qlIImage;

// A conversation shown one page at a time: each page is a string-table text under the key
// "<name>c<character>m<page>", with the portrait "conversation/character<character>" of the
// character who speaks it. The text and portrait windows are the parent's children "convTxt" and
// "convMugShotImg". When no character has a next page the conversation ends: the continuation
// runs and the window removes itself. The Lua global conversationAdvance shows the next page of
// the newest conversation window.
class CConversationWindow : public qlCWindowKV
{
public:
    // Run once when a conversation (or a reward screen) ends.
    class FncContinue
    {
    public:
        virtual ~FncContinue() = default;
        virtual void Invoke() = 0;
    };

    static constexpr int kCharacterCount = 16;

    CConversationWindow();
    ~CConversationWindow() override;

    static TWindow* Create();
    static const void* ClassId();
    const char* GetClassName() const override { return "CConversationWindow"; }
    bool IsKindOf(const void* classId) const override;

    // Shows the next page, or ends the conversation.
    void Start();

    void SetConversationName(const TString& name) { m_name = name; }
    const TString& GetConversationName() const { return m_name; }
    void ResetPage() { m_page = 0; }
    // Replaces (and deletes) any earlier continuation.
    void SetContinuation(std::unique_ptr<FncContinue> continuation) { m_continuation = std::move(continuation); }
    int GetCharacter() const { return m_character; }
    int GetPage() const { return m_page; }

private:
    // The child of the parent as an image binding; one over nothing when it is no image window.
    std::shared_ptr<qlIImage> GetChildAsImage(const TString& name);
    void ShowPortrait();
    // Makes this window its parent's top-most child, so the page draws over the scene.
    void RaiseAboveSiblings();
    // Runs the continuation and takes the "Dialogue" window out of the tree.
    void End();

    std::unique_ptr<FncContinue> m_continuation;
    TString m_name = "dialogue";
    int m_character = 1;
    int m_page = 0;
    CLuaGlobalHandle m_advance;
};

} // namespace HV50
