/*
 * Brings XML from files, memory or plain text into a TinyXML document. The loaders fetch the
 * bytes, unpack them when they are ZXML, and all end in ParseXmlText, which normalises the text,
 * checks its shape and only then parses. Failures are left in the document's error state, and the
 * document's value serves as the source name in log lines, so it should be set before loading.
 */
#include "core/files/XmlFile.h"

#include "core/files/TFile.h"
#include "core/files/XmlShape.h"
#include "core/files/ZxmlContainer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace HV50
{

namespace
{

// TinyXML keeps the first error it is given, so callers clear the old one beforehand. The null
// pointers leave the error without a row or column.
bool Fail(TiXmlDocument& document, int error, TiXmlEncoding encoding)
{
    document.SetError(error, nullptr, nullptr, encoding);
    return false;
}

// TinyXML steps over a UTF-8 sequence by the length its lead byte states, without looking for the
// terminator on the way: a sequence cut short at the end of the text carries it up to three bytes
// past a single NUL. Enough NULs behind the text make every such step land on one.
constexpr std::size_t kTerminatorPadding = 8;

} // namespace

std::string TextForTinyXml(const char* text, std::size_t size)
{
    // Bounded by size, so the input needs no terminator of its own.
    const std::size_t length = strnlen(text, size);
    std::string result;
    // An upper bound: a carriage return adds at most one byte in its place, so the text never
    // outgrows its source.
    result.reserve(length + kTerminatorPadding);
    // Runs without a carriage return go across whole.
    for (std::size_t at = 0; at < length;)
    {
        const void* found = std::memchr(text + at, '\r', length - at);
        const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text) : length;
        result.append(text + at, end - at);
        if (end == length)
            break;
        // A carriage return before "\n" is dropped and the "\n" opens the next run; a lone one
        // becomes "\n". So "a\r\nb\rc" gives "a\nb\nc". The length test comes first to keep the
        // look-ahead inside the text.
        if (end + 1 == length || text[end + 1] != '\n')
            result.push_back('\n');
        at = end + 1;
    }
    result.append(kTerminatorPadding, '\0');
    return result;
}

bool LoadXmlFile(TiXmlDocument& document, const TString& name, TiXmlEncoding encoding)
{
    document.SetValue(name.c_str());
    TFile file;
    if (!file.Open(name, TFileMode::Read))
    {
        // Drops what an earlier load left, as ReadXmlText, which does this otherwise, is not
        // reached.
        document.Clear();
        document.ClearError();
        return Fail(document, TiXmlBase::TIXML_ERROR_OPENING_FILE, encoding);
    }
    return LoadXmlFile(document, file, encoding);
}

bool LoadXmlFile(TiXmlDocument& document, TFile& file, TiXmlEncoding encoding)
{
    std::string text;
    // Parsing must not follow a failed read: ParseXmlText clears the error state and would lose
    // the recorded reason.
    return ReadXmlText(document, file, text, encoding) && ParseXmlText(document, text, encoding);
}

bool ReadXmlText(TiXmlDocument& document, TFile& file, std::string& text, TiXmlEncoding encoding)
{
    document.Clear();
    document.ClearError();
    text.clear();
    const int32_t length = file.GetLength();
    if (length <= 0)
        return Fail(document, TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, encoding);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    file.Seek(0, 1);
    if (file.Read(bytes.data(), bytes.size()) != bytes.size())
        return Fail(document, TiXmlBase::TIXML_ERROR_OPENING_FILE, encoding);
    // The content decides, not the file's name, so a packed file may carry any extension.
    if (!IsZxml(bytes.data(), bytes.size()))
    {
        text = std::move(bytes);
        return true;
    }
    if (!UnpackZxml(bytes.data(), bytes.size(), text, document.Value()))
        return Fail(document, TiXmlBase::TIXML_ERROR_OPENING_FILE, encoding);
    return true;
}

bool LoadXmlBytes(TiXmlDocument& document, const void* data, std::size_t size, TiXmlEncoding encoding)
{
    document.Clear();
    document.ClearError();
    // Returns before data is looked at, so a null pointer with size 0 is accepted here.
    if (size == 0)
        return Fail(document, TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, encoding);
    if (!IsZxml(data, size))
        return ParseXmlText(document, std::string_view(static_cast<const char*>(data), size), encoding);
    std::string text;
    if (!UnpackZxml(data, size, text, document.Value()))
        return Fail(document, TiXmlBase::TIXML_ERROR_OPENING_FILE, encoding);
    return ParseXmlText(document, text, encoding);
}

bool ParseXmlText(TiXmlDocument& document, std::string_view text, TiXmlEncoding encoding)
{
    document.Clear();
    document.ClearError();
    const std::string padded = TextForTinyXml(text.data(), text.size());
    // Checks the very text the parser gets, after the cut at the first NUL; the check has to come
    // first because the parser's recursion is what it guards.
    if (!CheckXmlShape(padded, document.Value()))
        return Fail(document, TiXmlBase::TIXML_ERROR, encoding);
    document.Parse(padded.c_str(), nullptr, encoding);
    return !document.Error();
}

TString PrintXmlToString(const TiXmlDocument& document)
{
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* memory = open_memstream(&buffer, &size);
    if (!memory)
        return TString();
    document.Print(memory, 0);
    // The stream settles buffer and size only when flushed or closed, so both are read after this.
    // The buffer comes from malloc and belongs to the caller, hence the free.
    std::fclose(memory);
    TString text(buffer, static_cast<int>(size));
    std::free(buffer);
    return text;
}

} // namespace HV50
