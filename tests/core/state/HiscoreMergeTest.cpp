#include "core/state/HiscoreMerge.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

THiscoreRow Row(const char* name, int score, const char* guid)
{
    THiscoreRow row;
    row.name = name;
    row.score = score;
    row.guid = guid;
    return row;
}

TMedal Medal(const char* name)
{
    TMedal medal;
    medal.name = name;
    medal.type = "game";
    return medal;
}

std::vector<std::string> Names(const THiscoreData& data)
{
    std::vector<std::string> names;
    for (const THiscoreRow& row : data.tables.at(""))
        names.push_back(row.name.c_str());
    return names;
}

// This copy last read a file with ann, bob, cy and ann's account and medal; it has removed bob and
// added dee since. The file now holds ann and bob, and eve from another copy.
TEST(HiscoreMergeTest, AFileOfAnotherLineageLosesNothingThisCopyHolds)
{
    THiscoreData base;
    base.tables[""] = {Row("cy", 30, "c"), Row("bob", 20, "b"), Row("ann", 10, "a")};
    base.medals["ann"] = {Medal("gold")};
    base.accounts["ann"] = {"ann-account", "secret"};
    THiscoreData mine = base;
    mine.tables[""] = {Row("cy", 30, "c"), Row("ann", 10, "a"), Row("dee", 5, "d")};
    THiscoreData file;
    file.tables[""] = {Row("eve", 40, "e"), Row("bob", 20, "b"), Row("ann", 10, "a")};

    const struct
    {
        bool fromBase;
        std::vector<std::string> names;
        bool medalAndAccount;
    } cases[] = {
        // The file descends from base: cy, the medal and the account were removed by another copy.
        {true, {"eve", "ann", "dee"}, false},
        // The file began anew: it never held cy, the medal or the account, and nobody removed them.
        {false, {"eve", "cy", "ann", "dee"}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fromBase);
        const THiscoreData merged = MergeHiscoreData(base, mine, file, c.fromBase, 500);
        EXPECT_EQ(Names(merged), c.names) << "bob stays removed; ann is there once";
        const auto medals = merged.medals.find("ann");
        EXPECT_EQ(medals != merged.medals.end() && medals->second.size() == 1, c.medalAndAccount);
        EXPECT_EQ(merged.accounts.count("ann") == 1, c.medalAndAccount);
    }
}

} // namespace
} // namespace HV50
