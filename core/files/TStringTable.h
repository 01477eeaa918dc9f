#pragma once

#include "core/base/TString.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace HV50
{

// The localised label-to-text table that all text the player reads comes from, filled from
// string files: spreadsheet XML (a row per label, the label in the first data cell and the text
// in the second), plain or packed as ZXML. The files are scanned as text, not parsed as XML.
//
// A text may insert arguments and other labels with escapes between two "%": "%%" is a "%",
// "%1%" to "%5%" insert an argument as it is (an argument is never read as an escape), and any
// other name inserts that label's text unformatted. A missing label, an argument number out of
// range or a reference to a missing label makes the whole result "#####", so gaps show on
// screen. With the setting "stringtest" on, every character but the space shows as "x".
//
// Filled at start-up and read on the main thread.
class TStringTable
{
public:
    using TLabelList = std::vector<std::pair<TString, TString>>;

    static constexpr int MaxArguments = 5;

    TStringTable() = default;

    // Adds every row of the file; a label already present takes the new text. False only when
    // the file does not open (the table is then unchanged). A file that gives no rows is named
    // in the log with the reason.
    bool Load(const TString& fileName);
    // Empties the table, then Load.
    bool Reload(const TString& fileName);

    // Format with the five arguments (empty where the caller has none).
    TString GetString(const TString& label, const TString& argument1 = TString(),
                      const TString& argument2 = TString(), const TString& argument3 = TString(),
                      const TString& argument4 = TString(), const TString& argument5 = TString());
    TString Format(const TString& label, int argumentCount, const TString* arguments);

    // Appends the labels meant for movies, in label order: every label beginning with "FLASH_";
    // when there is none, every label that scanf's "flash%2d_%2d" does not answer with 0.
    void GetFlashLabels(TLabelList& labels) const;

    // While set, a failed lookup logs nothing.
    void SetQuiet(bool quiet) { m_quiet = quiet; }
    bool IsQuiet() const { return m_quiet; }

private:
    struct TByteOrder
    {
        bool operator()(const TString& a, const TString& b) const
        {
            return std::strcmp(a.c_str(), b.c_str()) < 0;
        }
    };

    // Answers how many rows it set.
    int AddRows(const char* text, size_t length);
    bool IsTestMode();

    std::map<TString, TString, TByteOrder> m_entries;
    bool m_quiet = false;
    std::int8_t m_testMode = -1; // read from the settings on the first successful lookup
};

// The start-up fill: Reload of "strings.xml", then Load of every file indexed directly in
// "user:" and then in "common:" whose name begins with "string" and contains ".xml", so that
// later files override labels of earlier ones. Answers whether "strings.xml" loaded.
bool LoadStringFiles(TStringTable& table);

} // namespace HV50
