#pragma once

#include <string>
#include <vector>

namespace HV50
{

// The pages of every conversation as a player sees them, watched frame by frame, held against the
// lines the string table gives each conversation a level names: its opening ("<level>-pre",
// "<level>-act<n>-pre"), its sub-scenes' ("<level>-sub<n>") and its closing ("<level>",
// "<level>-act<n>") lines, each "<conversation>c<character>m<page>".
class ConversationLines
{
public:
    // Game thread, after each drawn frame: notes the page on show when it is a new one.
    void Watch();
    // One line per conversation of the levels that did not show every one of its lines in page
    // order, and per page whose text is not its line; empty when all did. A conversation played
    // more than once is held to its lines each time.
    std::string Check(const std::vector<std::string>& levels) const;

private:
    struct Page
    {
        std::string conversation;
        int page = 0;
        std::string key;
        bool textIsTheLine = false;
    };

    std::vector<Page> m_shown;
    std::string m_onShow;
};

} // namespace HV50
