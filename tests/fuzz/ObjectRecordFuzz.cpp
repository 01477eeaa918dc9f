// A level's progress text, as the player's preferences hold it, through every reader of it: an
// object's record for a name taken from the input (its flags, its fields, cutting it out) and the
// run section's readers. The first line names the object; the rest is the text.

#include "game/adventure/ObjectRecord.h"
#include "game/adventure/ProgressText.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace HV50;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\n');
    const TString name = cut == std::string::npos ? "lamp" : input.substr(0, cut).c_str();
    const TString body = cut == std::string::npos ? input.c_str() : input.substr(cut + 1).c_str();

    TString text = body;
    const ObjectRecord record = ObjectRecord::Find(text, name);
    for (int offset = 0; offset < 10; ++offset)
        (void)record.FlagAt(offset);
    (void)record.GetFields();
    record.EraseFrom(text);

    const TString section = ProgressText::StoredRunSection(body);
    (void)ProgressText::ReadStoredAct(body);
    (void)ProgressText::FindVisit(section, name, ProgressText::SubSceneToken(static_cast<int>(size % 7)));
    (void)ProgressText::WriteRunSection(section, name, ProgressText::SubSceneToken(3));
    return 0;
}
