#pragma once

#include "core/state/HiscoreRecords.h"

#include <cstddef>

// Two copies of the game may save "hiscore.dat" in turn. Each save joins this copy's changes
// (what it holds against what the file held when this copy last read or wrote it) with what the
// file holds now, so the other copy's scores, medals and accounts stay. A row leaves the file only
// when some copy removed it or a full table cut it.

namespace HV50
{

// The file's records with this copy's changes applied: rows and medals this copy removed are
// removed, and a submitted flag it set stays set; an account this copy changed or removed takes
// its state. With fileFromBase (the file descends from base, HiscoreLineage.h) a row or medal of
// base that the file lacks was removed by another copy and stays removed, and only what this copy
// added is added. Otherwise the file is of another lineage, which never held this copy's records:
// every row, medal and account this copy holds that the file lacks is added. A row is one score of
// one player under its guid; a medal is one name, type, mode and game data. Tables are ranked
// again and keep at most maxRows rows, or as many as this copy's or the file's table held; a table
// or medal list left empty stays only when this copy holds it.
THiscoreData MergeHiscoreData(const THiscoreData& base, const THiscoreData& mine, const THiscoreData& file,
                              bool fileFromBase, std::size_t maxRows);

} // namespace HV50
