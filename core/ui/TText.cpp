/*
 * Shows marked-up text through a graphic laid out for the window's box, and turns clicks on links
 * into button presses. Init reads the style, places the window and calls CreateGraphic, which
 * passes the label on through the virtual SetText. While there is no graphic, drawing, scrolling
 * and text changes do nothing. A link is remembered on mouse down and acted on only if the mouse
 * comes up over the same link.
 */
#include "core/ui/TText.h"

#include "core/base/Log.h"
#include "core/base/TStringFormatter.h"
#include "core/files/TStringTable.h"
#include "core/render/TRenderer2dScope.h"
#include "core/render/TTextGraphic.h"
#include "core/ui/TButton.h"
#include "core/ui/TLuaTable.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"
#include "core/ui/TWindowStyle.h"

namespace HV50
{
namespace
{

void Redraw()
{
    if (TWindowManager* manager = TWindowManager::Instance())
        manager->Invalidate();
}

// Only digits and dots count, so "1.2.3" passes and "-5" does not; an empty label passes as well.
bool IsNumber(const TString& label)
{
    for (int i = 0; i < label.Length(); ++i)
    {
        const char32_t c = label.CharAt(i);
        if (c != U'.' && (c < U'0' || c > U'9'))
            return false;
    }
    return true;
}

// Without a manager or a window script, translation counts as off.
bool TranslationOn()
{
    const TWindowManager* manager = TWindowManager::Instance();
    const TWindowScript* script = manager ? manager->GetWindowScript() : nullptr;
    return script && script->IsLabelTranslation();
}

} // namespace

TText::TText(bool marker)
{
    if (marker)
        AddClassFlags(FlagClassMarker);
}

TText::~TText() = default;

const void* TText::ClassId()
{
    // The address of this static, not its value, identifies the class in IsKindOf.
    static const char id = 0;
    return &id;
}

// "#Play" gives "Play" and "12.5" stays as it is. Without a manager, host or string table, other
// labels come back unchanged too.
TString TText::TranslateLabel(const TString& label)
{
    if (label.CharAt(0) == U'#')
        return label.Substr(1);
    if (IsNumber(label))
        return label;
    TWindowManager* manager = TWindowManager::Instance();
    TWindowManager::THost* host = manager ? manager->GetHost() : nullptr;
    TStringTable* table = host ? host->GetStringTable() : nullptr;
    return table ? table->GetString(label) : label;
}

void TText::Init(const TWindowStyle& style)
{
    const TString name = style.GetString("name", TString());
    TString label = style.GetString("label", TString());
    TString fontName = "__DEFAULT";
    int fontSize = 16;
    TColor colour(0.0f, 1.0f, 0.0f, 1.0f);
    // The font table holds name, size and colour at positions 1, 2 and 3, each with the value set
    // above as its fallback.
    if (const std::unique_ptr<TLuaTable> font = style.GetTable("font"))
    {
        fontName = font->GetStringAt(1, fontName);
        fontSize = static_cast<int>(font->GetNumberAt(2, fontSize));
        colour = font->GetColorAt(3, colour);
    }
    // Tested after the cast to int, so a size of 0.5 ends up as 12 too, not as the default 16.
    if (fontSize == 0)
        fontSize = 12;
    if (!label.IsEmpty() && TranslationOn())
        label = TranslateLabel(label);

    // defflags only stands in when flags is absent; the two are not combined.
    const double defaultFlags = style.GetNumber("defflags", 0);
    const auto flags = static_cast<std::uint32_t>(style.GetNumber("flags", defaultFlags));
    const int padding = static_cast<int>(style.GetNumber("padding", 0));
    const auto rotation = static_cast<float>(style.GetNumber("rotation", 0));
    int pivotX = static_cast<int>(style.GetNumber("rotationOriginX", 0));
    int pivotY = static_cast<int>(style.GetNumber("rotationOriginY", 0));
    const int pivotAlign = static_cast<int>(style.GetNumber("rotationAlign", 0));

    TWindow::Init(style);
    // The same test as in CreateGraphic, so past this point that call does not return early and
    // m_graphic has been set when it is used below.
    if (GetWidth() == 0 || GetHeight() == 0)
    {
        Log(TStringFormatter::Format(
            "ERROR: Attempting to create text window of size(0,0): named '%s', label '%s'", name, label));
        return;
    }
    CreateGraphic(label, GetWidth(), GetHeight(), flags, fontName, fontSize, colour);
    m_graphic->SetLineSpacing(padding);
    // Has to follow TWindow::Init and CreateGraphic: the pivot is worked out from the window's
    // placed size, and SetRotation does nothing without a graphic. With no parent, 0 is passed as
    // the parent's size.
    if (rotation != 0.0f)
    {
        int width = GetWidth();
        int height = GetHeight();
        TWindow* parent = GetParent();
        ResolveAxis(pivotX, width, parent != nullptr, parent ? parent->GetWidth() : 0,
                    (pivotAlign & AlignHCentre) != 0, (pivotAlign & AlignRight) != 0);
        ResolveAxis(pivotY, height, parent != nullptr, parent ? parent->GetHeight() : 0,
                    (pivotAlign & AlignVCentre) != 0, (pivotAlign & AlignBottom) != 0);
        SetRotation(rotation, -pivotX, -pivotY);
    }
}

bool TText::CreateGraphic(const TString& text, int width, int height, std::uint32_t flags,
                          const TString& fontName, int fontSize, const TColor& colour)
{
    if (width == 0 || height == 0)
        return false;
    // The new graphic starts with an empty text and a fresh byte count; SetText below then charges
    // the account for the real text.
    m_graphicHeld = TScriptHeldBytes();
    m_graphic = TTextGraphic::Create(TString(), width, height, flags, fontName, fontSize, colour);
    SetSize(width, height);
    // A virtual call: in a TTextEdit the text becomes the edited text, and its escaped form comes
    // back to TText::SetText.
    SetText(text);
    return true;
}

void TText::OnDraw()
{
    if (!m_graphic)
        return;
    // A named object, so that it lives until Draw has returned.
    const TRenderer2dScope scope;
    const float origin[2] = {0.0f, 0.0f};
    m_graphic->Draw(origin, static_cast<std::uint32_t>(GetHeight()), m_scale, m_alpha, nullptr);
}

void TText::SetScrollPosition(float fraction, float /*second*/)
{
    if (!m_graphic)
        return;
    // With a bottom start line of 10 and a bias of 0.5, fraction 1 asks for 10.5, fraction 0.5 for
    // 5.25 and fraction 0 for 0.
    m_graphic->SetFirstVisibleLine(
        (static_cast<float>(m_graphic->GetBottomStartLine(m_scale)) + m_scrollBias) * fraction);
    Redraw();
}

bool TText::OnMouseDown(const TPoint& point)
{
    // A press beside the links stores an empty string, which makes OnMouseUp leave the release
    // unhandled as well.
    m_pressedLink = m_graphic ? m_graphic->GetLinkAt(point) : TString();
    return !m_pressedLink.IsEmpty();
}

bool TText::OnMouseUp(const TPoint& point)
{
    if (m_pressedLink.IsEmpty())
        return false;
    // Releasing elsewhere cancels the click, but the release still counts as handled because the
    // press was.
    if (m_graphic && m_graphic->GetLinkAt(point) == m_pressedLink)
    {
        TModalWindow* modal = GetModalParent();
        TWindow* command = modal ? modal->FindChild(m_pressedLink, -1) : nullptr;
        // Guards the cast below: the name comes from the text and may belong to a window of
        // another type. Without a modal parent the command is reported as not found.
        if (command && command->IsKindOf(TButton::ClassId()))
            static_cast<TButton*>(command)->DoPress();
        else if (command)
            Log(TStringFormatter::Format("ERROR: Command window %s not a derived class of TButton",
                                         m_pressedLink));
        else
            Log(TStringFormatter::Format("ERROR: Command window %s not found", m_pressedLink));
    }
    m_pressedLink = TString();
    return true;
}

bool TText::OnMouseMove(const TPoint& point)
{
    if (!m_graphic)
        return false;
    // The graphic's answer sets mouse tracking and is also the return value; the redraw is
    // requested either way.
    const bool changed = m_graphic->UpdateHoverLink(&point);
    Redraw();
    SetMouseTracking(changed);
    return changed;
}

bool TText::OnMouseLeave()
{
    // A null point tells the graphic that the mouse is over no link.
    if (m_graphic)
        m_graphic->UpdateHoverLink(nullptr);
    Redraw();
    SetMouseTracking(false);
    return true;
}

void TText::SetText(const TString& text)
{
    // Comparing first spares a new layout, which matters because TTextEdit comes through here on
    // each animation tick, mostly with the same text.
    if (!m_graphic || text == m_graphic->GetText())
        return;
    // A copy, because the graphic's text is replaced before its size is known and a refusal needs
    // the old one back.
    const TString shown = m_graphic->GetText();
    m_graphic->SetText(text);
    if (!m_graphicHeld.ResizeForCaller(m_graphic->HeldBytes()))
    {
        // Laid out only to be measured: a text refused by the account is not kept.
        m_graphic->SetText(shown);
        return;
    }
    if (!shown.IsEmpty())
        Redraw();
}

TString TText::GetText() const
{
    return m_graphic ? m_graphic->GetText() : TString();
}

TRect TText::GetTextRect() const
{
    return m_graphic ? m_graphic->GetExtents(1.0f) : TRect{};
}

void TText::SetRotation(float degrees, int pivotX, int pivotY)
{
    if (m_graphic)
        m_graphic->SetRotation(degrees, pivotX, pivotY);
}

void TText::SetColors(const TColor& colour)
{
    if (!m_graphic)
        return;
    m_graphic->SetColor(colour);
    Redraw();
}

} // namespace HV50
