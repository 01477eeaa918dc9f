/*
 * Gives tied neighbours one shared rank; equal scores must already be adjacent, since only the
 * previous row is compared.
 */
#include "core/state/HiscoreRecords.h"

namespace HV50
{

void RecomputeRanks(std::vector<THiscoreRow>& rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        if (i > 0 && rows[i].score == rows[i - 1].score)
            rows[i].rank = rows[i - 1].rank;
        else
            rows[i].rank = static_cast<std::int32_t>(i + 1);
    }
}

} // namespace HV50
