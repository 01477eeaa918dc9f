/*
 * Gives the game a text window, either one found in the tree or one made by CreateText.
 * m_component is the window that the calls act on, and m_made remembers the one made here until it
 * is replaced. Held guards each operation, so a binding over nothing yields zero, empty or false
 * results.
 */
#include "game/framework/qlCTextKV.h"

#include "core/render/TTextGraphic.h"

namespace HV50
{

std::shared_ptr<qlIText> qlCTextKV::Create(TWindow* window)
{
    // The class test must come before the cast, since static_cast checks nothing at run time.
    const bool isText = window && window->IsKindOf(TText::ClassId());
    return std::make_shared<qlCTextKV>(isText ? static_cast<TText*>(window) : nullptr);
}

void qlCTextKV::DropUnclaimedText()
{
    // A parent means that the window tree has taken the window, so only an orphan is deleted.
    // m_component is cleared first when it names the same window, so it is not left dangling.
    if (m_made && !m_made->GetParent())
    {
        if (m_component == m_made)
        {
            m_component = nullptr;
        }
        delete m_made;
    }
    m_made = nullptr;
}

int qlCTextKV::GetLineCount()
{
    TText* text = Held("GetLineCount");
    // The graphic is tested as well as the window, so a text window without one reports 0 lines.
    return text && text->GetGraphic() ? text->GetGraphic()->GetLineCount() : 0;
}

qlRect qlCTextKV::GetTextRect()
{
    TText* text = Held("GetTextRect");
    return text ? qlRect(text->GetTextRect()) : qlRect();
}

void qlCTextKV::Draw()
{
    if (TText* text = Held("Draw"))
    {
        text->OnDraw();
    }
}

void qlCTextKV::CreateText(const TString& text, int width, int height, int flags, const TString& fontName,
                           int size, qlCColourKV colour)
{
    // The old window has to go before m_made is overwritten, or its last record here would be
    // lost. Setup then works on the new one through m_component.
    DropUnclaimedText();
    m_made = new TText(false);
    m_component = m_made;
    Setup(text, width, height, flags, fontName, size, colour);
}

bool qlCTextKV::Setup(const TString& text, int width, int height, int flags, const TString& fontName,
                      int size, qlCColourKV colour)
{
    TText* window = Held("Setup");
    return window && window->CreateGraphic(text, width, height, static_cast<std::uint32_t>(flags), fontName,
                                           size, colour);
}

void qlCTextKV::LayoutText()
{
    // The graphic lays each new text out as it is set; nothing waits for a later layout.
    Held("LayoutText");
}

void qlCTextKV::SetColour(qlCColourKV* colour)
{
    TText* text = Held("SetColour");
    if (text && colour)
    {
        text->SetColors(*colour);
    }
}

TString qlCTextKV::GetText()
{
    TText* text = Held("GetText");
    return text ? text->GetText() : TString();
}

void qlCTextKV::SetText(TString value)
{
    if (TText* text = Held("SetText"))
    {
        text->SetText(value);
    }
}

std::uint32_t qlCTextKV::GetFlags()
{
    TText* text = Held("GetFlags");
    return text ? text->GetFlags() : 0;
}

void qlCTextKV::SetFlags(std::uint32_t flags)
{
    if (TText* text = Held("SetFlags"))
    {
        text->SetFlags(flags);
    }
}

} // namespace HV50
