/*
 * Turns hiscore records into the bytes of their file and back. Encoding builds the XML text,
 * enciphers it and appends the enciphered checksum of the result; decoding splits the trailer off
 * first, and deciphers and parses the body only once the checksum agrees. Text attributes pass
 * through WritableText on the way out, and ParseHiscoreText picks a reader for each top-level
 * element by its name. Nothing is kept here between calls; the caller supplies the cipher and the
 * data.
 */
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
// The four checksum bytes take eight once enciphered; the reader splits the file by this size.
constexpr std::size_t kTrailerSize = 8;

// Works on the enciphered bytes. For the body 01 02 03 04 05 the fifth byte falls on slot 0 again,
// giving 04 02 03 04.
std::array<char, 4> Checksum(const std::string& body)
{
    std::array<char, 4> sum{};
    for (std::size_t i = 0; i < body.size(); ++i)
        sum[i % 4] = static_cast<char>(sum[i % 4] ^ body[i]);
    return sum;
}

// A missing attribute reads as empty text, which is why the writer can leave empty ones out of a
// row.
TString Text(const TiXmlElement& element, const char* attribute)
{
    const char* value = element.Attribute(attribute);
    return value ? TString(value) : TString();
}

int Number(const TiXmlElement& element, const char* attribute)
{
    return Text(element, attribute).ToInt();
}

// A later record for the same player replaces the earlier one.
void ReadAccount(const TiXmlElement& element, THiscoreData& data)
{
    data.accounts[Text(element, "player").c_str()] = {Text(element, "name"), Text(element, "pass")};
}

// Rows keep the order and ranks of the file. Of two tables with the same name, the later one that
// has rows wins.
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
    // Unlike a score table, a list without medals is stored too, and replaces an earlier list of
    // the same player.
    data.medals[player.c_str()] = std::move(medals);
}

void Append(std::string& text, const TiXmlElement& element)
{
    TiXmlPrinter printer;
    element.Accept(&printer);
    text += printer.CStr();
}

// The length of the well-formed UTF-8 character at offset i (no overlong forms, no surrogates,
// nothing past U+10FFFF), or 0.
std::size_t WellFormedLength(const std::string& text, std::size_t i)
{
    // Past the end this gives 0, which lies below every continuation range, so a character cut off
    // by the end of the text is refused without reading outside it.
    const auto byte = [&](std::size_t k)
    { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    const unsigned lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned low = 0x80; // the range of the second byte
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;   // no overlong form
        high = lead == 0xED ? 0x9F : high; // no surrogate
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;   // no overlong form
        high = lead == 0xF4 ? 0x8F : high; // nothing past U+10FFFF
    }
    // A lead byte that fits no case leaves the length 0: the loop is skipped and 0 returned. E2 82
    // AC passes with 3; C3 22 fails, as 22 lies below 80.
    for (std::size_t k = 1; k < length; ++k)
    {
        const unsigned next = byte(i + k);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

// The text as the file can hold it, so that whatever was loaded reads back after a save: the
// reader takes the file as UTF-8, and a byte that starts no well-formed character would swallow
// the bytes after it, the closing quote included. Such a byte is written as U+FFFD.
std::string WritableText(const TString& value)
{
    const std::string text = value.c_str();
    std::string writable;
    writable.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        const std::size_t length = WellFormedLength(text, i);
        if (length == 0)
        {
            writable += "\xEF\xBF\xBD";
            // Only the bad byte is skipped, so what follows gets its own check: 41 C3 22 becomes
            // 41 EF BF BD 22, with the quote kept.
            ++i;
            continue;
        }
        writable.append(text, i, length);
        i += length;
    }
    return writable;
}

void SetText(TiXmlElement& element, const char* attribute, const TString& value)
{
    element.SetAttribute(attribute, WritableText(value));
}

void SetIfNotEmpty(TiXmlElement& element, const char* attribute, const TString& value)
{
    if (value.NotEmpty())
        SetText(element, attribute, value);
}

// The maps are walked in key order, so equal data gives equal text. A table without rows is
// written as an empty element, which ReadTable drops again.
std::string BuildText(const THiscoreData& data)
{
    std::string text = kHeader;
    for (const auto& [player, account] : data.accounts)
    {
        TiXmlElement user("user");
        SetText(user, "player", player.c_str());
        SetText(user, "name", account.account);
        SetText(user, "pass", account.password);
        Append(text, user);
    }
    for (const auto& [name, rows] : data.tables)
    {
        TiXmlElement table("score");
        SetText(table, "name", name.c_str());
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
        SetText(list, "user", player.c_str());
        for (const TMedal& medal : medals)
        {
            TiXmlElement element("medal");
            SetText(element, "medalname", medal.name);
            SetText(element, "type", medal.type);
            SetText(element, "mode", medal.mode);
            SetText(element, "gameData", medal.gameData);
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
    // The elements stand side by side with no common root. The data is first touched here, after
    // the whole text has parsed.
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
    // The deciphered trailer may be longer than the checksum, so only its first four bytes count;
    // a shorter one is taken as damage.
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
    // The reader stops at this NUL, so bytes the cipher may add behind the text never reach the
    // parser.
    text += '\0';
    std::string bytes = EncipherBytes(cipher, text);
    if (bytes.empty())
        return std::string();
    const std::array<char, 4> sum = Checksum(bytes);
    // Built with an explicit length, since a checksum byte can be zero.
    const std::string trailer = EncipherBytes(cipher, std::string(sum.data(), sum.size()));
    // With any other length the reader would split the file in the wrong place. The empty result
    // means failure and is no file to write.
    if (trailer.size() != kTrailerSize)
        return std::string();
    return bytes + trailer;
}

} // namespace HV50
