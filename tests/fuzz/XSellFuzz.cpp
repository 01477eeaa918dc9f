// Feeds arbitrary bytes to the cross-sell page as its XML file, over a page with every window
// the file may name.

#include "core/base/TString.h"
#include "core/ui/TText.h"
#include "core/ui/TXSellWindow.h"
#include "tests/fuzz/FuzzMemoryFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const HV50::TFuzzMemoryFile file("xsell/fuzz.xml", data, size);
    HV50::TXSellWindow page;
    page.SetSize(600, 500);
    page.SetConfig(file.Name());
    // Numbering starts at 1 and includes MaxGames, so descrip1 stands beside xsellbutton1 and each
    // game number has both windows.
    for (int i = 1; i <= HV50::TXSellWindow::MaxGames; ++i)
    {
        auto* text = new HV50::TText();
        text->SetName(HV50::TString::Printf("descrip%d", i));
        page.AddChild(text, true);
        auto* button = new HV50::TWindow();
        button->SetName(HV50::TString::Printf("xsellbutton%d", i));
        button->SetSize(20, 10);
        page.AddChild(button, true);
    }
    for (const char* name : {"centertext1", "centertext2"})
    {
        auto* text = new HV50::TText();
        text->SetName(name);
        page.AddChild(text, true);
    }
    auto* site = new HV50::TWindow();
    site->SetName("gamesite");
    page.AddChild(site, true);
    // Set-up runs after the last AddChild, so every window made above is already on the page when
    // it starts.
    page.SetupXSell();
    // The range goes past both ends of the numbering above: -1, 0 and MaxGames + 1 match no button
    // made here, so the link call also meets numbers outside 1 to MaxGames.
    for (int i = -1; i <= HV50::TXSellWindow::MaxGames + 1; ++i)
        page.LaunchGameLink(i);
    return 0;
}
