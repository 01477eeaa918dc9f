#pragma once

#include "core/base/TString.h"
#include "core/ui/TWindow.h"

class TiXmlDocument;

namespace HV50
{

// The cross-sell page (the window type "XSellWindow"): fills the description texts and arranges
// the buttons and logos that its own description provides, by name, from an XML file of up to
// eight games. The newest one is what the window script's SetupXSell() and LaunchGameLink(n)
// act on; they do nothing once it is gone.
class TXSellWindow : public TWindow
{
public:
    static constexpr int MaxGames = 8;

    // Binds the two script globals to this window.
    TXSellWindow();
    // Unbinds them when they are still this window's.
    ~TXSellWindow() override;

    static const void* ClassId();
    // The create function of the window type "XSellWindow".
    static TWindow* Create() { return new TXSellWindow(); }
    const char* GetClassName() const override { return "TXSellWindow"; }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || TWindow::IsKindOf(classId);
    }

    // Reads "config" and "autoexpand".
    void Init(const TWindowStyle& style) override;

    // Reads the configured file and fills the page; a missing or damaged file hides the games.
    void SetupXSell();
    // Fills the page from a parsed document (an unparsed one counts as no games).
    void SetupFromDocument(const TiXmlDocument& document, bool parsed);
    // 1 to 7 a game's address, 0 or 8 the site's; others open nothing.
    void LaunchGameLink(int number);

    const TString& GetSiteLink() const { return m_siteLink; }
    void SetConfig(const TString& config) { m_config = config; }

    // The newest cross-sell window, null when it is gone.
    static TXSellWindow* Current() { return s_current; }

private:
    // Hides the window of that name when it exists.
    void Hide(const TString& name);
    // Moves the named windows so that their described positions become their centres, once.
    void Arrange();

    static TXSellWindow* s_current;

    TString m_gameLinks[MaxGames - 1];
    TString m_siteLink;
    TString m_config = "xsell/xsell.xml";
    bool m_autoexpand = false;
    bool m_arranged = false;
};

} // namespace HV50
