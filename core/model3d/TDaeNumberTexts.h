#pragma once

#include <string>
#include <string_view>
#include <vector>

class TiXmlDocument;

// Most of a COLLADA document is the text of its number lists (float_array, int_array, p, v,
// vcount), and TinyXML copies element text one character at a time. This keeps the long lists
// out of the parse: TinyXML gets the document with each list that is plainly numbers and blanks
// (no entity, no CDATA, no markup, the element's only content) replaced by a short reference, and
// each referring element is then pointed back at its list in the original text, where DaeText
// finds it. The reader parses the same words either way, since its number readers take any blank
// as a separator, the way TinyXML's condensed text would have them.

namespace HV50
{

class TDaeNumberTexts
{
public:
    // Parses the document text (through ParseXmlText, with its limits) with the lists kept out
    // where that reads the same, whole otherwise. The lists stay views into `text`, which must
    // outlive the document. True when the document parsed; its error is the whole text's error.
    bool Parse(TiXmlDocument& document, std::string_view text);

private:
    struct TList
    {
        std::string_view element;
        std::string_view text;
        bool attached = false;
    };

    // The text for TinyXML with the lists replaced; false when the document has nothing to
    // replace or could hold something that reads like a reference (a character reference or the
    // reference's lead byte).
    bool Shorten(std::string_view text, std::string& shortened);
    // Points every list's element back at its list. False when a reference did not come out of
    // the parse as the only text of the element it was written in.
    bool Attach(TiXmlDocument& document);

    std::vector<TList> m_lists;
};

} // namespace HV50
