#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Cutting pieces from boards of one length without cutting any piece across two boards (one-
// dimensional bin packing), in whole units (64ths in the program) so that it adds and compares
// exactly.
namespace hm {

// Which pieces (indices into the input) each board holds.
using BoardPlan = std::vector<std::vector<std::size_t>>;

// The best lower bound of Martello and Toth on the number of boards (L2, which includes the
// summed-length bound). Every piece must be longer than 0 and at most `board` long.
std::size_t boardLowerBound(const std::vector<std::int64_t>& pieces, std::int64_t board);

// First fit, longest piece first.
BoardPlan firstFitDecreasing(const std::vector<std::int64_t>& pieces, std::int64_t board);

// The fewest boards: bounds first, then an exact search. The search gives up after `nodeLimit`
// steps (a few milliseconds) and returns the best plan found so far. Throws
// std::invalid_argument for a piece not longer than 0 or longer than a board.
BoardPlan fewestBoards(const std::vector<std::int64_t>& pieces, std::int64_t board,
                       std::size_t nodeLimit = 80000);

}  // namespace hm
