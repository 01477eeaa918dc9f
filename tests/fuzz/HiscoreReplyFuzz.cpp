// Feeds arbitrary text to the readers of hiscore server replies: the reply check, score lists and
// table lists.

#include "core/state/HiscoreReply.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace HV50;
    const std::string reply(reinterpret_cast<const char*>(data), size);
    TString message;
    TiXmlDocument document;
    CheckHiscoreReply(reply.c_str(), document, message);
    std::vector<THiscoreRow> rows;
    int own = 0;
    ReadServerScoreList(reply.c_str(), rows, own, message);
    if (own >= static_cast<int>(rows.size()))
        __builtin_trap();
    std::vector<std::pair<TString, TString>> tables;
    ReadServerTableList(reply.c_str(), tables, message);
    return 0;
}
