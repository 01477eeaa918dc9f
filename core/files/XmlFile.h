#pragma once

#include "core/base/TString.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <tinyxml.h>

// XML documents read through the engine's file layer, so they come from the asset folder, a
// mounted archive, a memory file or a data folder, plain or packed as ZXML (ZxmlContainer.h).
// Line ends are normalised to "\n" before parsing, so rows count the same for CR LF files, and a
// NUL byte ends the text. Text nested too deep or holding too much (XmlShape.h) is refused before
// parsing with TinyXML's generic "Error" and a log line.

namespace HV50
{

class TFile;

// Loads the document from an engine path; the name becomes the document's value. A file that
// does not open records TinyXML's "Failed to open file". True when the document parsed.
bool LoadXmlFile(TiXmlDocument& document, const TString& name,
                 TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

// Loads the document from the whole of an open file. An empty file records "Error document
// empty."; a short read or a damaged container records "Failed to open file" (the container's
// faults are also logged).
bool LoadXmlFile(TiXmlDocument& document, TFile& file, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

// The plain XML text of the whole of an open file, unpacked when the file is ZXML, for a reader
// that prepares the text before ParseXmlText. Records the same errors as LoadXmlFile when the
// file is empty, short or damaged, and returns false.
bool ReadXmlText(TiXmlDocument& document, TFile& file, std::string& text,
                 TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

// The same from a file's bytes already in memory.
bool LoadXmlBytes(TiXmlDocument& document, const void* data, std::size_t size,
                  TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

// Parses XML text that did not come through the file layer (a server reply, a deciphered player
// file, a setting) with the same guards: the text ends at its first NUL, and text nested too deep
// or holding too much is refused before parsing. Log lines name the source by the document's
// value. True when the document parsed.
bool ParseXmlText(TiXmlDocument& document, std::string_view text,
                  TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

// The text TinyXML parses for a file's plain bytes: line ends normalised, cut at the first NUL
// and followed by NUL bytes that TinyXML never steps past, however the text ends. The whole
// string, padding included, is what must be readable.
std::string TextForTinyXml(const char* text, std::size_t size);

// The document as TinyXML prints it to a file; empty for an empty document.
TString PrintXmlToString(const TiXmlDocument& document);

} // namespace HV50
