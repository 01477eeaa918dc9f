/*
 * Records the conversation pages that appear on screen and compares them with the lines in the
 * string table. Watch appends a page whenever the key on show changes; Check later groups the
 * record by conversation, splits it into showings and compares each with the keys LinesOf read
 * from the XML file. The record is never cleared, so one object covers everything watched since it
 * was made.
 */
#include "tests/game/e2e/ConversationLines.h"

#include "core/ui/TText.h"
#include "game/adventure/CConversationWindow.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIStringTable.h"
#include "tests/game/e2e/LevelScenario.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

namespace HV50
{
namespace
{

struct Line
{
    int page = 0;
    std::string key;
};

// The conversations of the levels and their lines in page order, read from the demo's string
// table as the build put it into the asset folder.
std::map<std::string, std::vector<Line>> LinesOf(const std::vector<std::string>& levels)
{
    std::ifstream file("assets/strings.xml", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(file), {});
    const std::regex label("<Row><Cell><Data>([^<]+)</Data>");
    // The first group is greedy, so the split falls at the last "c<number>m<number>":
    // "harbour-act1-prec2m3" gives the conversation "harbour-act1-pre" and page 3.
    const std::regex pageKey("(.+)c([0-9]+)m([0-9]+)");
    const std::regex levelPart("(-act[0-9]+)?(-pre|-sub[0-9]+)?");
    const std::set<std::string> named(levels.begin(), levels.end());
    std::map<std::string, std::vector<Line>> lines;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), label); it != std::sregex_iterator(); ++it)
    {
        const std::string key = (*it)[1];
        std::smatch parts;
        if (!std::regex_match(key, parts, pageKey))
            continue;
        const std::string conversation = parts[1];
        // Without a '-', find returns npos and substr keeps the whole name, so a closing
        // conversation named just after its level also counts.
        const std::string level = conversation.substr(0, conversation.find('-'));
        if (named.count(level) && std::regex_match(conversation.substr(level.size()), levelPart))
            lines[conversation].push_back({std::stoi(parts[3]), key});
    }
    // The table may list pages in any order; lines with equal page numbers keep the table's order.
    for (auto& [conversation, pages] : lines)
        std::stable_sort(pages.begin(), pages.end(),
                         [](const Line& a, const Line& b) { return a.page < b.page; });
    return lines;
}

// Each key brings its own leading space, so the result follows straight after "showed" or "are".
std::string Keys(const std::vector<std::string>& keys)
{
    std::string out;
    for (const std::string& key : keys)
        out += " " + key;
    return out.empty() ? " nothing" : out;
}

} // namespace

void ConversationLines::Watch()
{
    CConversationWindow* conversation = OpenConversation();
    if (!conversation || conversation->GetPage() == 0)
    {
        // Forgetting the key makes the same page count as new when its conversation opens again.
        m_onShow.clear();
        return;
    }
    const std::string name = conversation->GetConversationName().c_str();
    const std::string key = name + "c" + std::to_string(conversation->GetCharacter()) + "m" +
                            std::to_string(conversation->GetPage());
    if (key == m_onShow)
        return;
    m_onShow = key;
    TWindow* text = conversation->FindChild("convTxt", -1);
    const std::shared_ptr<qlIStringTable> strings = GetPlatform()->CreateStringTable();
    const bool textIsTheLine = text && text->IsKindOf(TText::ClassId()) &&
                               static_cast<TText*>(text)->GetText() == strings->GetString(key.c_str());
    m_shown.push_back({name, conversation->GetPage(), key, textIsTheLine});
}

std::string ConversationLines::Check(const std::vector<std::string>& levels) const
{
    std::string failures;
    for (const auto& [conversation, lines] : LinesOf(levels))
    {
        std::vector<std::string> expected;
        for (const Line& line : lines)
            expected.push_back(line.key);
        // Each showing begins again at page 1.
        std::vector<std::vector<std::string>> showings;
        int lastPage = 0;
        for (const Page& page : m_shown)
        {
            if (page.conversation != conversation)
                continue;
            // A page number that does not rise starts a new showing: pages 1, 2, 3, 1, 2 become
            // {1, 2, 3} and {1, 2}, and the second is reported as short.
            if (showings.empty() || page.page <= lastPage)
                showings.emplace_back();
            showings.back().push_back(page.key);
            lastPage = page.page;
            if (!page.textIsTheLine)
                failures += page.key + " showed another text than its line\n";
        }
        // A conversation that never appeared gets one empty showing, so the comparison below
        // reports it as having shown "nothing".
        if (showings.empty())
            showings.emplace_back();
        for (const std::vector<std::string>& shown : showings)
            if (shown != expected)
                failures +=
                    conversation + " showed" + Keys(shown) + "; its lines are" + Keys(expected) + "\n";
    }
    return failures;
}

} // namespace HV50
