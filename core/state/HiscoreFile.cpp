#include "core/state/HiscoreFile.h"

#include "core/files/XmlFile.h"
#include "core/state/PlayerFiles.h"

#include <array>
#include <tinyxml.h>

namespace HV50
{

namespace
{

constexpr const char* kHeader = "<?xml version=\"1.0\"?>\n";
constexpr std::size_t kTrailerSize = 8;

std::array<char, 4> Checksum(const std::string& body)
{
    std::array<char, 4> sum{};
    for (std::size_t i = 0; i < body.size(); ++i)
        sum[i % 4] = static_cast<char>(sum[i % 4] ^ body[i]);
    return sum;
}

TString Text(const TiXmlElement& element, const char* attribute)
{
    const char* value = element.Attribute(attribute);
    return value ? TString(value) : TString();
}

int Number(const TiXmlElement& element, const char* attribute)
{
    return Text(element, attribute).ToInt();
}

void ReadAccount(const TiXmlElement& element, THiscoreData& data)
{
    data.accounts[Text(element, "player").c_str()] = {Text(element, "name"), Text(element, "pass")};
}

void ReadTable(const TiXmlElement& element, THiscoreData& data)
{
    std::vector<THiscoreRow> rows;
    for (const TiXmlElement* row = element.FirstChildElement("row"); row;
         row = row->NextSiblingElement("row"))
    {
        THiscoreRow entry;
        entry.rank = Number(*row, "rank");
        entry.score = Number(*row, "score");
        entry.submitted = Number(*row, "submit") > 0;
        entry.guid = Text(*row, "guid");
        entry.name = Text(*row, "name");
        entry.gameData = Text(*row, "gameData");
        entry.version = Text(*row, "version");
        rows.push_back(std::move(entry));
    }
    if (!rows.empty())
        data.tables[Text(element, "name").c_str()] = std::move(rows);
}

void ReadMedals(const TiXmlElement& element, THiscoreData& data)
{
    const TString player = Text(element, "user");
    if (player.IsEmpty())
        return;
    std::vector<TMedal> medals;
    for (const TiXmlElement* medal = element.FirstChildElement("medal"); medal;
         medal = medal->NextSiblingElement("medal"))
    {
        medals.push_back({Text(*medal, "medalname"), Text(*medal, "type"), Text(*medal, "mode"),
                          Text(*medal, "gameData"), Number(*medal, "submit") > 0});
    }
    data.medals[player.c_str()] = std::move(medals);
}

void Append(std::string& text, const TiXmlElement& element)
{
    TiXmlPrinter printer;
    element.Accept(&printer);
    text += printer.CStr();
}

void SetIfNotEmpty(TiXmlElement& element, const char* attribute, const TString& value)
{
    if (value.NotEmpty())
        element.SetAttribute(attribute, value.c_str());
}

std::string BuildText(const THiscoreData& data)
{
    std::string text = kHeader;
    for (const auto& [player, account] : data.accounts)
    {
        TiXmlElement user("user");
        user.SetAttribute("player", player.c_str());
        user.SetAttribute("name", account.account.c_str());
        user.SetAttribute("pass", account.password.c_str());
        Append(text, user);
    }
    for (const auto& [name, rows] : data.tables)
    {
        TiXmlElement table("score");
        table.SetAttribute("name", name.c_str());
        for (const THiscoreRow& entry : rows)
        {
            TiXmlElement row("row");
            row.SetAttribute("rank", entry.rank);
            row.SetAttribute("score", entry.score);
            row.SetAttribute("submit", entry.submitted ? 1 : 0);
            SetIfNotEmpty(row, "guid", entry.guid);
            SetIfNotEmpty(row, "name", entry.name);
            SetIfNotEmpty(row, "gameData", entry.gameData);
            SetIfNotEmpty(row, "version", entry.version);
            table.InsertEndChild(row);
        }
        Append(text, table);
    }
    for (const auto& [player, medals] : data.medals)
    {
        TiXmlElement list("medals");
        list.SetAttribute("user", player.c_str());
        for (const TMedal& medal : medals)
        {
            TiXmlElement element("medal");
            element.SetAttribute("medalname", medal.name.c_str());
            element.SetAttribute("type", medal.type.c_str());
            element.SetAttribute("mode", medal.mode.c_str());
            element.SetAttribute("gameData", medal.gameData.c_str());
            element.SetAttribute("submit", medal.submitted ? 1 : 0);
            list.InsertEndChild(element);
        }
        Append(text, list);
    }
    return text;
}

} // namespace

bool ParseHiscoreText(const char* text, THiscoreData& data)
{
    TiXmlDocument document;
    document.SetValue("hiscore.dat");
    if (!ParseXmlText(document, text))
        return false;
    for (const TiXmlElement* element = document.FirstChildElement(); element;
         element = element->NextSiblingElement())
    {
        const std::string name = element->ValueStr();
        if (name == "user")
            ReadAccount(*element, data);
        else if (name == "score")
            ReadTable(*element, data);
        else if (name == "medals")
            ReadMedals(*element, data);
    }
    return true;
}

THiscoreFileState DecodeHiscoreFile(const std::string& bytes, TCrypt& cipher, THiscoreData& data)
{
    if (bytes.size() <= kTrailerSize)
        return THiscoreFileState::Empty;
    const std::string body = bytes.substr(0, bytes.size() - kTrailerSize);
    const std::string trailer = DecipherBytes(cipher, bytes.substr(bytes.size() - kTrailerSize));
    const std::array<char, 4> sum = Checksum(body);
    if (trailer.size() < sum.size() || trailer.compare(0, sum.size(), sum.data(), sum.size()) != 0)
        return THiscoreFileState::Damaged;
    // The text ends at its first NUL (c_str stops there).
    if (!ParseHiscoreText(DecipherBytes(cipher, body).c_str(), data))
        return THiscoreFileState::Unreadable;
    return THiscoreFileState::Loaded;
}

std::string EncodeHiscoreFile(const THiscoreData& data, TCrypt& cipher)
{
    std::string text = BuildText(data);
    text += '\0';
    std::string bytes = EncipherBytes(cipher, text);
    if (bytes.empty())
        return std::string();
    const std::array<char, 4> sum = Checksum(bytes);
    const std::string trailer = EncipherBytes(cipher, std::string(sum.data(), sum.size()));
    if (trailer.size() != kTrailerSize)
        return std::string();
    return bytes + trailer;
}

} // namespace HV50
