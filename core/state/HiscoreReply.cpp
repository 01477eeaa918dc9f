/*
 * Checks replies of the hiscore service and turns them into score rows or table pairs. Both
 * readers empty their output first and then go through CheckHiscoreReply, which parses the text
 * and turns away replies that carry a message or an error. Only its success guarantees the
 * "hiscore" root, which the readers then use without a null test.
 */
#include "core/state/HiscoreReply.h"

#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/XmlFile.h"

namespace HV50
{

namespace
{

TString Text(const TiXmlElement& element, const char* attribute)
{
    const char* value = element.Attribute(attribute);
    return value ? TString(value) : TString();
}

TString ElementText(const TiXmlElement& element)
{
    const char* text = element.GetText();
    return text ? TString(text) : TString();
}

} // namespace

bool CheckHiscoreReply(const char* reply, TiXmlDocument& document, TString& lastMessage)
{
    document.SetValue("hiscore server reply");
    // A null reply is parsed as empty text. The parse result is not tested here; the missing root
    // below is what fails a reply.
    ParseXmlText(document, reply ? reply : "");
    lastMessage = TString();
    const TiXmlElement* root = document.FirstChildElement("hiscore");
    if (!root)
    {
        Log("HiScore XML parsing error!");
        return false;
    }
    // Looked for before "protocolError", so a reply holding both reports only the message.
    if (const TiXmlElement* message = root->FirstChildElement("message"))
    {
        lastMessage = ElementText(*message);
        Log(TString("HiScore User Message: ") + lastMessage);
        return false;
    }
    if (const TiXmlElement* error = root->FirstChildElement("protocolError"))
    {
        const TString text = ElementText(*error);
        Log(TString("HiScore Protocol Error: ") + text);
        if (GetSetting("hiscoreverbose") == "1" && text.NotEmpty())
            lastMessage = text;
        return false;
    }
    return true;
}

bool ReadServerScoreList(const char* reply, std::vector<THiscoreRow>& rows, int& ownIndex,
                         TString& lastMessage)
{
    rows.clear();
    ownIndex = -1;
    TiXmlDocument document;
    if (!CheckHiscoreReply(reply, document, lastMessage))
        return false;
    const TiXmlElement* scores = document.FirstChildElement("hiscore")->FirstChildElement("scores");
    if (!scores)
    {
        Log("HiScores parsed incorrectly");
        return false;
    }
    for (const TiXmlElement* score = scores->FirstChildElement("score"); score;
         score = score->NextSiblingElement("score"))
    {
        THiscoreRow row;
        row.name = Text(*score, "name");
        row.gameData = Text(*score, "data");
        row.version = Text(*score, "ver");
        row.guid = Text(*score, "guid");
        // Only the exact text "true" counts; a missing attribute gives false, overriding the
        // default of true in THiscoreRow.
        row.anonymous = Text(*score, "anonymous") == "true";
        row.score = Text(*score, "score").ToInt();
        row.rank = Text(*score, "rank").ToInt();
        // The size is read before the row is added, so it is this row's index: for the third row,
        // 2. Once set, ownIndex is not replaced by a later match.
        if (ownIndex < 0 && Text(*score, "account") == "true")
            ownIndex = static_cast<int>(rows.size());
        rows.push_back(std::move(row));
    }
    return true;
}

bool ReadServerTableList(const char* reply, std::vector<std::pair<TString, TString>>& tables,
                         TString& lastMessage)
{
    tables.clear();
    TiXmlDocument document;
    if (!CheckHiscoreReply(reply, document, lastMessage))
        return false;
    const TiXmlElement* list = document.FirstChildElement("hiscore")->FirstChildElement("tables");
    // A missing "tables" element fails the call, while an empty one passes and leaves no pairs.
    if (!list)
        return false;
    for (const TiXmlElement* table = list->FirstChildElement("table"); table;
         table = table->NextSiblingElement("table"))
        tables.emplace_back(Text(*table, "table"), Text(*table, "name"));
    return true;
}

} // namespace HV50
