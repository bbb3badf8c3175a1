#pragma once

#include "parts/battens.h"

// The batten stock with the fewest boards: the stock list of the battens, counted exactly.
namespace hm {

// The fewest 96-long boards that cut one piece of W + 1/8 per bin (see battenBoards).
double battenBoards(const BinsRequired& bins);

// "Batten Stock:" with the fewest boards; every text as the batten lists write it.
CutList ShowBatM(const BinSpecs& specs, const BinsRequired& bins);

}  // namespace hm
