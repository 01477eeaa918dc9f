#pragma once

#include "core/ui/TText.h"
#include "game/framework/qlCHeldWindowKV.h"
#include "game/framework/qlIText.h"

namespace HV50
{

// A view of an engine text window in the window tree, or of one the binding made with CreateText,
// valid while that window lives. A text window the binding made and nobody took as a child is
// deleted when CreateText replaces it; one still unclaimed when the binding goes stays the
// caller's to add or delete (GetComponent).
class qlCTextKV : public qlCHeldWindowKV<qlIText, TText>
{
public:
    explicit qlCTextKV(TText* text) : qlCHeldWindowKV(text) {}

    // A binding over the window when it is a text window, else over nothing.
    static std::shared_ptr<qlIText> Create(TWindow* window);

    int GetLineCount() override;
    qlRect GetTextRect() override;
    void Draw() override;
    void CreateText(const TString& text, int width, int height, int flags, const TString& fontName, int size,
                    qlCColourKV colour) override;
    bool Setup(const TString& text, int width, int height, int flags, const TString& fontName, int size,
               qlCColourKV colour) override;
    void LayoutText() override;
    void SetColour(qlCColourKV* colour) override;
    TString GetText() override;
    void SetText(TString text) override;
    std::uint32_t GetFlags() override;
    void SetFlags(std::uint32_t flags) override;

    TText* GetComponent() const { return m_component; }

private:
    // Deletes the window CreateText made while it has no parent.
    void DropUnclaimedText();

    TText* m_made = nullptr;
};

} // namespace HV50
