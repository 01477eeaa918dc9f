/*
 * Builds and reads the pieces of the progress text by plain string searches, without a parsed form
 * in between. StoredRunSection cuts the run section out of a stored text, WriteRunSection returns
 * it with a visit added, and FindVisit asks it about an act and sub-scene. The markers carry their
 * own trailing blank and the joins add more, so runs of two blanks are normal and belong to the
 * format.
 */
#include "game/adventure/ProgressText.h"

namespace HV50
{
namespace ProgressText
{
namespace
{

constexpr char kDigits[] = "0123456789";

// "%s %s " and "%s %s %s %s" are how the writer joins its pieces.
TString Join(const TString& a, const TString& b)
{
    return a + " " + b + " ";
}

void AppendActEntryEnd(TString& section, const TString& subSceneToken)
{
    section = section + " " + subSceneToken + " " + kActEnd + " " + kRunEnd;
}

bool HasToken(const TString& text, const TString& token)
{
    // Each piece between blanks is compared whole. Double blanks give empty pieces, which match no
    // real token. The last piece ends at the text's length, and start then passes it, which ends
    // the loop.
    int start = 0;
    const int length = text.Length();
    while (start <= length)
    {
        int blank = text.FindChar(U' ', 0, start);
        if (blank < 0)
        {
            blank = length;
        }
        if (text.Substr(start, blank - start) == token)
        {
            return true;
        }
        start = blank + 1;
    }
    return false;
}

// The act's entry: from the act's name up to the blank before the act end that closes it.
TString ActEntry(const TString& section, const TString& actName)
{
    // The act's name must be present in the section; the callers test that first.
    TString entry = section.Substr(section.Find(actName));
    const int end = entry.Find(kActEnd);
    if (end > 0)
    {
        entry.Erase(end - 1, -1);
    }
    return entry;
}

} // namespace

TString SubSceneToken(int subScene)
{
    // Whatever stands before the first digit is cut, so a minus sign is lost: -1 gives "1,".
    TString token = TString::Printf("%d,", subScene);
    const int digit = token.FindOneOf(kDigits);
    if (digit > 0)
    {
        token.Erase(0, digit);
    }
    return token;
}

TString ActToken(const TString& actName, ActState state)
{
    if (actName.IsEmpty())
    {
        return "1 ";
    }
    // The number runs from the first digit to the end of the name. An open act keeps these digits
    // as they stand, while a finished one passes them through ToInt: act07 gives "07 " when open
    // and "c7 " when finished in a sub-scene.
    const int digit = actName.FindOneOf(kDigits);
    const TString number = digit < 0 ? TString() : actName.Substr(digit);
    switch (state)
    {
    case ActState::FinishedInSubScene:
        return TString::Printf("c%d ", number.ToInt());
    case ActState::FinishedInMainScene:
        return TString::Printf("h%d ", number.ToInt());
    case ActState::Open:
        break;
    }
    return number + " ";
}

TString StoredRunSection(const TString& text)
{
    const int start = text.Find(kRunStart);
    if (start < 0)
    {
        return TString();
    }
    // The search begins at the run start, so a run end standing earlier in the text is passed
    // over.
    const int end = text.Find(kRunEnd, 0, start);
    if (end < 0)
    {
        return TString();
    }
    return text.Substr(start, end + TString(kRunEnd).Length() - start);
}

TString WriteRunSection(const TString& storedSection, const TString& actName, const TString& subSceneToken)
{
    TString section;
    if (storedSection.IsEmpty())
    {
        section = Join(kRunStart, actName);
        AppendActEntryEnd(section, subSceneToken);
        return section;
    }
    section = storedSection;
    if (section.Find(actName) < 0)
    {
        // The run end is taken off before the new entry is added, because AppendActEntryEnd writes
        // it again. The stored section must therefore hold one, as the result of StoredRunSection
        // does.
        section.Erase(section.Find(kRunEnd), -1);
        section = Join(section, actName);
        AppendActEntryEnd(section, subSceneToken);
        return section;
    }
    const TString entry = ActEntry(section, actName);
    // A sub-scene already noted leaves the section unchanged, so repeated visits do not lengthen
    // the text.
    if (HasToken(entry, subSceneToken))
    {
        return section;
    }
    // The act's entry leaves its place (with the act ends before it) and returns at the end.
    const int actEnd = section.Find(kActEnd);
    const int act = section.Find(actName);
    section.Erase(act, actEnd - act < 0 ? -1 : actEnd - act);
    const int firstActEnd = section.Find(kActEnd);
    if (firstActEnd > 0)
    {
        section.Erase(firstActEnd - 1, -1);
    }
    section = Join(section, entry);
    AppendActEntryEnd(section, subSceneToken);
    return section;
}

Visit FindVisit(const TString& storedSection, const TString& actName, const TString& subSceneToken)
{
    Visit visit;
    const int act = storedSection.Find(actName);
    if (actName.IsEmpty() || act < 0)
    {
        return visit;
    }
    visit.actStarted = true;
    TString entry = storedSection.Substr(act);
    // Cutting at the act end keeps tokens of later acts from counting as visits to this one.
    const int end = entry.Find(kActEnd);
    if (end >= 0)
    {
        entry.Erase(end, -1);
    }
    visit.subSceneVisited = HasToken(entry, subSceneToken);
    return visit;
}

StoredAct ReadStoredAct(const TString& text)
{
    StoredAct act;
    const int start = text.Find(kRunStart);
    // At least one character and the blank after it must stand before the run start. In "3
    // subScenesStart " the run start is at 2, and dropping the blank leaves the token "3".
    if (start < 2)
    {
        return act;
    }
    const TString token = text.Substr(0, start - 1);
    act.present = true;
    act.number = static_cast<int>(token.ToULong(0));
    if (token.Length() == 2)
    {
        act.number = token.ToInt(1) + 1;
        act.finishedInMainScene = token.CharAt(0) == U'h';
    }
    return act;
}

} // namespace ProgressText
} // namespace HV50
