/*
 * Loads label and text pairs from spreadsheet XML and formats them for display. Load reads a file,
 * unpacks it if needed and passes the text to AddRows, which cuts out rows and cells by plain text
 * search and stores the decoded pairs in the entry map. GetString and Format then look a label up
 * there and fill in its percent escapes. Loading adds to the map and a later row replaces an
 * earlier one with the same label, so the order in which files are loaded decides which text wins.
 */
#include "core/files/TStringTable.h"

#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/FileGate.h"
#include "core/files/TFile.h"
#include "core/files/TFileIndex.h"
#include "core/files/ZxmlContainer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace HV50
{

namespace
{

constexpr const char* kMissing = "#####";

// Zero, surrogates and values above 0x10FFFF append nothing. DecodeCell still counts such a
// reference as decoded, so "&#0;" vanishes from the text.
void AppendUtf8(std::string& out, unsigned long codePoint)
{
    if (codePoint == 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return;
    const TString encoded(static_cast<char32_t>(codePoint));
    out += encoded.c_str();
}

// The character data of a cell: the five predefined entities and numeric character references
// are decoded; an "&" that starts neither is kept as it stands.
TString DecodeCell(std::string_view data)
{
    static const struct
    {
        std::string_view name;
        char character;
    } entities[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};

    std::string out;
    size_t pos = 0;
    // The first ";" at or after pos, looked up again only once pos passes it, so that a cell of
    // many "&" and no ";" costs one scan instead of one per "&".
    size_t nextSemicolon = data.find(';');
    while (pos < data.size())
    {
        const char c = data[pos];
        if (nextSemicolon != std::string_view::npos && nextSemicolon < pos)
            nextSemicolon = data.find(';', pos);
        const size_t semicolon = c == '&' ? nextSemicolon : std::string_view::npos;
        if (semicolon == std::string_view::npos)
        {
            out += c;
            ++pos;
            continue;
        }
        // The name is what stands between "&" and the next ";": "&amp;" gives "amp", "&#65;" gives
        // "#65". In "R&D; x" the name "D" matches nothing, so the "&" is copied and scanning goes
        // on one character later.
        const std::string_view name = data.substr(pos + 1, semicolon - pos - 1);
        bool decoded = false;
        for (const auto& entity : entities)
        {
            if (name == entity.name)
            {
                out += entity.character;
                decoded = true;
            }
        }
        if (!decoded && name.size() > 1 && name[0] == '#')
        {
            // "&#x41;" leaves the digits "41", read in base 16 as 65, the letter "A"; "&#65;"
            // gives the same in base 10.
            const bool hex = name[1] == 'x';
            const std::string digits(name.substr(hex ? 2 : 1));
            char* end = nullptr;
            const unsigned long codePoint = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            // The whole text must be consumed, and its first character must be a digit because
            // strtoul would also accept leading spaces or a sign. A number too large for strtoul
            // comes back as its maximum, which AppendUtf8 drops.
            decoded = !digits.empty() && *end == '\0' && std::isxdigit(static_cast<unsigned char>(digits[0]));
            if (decoded)
                AppendUtf8(out, codePoint);
        }
        if (decoded)
            pos = semicolon + 1;
        else
        {
            out += c;
            ++pos;
        }
    }
    return TString(out.c_str());
}

// The next cell of a row from pos on: the text between the first ">" after a "<Data" and the
// next "<". pos moves to the end of that text.
std::optional<std::string_view> NextCell(std::string_view row, size_t& pos)
{
    const size_t data = row.find("<Data", pos);
    if (data == std::string_view::npos)
        return std::nullopt;
    const size_t open = row.find('>', data);
    if (open == std::string_view::npos)
        return std::nullopt;
    const size_t close = row.find('<', open + 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    pos = close;
    return row.substr(open + 1, close - open - 1);
}

// True for empty text as well; Format handles an empty body before asking.
bool IsAllDigits(std::string_view text)
{
    for (const char c : text)
    {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Every character but the space becomes "x"; the character count stays.
std::string MaskForTestMode(std::string_view text)
{
    std::string masked;
    for (const char c : text)
    {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter
        // becomes a single "x".
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) // the first byte of a character
            masked += c == ' ' ? ' ' : 'x';
    }
    return masked;
}

// Why a string file's text gave no rows; size counts the bytes behind a NUL as well.
std::string WhyNoRows(std::string_view text, size_t size)
{
    if (size == 0)
        return "it is empty";
    std::string reason = text.find("<Row") == std::string_view::npos
                             ? "it holds no rows (\"<Row\"), so it is no spreadsheet XML"
                             : "none of its rows holds a data cell (\"<Data\")";
    if (text.size() < size)
        reason +=
            TString::Printf(" before the NUL byte at offset %zu, where its text ends", text.size()).c_str();
    return reason;
}

} // namespace

// False only when the file cannot be opened. A file that fails to unpack or gives no rows is
// logged and still counts as loaded. Existing entries are kept.
bool TStringTable::Load(const TString& fileName)
{
    TFile file;
    if (!file.Open(fileName, TFileMode::Read))
        return false;
    // A negative length would become a huge size, so it is raised to 0; the resize then cuts the
    // buffer to the bytes really read.
    std::string bytes(static_cast<size_t>(std::max<int32_t>(file.GetLength(), 0)), '\0');
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    file.Close();

    if (IsZxml(bytes.data(), bytes.size()))
    {
        std::string text;
        if (!UnpackZxml(bytes.data(), bytes.size(), text, fileName.c_str()))
            return true; // logged by the unpacker; the file adds nothing
        bytes.swap(text);
    }
    const size_t textLength = std::char_traits<char>::length(bytes.c_str()); // a NUL ends the text
    if (AddRows(bytes.c_str(), textLength) == 0)
        Log(TString::Printf("TStringTable::Load: %s gives no strings: %s", fileName.c_str(),
                            WhyNoRows(std::string_view(bytes.c_str(), textLength), bytes.size()).c_str()));
    return true;
}

bool TStringTable::Reload(const TString& fileName)
{
    // Cleared before the file is opened, so a failed reload leaves the table empty.
    m_entries.clear();
    return Load(fileName);
}

// Returns the number of rows stored, counting a repeated label each time.
int TStringTable::AddRows(const char* data, size_t length)
{
    int added = 0;
    const std::string_view text(data, length);
    const std::string_view rowMark = "<Row";
    size_t rowStart = text.find(rowMark);
    while (rowStart != std::string_view::npos)
    {
        const size_t next = text.find(rowMark, rowStart + rowMark.size());
        const std::string_view row =
            text.substr(rowStart, next == std::string_view::npos ? text.npos : next - rowStart);
        // Moved on before the cells are read, so that skipping a row without a label cannot loop
        // on it forever.
        rowStart = next;

        size_t pos = 0;
        const std::optional<std::string_view> label = NextCell(row, pos);
        if (!label)
            continue;
        const std::optional<std::string_view> value = NextCell(row, pos);
        // A row with a label but no second cell stores an empty string, so the label counts as
        // present.
        m_entries[DecodeCell(*label)] = value ? DecodeCell(*value) : TString();
        ++added;
    }
    return added;
}

// Passes its fixed set of arguments to Format. An empty argument is inserted as nothing and does
// not make the string count as missing.
TString TStringTable::GetString(const TString& label, const TString& argument1, const TString& argument2,
                                const TString& argument3, const TString& argument4, const TString& argument5)
{
    const TString arguments[MaxArguments] = {argument1, argument2, argument3, argument4, argument5};
    return Format(label, MaxArguments, arguments);
}

// With "Ann" as the first argument, "Hi %1%, 100%%" gives "Hi Ann, 100%". An escape that is not a
// number names another label, whose stored text is inserted. Inserted text is not scanned again,
// so labels that refer to each other cannot recurse. One unresolved escape turns the whole result
// into the missing mark.
TString TStringTable::Format(const TString& label, int argumentCount, const TString* arguments)
{
    const auto entry = m_entries.find(label);
    bool failed = entry == m_entries.end();
    std::string result;

    // Appends what an escape's body stands for; false when it names nothing.
    const auto appendEscape = [&](std::string_view body)
    {
        if (body.empty())
        {
            result += '%';
            return true;
        }
        if (IsAllDigits(body))
        {
            // More than nine digits cannot be a valid argument number.
            const int number = body.size() > 9 ? 0 : std::stoi(std::string(body));
            if (number < 1 || number > argumentCount)
                return false;
            result += arguments[number - 1].c_str();
            return true;
        }
        const auto referenced = m_entries.find(TString(body.data(), static_cast<int>(body.size())));
        if (referenced == m_entries.end())
            return false;
        result += referenced->second.c_str();
        return true;
    };

    if (!failed)
    {
        const std::string_view text = entry->second.c_str();
        size_t pos = 0;
        while (pos < text.size())
        {
            if (text[pos] != '%')
            {
                result += text[pos++];
                continue;
            }
            const size_t close = text.find('%', pos + 1);
            if (close == std::string_view::npos)
            {
                Log(TString("Non-matched percent (%) escape found in string ") + label + ", '" +
                    entry->second + "'");
                // For "50%" the body is empty and a plain "%" is added. For "50% off" the body "
                // off" is looked up as a label, and the string fails if there is none.
                failed = !appendEscape(text.substr(pos + 1)) || failed;
                ++pos; // the rest is then copied as it stands
                continue;
            }
            failed = !appendEscape(text.substr(pos + 1, close - pos - 1)) || failed;
            pos = close + 1;
        }
    }

    if (failed)
    {
        // The quiet flag silences this message only; the mark is returned either way.
        if (!m_quiet)
            Log(TString(" ##### : Missing string for label '") + label + "'");
        return kMissing;
    }
    // Masking comes after the failure return, so the missing mark stays readable in test mode.
    if (IsTestMode())
        result = MaskForTestMode(result);
    return TString(result.c_str());
}

bool TStringTable::IsTestMode()
{
    // A negative value means not read yet; the setting is then read and kept as 0 or 1.
    if (m_testMode < 0)
        m_testMode = GetSettingBool("stringtest") ? 1 : 0;
    return m_testMode == 1;
}

// Appends to the list without clearing it. The "flash" number pattern is tried only when no label
// starts with "FLASH_".
void TStringTable::GetFlashLabels(TLabelList& labels) const
{
    bool found = false;
    for (const auto& [label, text] : m_entries)
    {
        if (std::strncmp(label.c_str(), "FLASH_", 6) == 0)
        {
            labels.emplace_back(label, text);
            found = true;
        }
    }
    if (found)
        return;
    for (const auto& [label, text] : m_entries)
    {
        int first = 0;
        int second = 0;
        // The scan returns how many numbers it read: 2 for "flash12_03", 1 for "flash12", and 0
        // for "title", which is left out.
        if (std::sscanf(label.c_str(), "flash%2d_%2d", &first, &second) != 0)
            labels.emplace_back(label, text);
    }
}

// The result tells only whether "strings.xml" could be opened. That file goes first because Reload
// clears the table; the folders then add to it, so a label in both "user:" and "common:" ends up
// with the text from "common:".
bool LoadStringFiles(TStringTable& table)
{
    const TEngineOwnedNames engineNames; // the shared folder's string files are the engine's to read
    const bool loaded = table.Reload("strings.xml");
    for (const char* folder : {"user:", "common:"})
    {
        const size_t prefix = std::strlen(folder);
        TString name;
        // The name doubles as the cursor. The index lock is not held between steps, and the walk
        // resumes by key, so index changes during Load do not break it.
        while (NextIndexedFile(folder, name, false))
        {
            // Indexed keys start with the folder text, so skipping it leaves the bare name:
            // "user:strings_a.xml" is tested as "strings_a.xml". Keys are lower-case, so a
            // case-sensitive test is enough.
            if (std::strncmp(name.c_str() + prefix, "string", 6) == 0 && std::strstr(name.c_str(), ".xml"))
                table.Load(name);
        }
    }
    return loaded;
}

} // namespace HV50
