/*
 * Builds the XML texts for scores and medals and enciphers them for sending. The builders assemble
 * a TinyXML element tree and Print turns it into text; EncodePayload works on finished text, so a
 * caller builds first and encodes after. Medals go through MedalElement in the payloads and in the
 * bare element text alike, so a change there alters them all.
 */
#include "core/state/HiscorePayload.h"

#include "core/base/TCrypt.h"

#include <string>
#include <tinyxml.h>

namespace HV50
{

namespace
{

constexpr const char* kHeader = "<?xml version=\"1.0\"?>\n";

TiXmlElement MedalElement(const TMedal& medal, bool withType)
{
    TiXmlElement element("medal");
    element.SetAttribute("name", medal.name.c_str());
    element.SetAttribute("per", medal.type.c_str());
    if (withType && medal.type == "type")
        element.SetAttribute("type", medal.mode.c_str());
    return element;
}

void AppendMedals(TiXmlElement& parent, const std::vector<TMedal>& medals, bool withType)
{
    for (const TMedal& medal : medals)
        parent.InsertEndChild(MedalElement(medal, withType));
}

TString Print(const TiXmlElement& element, bool compact)
{
    TiXmlPrinter printer;
    // The printer indents and breaks lines by default; emptying both strings joins the elements
    // without white space.
    if (compact)
    {
        printer.SetIndent("");
        printer.SetLineBreak("");
    }
    element.Accept(&printer);
    return printer.CStr();
}

void SetIfNotEmpty(TiXmlElement& element, const char* attribute, const TString& value)
{
    if (value.NotEmpty())
        element.SetAttribute(attribute, value.c_str());
}

} // namespace

TString MedalElementText(const std::vector<TMedal>& medals, bool withType)
{
    TString text;
    for (const TMedal& medal : medals)
        text += Print(MedalElement(medal, withType), true);
    return text;
}

TString BuildScorePayload(const THiscoreRow& row, const TString& account, const TString& password,
                          const TString& table, const TString& gameHandle, const std::vector<TMedal>* medals)
{
    TiXmlElement score("score");
    score.SetAttribute("guid", row.guid.c_str());
    SetIfNotEmpty(score, "name", account);
    SetIfNotEmpty(score, "password", password);
    score.SetAttribute("type", table.c_str());
    SetIfNotEmpty(score, "game", gameHandle);
    // Written without a test, unlike the optional texts around it, so a score of 0 is still sent.
    score.SetAttribute("score", row.score);
    SetIfNotEmpty(score, "data", row.gameData);
    SetIfNotEmpty(score, "ver", row.version);
    if (medals)
        AppendMedals(score, *medals, false);
    return TString(kHeader) + Print(score, false);
}

TString BuildMedalPayload(const TString& account, const TString& password, const TString& gameHandle,
                          const std::vector<TMedal>& medals)
{
    TiXmlElement list("medals");
    // Name and password are written even when empty here, whereas the score payload leaves empty
    // ones out.
    list.SetAttribute("name", account.c_str());
    list.SetAttribute("password", password.c_str());
    SetIfNotEmpty(list, "game", gameHandle);
    AppendMedals(list, medals, true);
    return TString(kHeader) + Print(list, false);
}

TString EncodePayload(TCrypt& cipher, const TString& payload)
{
    const int length = payload.ByteLength();
    // Called without a buffer, Encrypt reports the size it needs; the second call fills a buffer
    // of that size and must return 0. Either failure gives an empty text.
    const std::int32_t needed = cipher.Encrypt(payload.c_str(), length, nullptr, 0, true);
    if (needed <= 0)
        return TString();
    std::string text(static_cast<std::size_t>(needed), '\0');
    if (cipher.Encrypt(payload.c_str(), length, text.data(), needed, true) != 0)
        return TString();
    // The base64 text ends with a NUL, which TString stops at.
    return TString(text.c_str());
}

} // namespace HV50
