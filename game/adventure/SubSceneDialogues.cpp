/*
 * Writes the played sub-scene numbers into the progress text and reads them back; both sides must
 * agree on the blanks and the closing word.
 */
#include "game/adventure/SubSceneDialogues.h"

namespace HV50
{

namespace SubSceneDialogues
{

void Append(TString& progress, const std::vector<int>& played)
{
    // The numbers 2 and 5 give "subSceneDialogue 2 5 End ", and an empty list still writes the
    // word and its end.
    progress += kWord;
    for (int n : played)
    {
        progress += TString::Printf(" %d", n);
    }
    progress += " End ";
}

std::vector<int> Read(const TString& progress)
{
    std::vector<int> played;
    const TString start = TString(kWord) + " ";
    const int at = progress.Find(start);
    if (at < 0)
    {
        return played;
    }
    const int from = at + start.Length();
    const int end = progress.Find("End", 0, from);
    // For that text the cut leaves "2 5 ", whose trailing blank lets the loop end on an empty
    // string after 5.
    TString numbers = progress.Substr(from, end < 0 ? -1 : end - from);
    while (numbers.NotEmpty())
    {
        const int blank = numbers.FindChar(U' ');
        played.push_back(numbers.Substr(0, blank < 0 ? -1 : blank).ToInt());
        // A last number without its blank ends the list.
        if (blank < 0)
        {
            break;
        }
        numbers.Erase(0, blank + 1);
    }
    return played;
}

} // namespace SubSceneDialogues

} // namespace HV50
