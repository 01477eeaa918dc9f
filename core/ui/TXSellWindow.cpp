/*
 * Fills a page of cross-sell games from an XML file and opens the web address behind each of them.
 * The constructor puts two functions into the window script's main state; when the script calls
 * them they reach the window through the static current pointer, never through a pointer of their
 * own. Init stores the file path, SetupXSell loads that file, and SetupFromDocument writes the
 * texts and keeps the links that LaunchGameLink opens later. Links are therefore empty until the
 * page has been filled.
 */
#include "core/ui/TXSellWindow.h"

#include "core/base/Log.h"
#include "core/base/TStringFormatter.h"
#include "core/files/XmlFile.h"
#include "core/ui/LuaBinding.h"
#include "core/ui/LuaRawGlobals.h"
#include "core/ui/TScript.h"
#include "core/ui/TText.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"
#include "core/ui/TWindowStyle.h"

#include <cctype>
#include <cstring>
#include <lua.hpp>
#include <tinyxml.h>

namespace HV50
{
namespace
{

constexpr const char* DefaultColour = "003cff";

// Null when there is no manager or no window script; the constructor and destructor then leave the
// script globals alone.
lua_State* ScriptState()
{
    TWindowManager* manager = TWindowManager::Instance();
    TWindowScript* script = manager ? manager->GetWindowScript() : nullptr;
    return script ? TScript::MainStateOf(script->GetState()) : nullptr;
}

int LuaSetupXSell(lua_State* /*state*/)
{
    if (TXSellWindow* window = TXSellWindow::Current())
        window->SetupXSell();
    return 0;
}

int LuaLaunchGameLink(lua_State* state)
{
    // A missing or nil argument becomes -1, which LaunchGameLink ignores. A fraction is cut, so
    // 2.9 opens game 2.
    if (TXSellWindow* window = TXSellWindow::Current())
        window->LaunchGameLink(static_cast<int>(luaL_optnumber(state, 1, -1)));
    return 0;
}

// A null element and a missing attribute both read as an empty text, so callers need no checks of
// their own.
TString Attribute(const TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return TString(value ? value : "");
}

// Six hexadecimal digits, as the markup's colour takes them; anything else is replaced.
TString SafeColour(const TString& colour)
{
    const char* text = colour.c_str();
    if (std::strlen(text) != 6)
        return DefaultColour;
    // The cast matters because isxdigit is undefined for negative char values, which bytes above
    // 127 can be.
    for (const char* c = text; *c; ++c)
        if (!std::isxdigit(static_cast<unsigned char>(*c)))
            return DefaultColour;
    return colour;
}

} // namespace

TXSellWindow* TXSellWindow::s_current = nullptr;

TXSellWindow::TXSellWindow()
{
    s_current = this;
    if (lua_State* state = ScriptState())
    {
        lua_pushcfunction(state, &LuaBinding::Counted<&LuaSetupXSell>);
        SetGlobalRaw(state, "SetupXSell");
        lua_pushcfunction(state, &LuaBinding::Counted<&LuaLaunchGameLink>);
        SetGlobalRaw(state, "LaunchGameLink");
    }
}

TXSellWindow::~TXSellWindow()
{
    // An older window may die after a newer one has taken over. With A created, then B, destroying
    // A must leave the globals working for B.
    if (s_current != this)
        return;
    // Cleared even when no script state is left, so a copy of either function still held by a
    // script finds no window and does nothing.
    s_current = nullptr;
    if (lua_State* state = ScriptState())
    {
        lua_pushnil(state);
        SetGlobalRaw(state, "SetupXSell");
        lua_pushnil(state);
        SetGlobalRaw(state, "LaunchGameLink");
    }
}

const void* TXSellWindow::ClassId()
{
    // The address is the class's identity; the value is never read.
    static const char id = 0;
    return &id;
}

void TXSellWindow::Init(const TWindowStyle& style)
{
    TWindow::Init(style);
    // The current path is the default, so one given through SetConfig before Init survives a
    // description without "config".
    m_config = style.GetString("config", m_config);
    m_autoexpand = style.GetBool("autoexpand", false);
}

void TXSellWindow::SetupXSell()
{
    TiXmlDocument document;
    const bool parsed = LoadXmlFile(document, m_config);
    SetupFromDocument(document, parsed);
}

void TXSellWindow::SetupFromDocument(const TiXmlDocument& document, bool parsed)
{
    // With no root the steps below still run: no game is read, every game slot is hidden and the
    // windows are arranged.
    const TiXmlElement* root = parsed ? document.FirstChildElement("xsell") : nullptr;
    if (!root)
        Log(TStringFormatter::Format("TXSellWindow: no cross-sell games in %s", m_config));
    int games = 0;
    for (const TiXmlElement* game = root ? root->FirstChildElement("gameinfo") : nullptr;
         game && games < MaxGames; game = game->NextSiblingElement("gameinfo"))
    {
        // Counts the element even if the page has no text window for it, so numbers follow the
        // order in the file.
        ++games;
        TWindow* window = FindChild(TString::Printf("descrip%d", games), -1);
        if (window && window->IsKindOf(TText::ClassId()))
        {
            TString text = Attribute(game, "description");
            const TString linkText = Attribute(game, "linktext");
            if (!linkText.IsEmpty())
                text += TString(" <u><font color=\"") + SafeColour(Attribute(game, "color")) + "\"><a id='" +
                        TString::Printf("xsellbutton%d", games) + "'>" + linkText + "</a></font></u>";
            static_cast<TText*>(window)->SetText(text);
        }
        // There are only seven game slots, so the eighth game's address goes to the site link. A
        // sitelink element, read afterwards, replaces it.
        if (games < MaxGames)
            m_gameLinks[games - 1] = Attribute(game, "link");
        else
            m_siteLink = Attribute(game, "link");
    }
    if (const TiXmlElement* site = root ? root->FirstChildElement("sitelink") : nullptr)
        m_siteLink = Attribute(site, "link");
    else
        Hide("gamesite");
    if (const TiXmlElement* centre = root ? root->FirstChildElement("centertext") : nullptr)
    {
        const char* keys[] = {"text1", "text2"};
        for (int i = 0; i < 2; ++i)
        {
            TWindow* window = FindChild(TString::Printf("centertext%d", i + 1), -1);
            if (window && window->IsKindOf(TText::ClassId()))
                static_cast<TText*>(window)->SetText(Attribute(centre, keys[i]));
        }
    }
    // With three games in the file this hides descrip4 to descrip8 and xsellbutton4 to
    // xsellbutton8.
    for (int number = games + 1; number <= MaxGames; ++number)
    {
        Hide(TString::Printf("descrip%d", number));
        Hide(TString::Printf("xsellbutton%d", number));
    }
    Arrange();
}

void TXSellWindow::Hide(const TString& name)
{
    if (TWindow* window = FindChild(name, -1))
        window->SetFlags(window->GetFlags() & ~static_cast<std::uint32_t>(FlagVisible));
}

void TXSellWindow::Arrange()
{
    // A second call would move them by half their size again.
    if (m_arranged)
        return;
    m_arranged = true;
    std::vector<TString> names;
    for (int number = 1; number < MaxGames; ++number)
        names.push_back(TString::Printf("xsellbutton%d", number));
    for (const char* name : {"sitelogo", "korvanelogo", "gamesite"})
        names.emplace_back(name);
    for (const TString& name : names)
    {
        TWindow* window = FindChild(name, -1);
        if (!window)
            continue;
        // Both corners are converted, so the size is measured in the same space as the position. A
        // window from 100 to 160 across is 60 wide and moves to 70, which puts its centre at 100.
        const TRect screen = window->GetScreenRect();
        TPoint topLeft{screen.left, screen.top};
        TPoint bottomRight{screen.right, screen.bottom};
        if (m_autoexpand && window->GetParent())
        {
            topLeft = window->GetParent()->ScreenToLocal(topLeft);
            bottomRight = window->GetParent()->ScreenToLocal(bottomRight);
        }
        window->SetPosition(topLeft.x - (bottomRight.x - topLeft.x) / 2,
                            topLeft.y - (bottomRight.y - topLeft.y) / 2);
    }
}

void TXSellWindow::LaunchGameLink(int number)
{
    const TString* link = nullptr;
    // Numbers 1 to 7 map to slots 0 to 6.
    if (number >= 1 && number < MaxGames)
        link = &m_gameLinks[number - 1];
    else if (number == 0 || number == MaxGames)
        link = &m_siteLink;
    if (!link)
        return;
    // Only web addresses open.
    const char* text = link->c_str();
    if (std::strncmp(text, "https://", 8) != 0 && std::strncmp(text, "http://", 7) != 0)
    {
        if (!link->IsEmpty())
            Log(TStringFormatter::Format("TXSellWindow: not a web address: %s", *link));
        return;
    }
    if (TWindowManager* manager = TWindowManager::Instance())
        manager->OpenUrl(*link);
}

} // namespace HV50
