#pragma once

#include "measure/length.h"

// What a millimetre project adds or takes off where an inch project uses its whole inch
// fractions: round figures a metric woodworker works to, in tenths of a millimetre. The bin parts
// themselves (sides, fronts, backs, bases) follow the same formulas in both units.
namespace hm::metric {

inline constexpr Steps kClearance = 30;         // 3 mm (1/8 in): batten pieces and stock, dividers
inline constexpr Steps kDividerOverlap = 120;   // 12 mm (1/2 in): dividers longer than the room
inline constexpr Steps kBattenAllowance = 250;  // 25 mm (1 in): wall batten below the bin height,
                                                // bin batten beyond the batten thickness
inline constexpr Steps kBattenBoardLength = 24000;  // 2400 mm (96 in): batten boards

}  // namespace hm::metric
