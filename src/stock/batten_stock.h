#pragma once

#include "parts/battens.h"
#include "stock/board_count.h"

// The batten stock with the fewest boards: the stock list of the battens, counted exactly.
namespace hm {

// The count behind the window and the cut lists: countBoards within a budget that keeps it to a
// frame. Its plan is the optimum when `proven`; otherwise it may be above the optimum, by at most
// its size less `lowerBound`.
BoardCount calculationCount(const std::vector<std::int64_t>& pieces, std::int64_t board);

// The fewest 96-long boards that cut one piece of W + 1/8 per bin (see battenBoards).
double battenBoards(const BinsRequired& bins);

// "Batten Stock:" with the fewest boards; every text as the batten lists write it.
CutList ShowBatM(const BinSpecs& specs, const BinsRequired& bins);

}  // namespace hm
