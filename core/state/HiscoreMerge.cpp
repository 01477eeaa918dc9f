#include "core/state/HiscoreMerge.h"

#include <algorithm>
#include <set>
#include <string>
#include <tuple>

namespace HV50
{

namespace
{

using TRowKey = std::tuple<std::string, std::string, std::int32_t, std::string, std::string>;
using TMedalKey = std::tuple<std::string, std::string, std::string, std::string>;

TRowKey KeyOf(const THiscoreRow& row)
{
    return {row.guid.c_str(), row.name.c_str(), row.score, row.gameData.c_str(), row.version.c_str()};
}

TMedalKey KeyOf(const TMedal& medal)
{
    return {medal.name.c_str(), medal.type.c_str(), medal.mode.c_str(), medal.gameData.c_str()};
}

template <typename T>
std::multiset<decltype(KeyOf(T()))> Keys(const std::vector<T>* items)
{
    std::multiset<decltype(KeyOf(T()))> keys;
    if (items)
    {
        for (const T& item : *items)
            keys.insert(KeyOf(item));
    }
    return keys;
}

template <typename Key> std::multiset<Key> Subtract(std::multiset<Key> from, const std::multiset<Key>& taken)
{
    for (const Key& key : taken)
    {
        if (const auto found = from.find(key); found != from.end())
            from.erase(found);
    }
    return from;
}

// The file's items without the ones this copy removed, then this copy's items that are missing:
// those it added, or, from a file of another lineage, every one it holds that the file lacks (that
// file never held them, so nobody removed them). An item this copy holds submitted stays submitted.
template <typename T>
std::vector<T> MergeItems(const std::vector<T>* base, const std::vector<T>* mine, const std::vector<T>* file,
                          bool fileFromBase)
{
    auto removed = Subtract(Keys(base), Keys(mine));
    std::set<decltype(KeyOf(T()))> submitted;
    if (mine)
    {
        for (const T& item : *mine)
        {
            if (item.submitted)
                submitted.insert(KeyOf(item));
        }
    }

    std::vector<T> merged;
    auto mark = [&](T item)
    {
        item.submitted = item.submitted || submitted.count(KeyOf(item)) > 0;
        merged.push_back(std::move(item));
    };
    if (file)
    {
        for (const T& item : *file)
        {
            if (const auto found = removed.find(KeyOf(item)); found != removed.end())
                removed.erase(found);
            else
                mark(item);
        }
    }
    auto missing = Subtract(Keys(mine), fileFromBase ? Keys(base) : Keys(&merged));
    if (mine)
    {
        for (const T& item : *mine)
        {
            if (const auto found = missing.find(KeyOf(item)); found != missing.end())
            {
                missing.erase(found);
                mark(item);
            }
        }
    }
    return merged;
}

template <typename T>
const T* Find(const std::map<std::string, T>& map, const std::string& key)
{
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

template <typename T>
std::set<std::string> AllKeys(const std::map<std::string, T>& a, const std::map<std::string, T>& b,
                              const std::map<std::string, T>& c)
{
    std::set<std::string> keys;
    for (const auto* map : {&a, &b, &c})
    {
        for (const auto& entry : *map)
            keys.insert(entry.first);
    }
    return keys;
}

bool SameAccount(const THiscoreAccount* a, const THiscoreAccount* b)
{
    if (!a || !b)
        return a == b;
    return a->account == b->account && a->password == b->password;
}

} // namespace

THiscoreData MergeHiscoreData(const THiscoreData& base, const THiscoreData& mine, const THiscoreData& file,
                              bool fileFromBase, std::size_t maxRows)
{
    THiscoreData merged;
    for (const std::string& name : AllKeys(base.tables, mine.tables, file.tables))
    {
        const std::vector<THiscoreRow>* own = Find(mine.tables, name);
        const std::vector<THiscoreRow>* stored = Find(file.tables, name);
        std::vector<THiscoreRow> rows = MergeItems(Find(base.tables, name), own, stored, fileFromBase);
        // Among equal scores the file's rows, being older, stay ahead.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const THiscoreRow& a, const THiscoreRow& b) { return a.score > b.score; });
        // A table loaded longer than the limit keeps its length until a new score cuts it.
        const std::size_t limit = std::max({maxRows, own ? own->size() : 0, stored ? stored->size() : 0});
        if (rows.size() > limit)
            rows.resize(limit);
        RecomputeRanks(rows);
        if (!rows.empty() || own)
            merged.tables[name] = std::move(rows);
    }
    for (const std::string& player : AllKeys(base.medals, mine.medals, file.medals))
    {
        const std::vector<TMedal>* own = Find(mine.medals, player);
        std::vector<TMedal> medals =
            MergeItems(Find(base.medals, player), own, Find(file.medals, player), fileFromBase);
        if (!medals.empty() || own)
            merged.medals[player] = std::move(medals);
    }
    for (const std::string& player : AllKeys(base.accounts, mine.accounts, file.accounts))
    {
        // An account this copy changed or removed takes its state; another one the file's, or, when
        // a file of another lineage lacks it, this copy's.
        const THiscoreAccount* own = Find(mine.accounts, player);
        const THiscoreAccount* stored = Find(file.accounts, player);
        const THiscoreAccount* chosen = !SameAccount(own, Find(base.accounts, player)) ? own
                                        : stored || fileFromBase                       ? stored
                                                                                       : own;
        if (chosen)
            merged.accounts[player] = *chosen;
    }
    return merged;
}

} // namespace HV50
