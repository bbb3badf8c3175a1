#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Cutting pieces from boards without cutting any piece across two boards (one-dimensional bin
// packing), in whole units (64ths in the program) so that it adds and compares exactly.
namespace hm {

// Which pieces (indices into the input) each board holds.
using BoardPlan = std::vector<std::vector<std::size_t>>;

// The steps the exact count takes at most before it settles for its best plan; far more than any
// wall of a few bin widths needs (a full wall takes a few thousand).
constexpr std::size_t kBoardSearchSteps = 1000000;

// The best lower bound of Martello and Toth on the number of boards (L2, which includes the
// summed-length bound). Every piece must be longer than 0 and at most `board` long.
std::size_t boardLowerBound(const std::vector<std::int64_t>& pieces, std::int64_t board);

// First fit, longest piece first.
BoardPlan firstFitDecreasing(const std::vector<std::int64_t>& pieces, std::int64_t board);

// The fewest boards found and what is known of the optimum.
struct BoardCount {
  BoardPlan plan;
  std::size_t lowerBound = 0;  // no plan has fewer boards
  bool proven = true;          // plan.size() == lowerBound
};

// The fewest boards: bounds first, boards filled with the least room over aimed at the bound,
// then an exact search that fills one board at a time, the least waste first, and remembers the
// states that cannot finish. It stops after `steps` (the other parts' work in proportion) and
// then returns its best plan with proven false. `relax` adds the bound of the linear relaxation
// and its plan, and the least-room boards (up to a few milliseconds on many lengths; worth it
// unless the count runs very often, as for the strips of a sheet layout).
// Throws std::invalid_argument for a piece not longer than 0 or longer than a board.
BoardCount countBoards(const std::vector<std::int64_t>& pieces, std::int64_t board,
                       std::size_t steps = kBoardSearchSteps, bool relax = true);

// countBoards(...).plan.
BoardPlan fewestBoards(const std::vector<std::int64_t>& pieces, std::int64_t board,
                       std::size_t steps = kBoardSearchSteps);

// A board length on offer; -1: no price, the board then costs its length.
struct BoardSize {
  std::int64_t length = 0;
  std::int64_t price = -1;
};

struct BoardPurchase {
  BoardPlan boards;                 // pieces per board
  std::vector<std::size_t> sizeOf;  // per board: index into the sizes offered
  std::size_t lowerBound = 0;       // on the number of boards
  bool proven = true;               // false: the cost may be above the least ("optimal or one more")
  std::int64_t cost = 0;
};

// The cheapest set of boards among the lengths offered that cuts every piece, each length's count
// within `steps`. Throws std::invalid_argument for no sizes, a length not above 0, a price below
// -1, or a piece that no length holds.
BoardPurchase cheapestBoards(const std::vector<std::int64_t>& pieces,
                             const std::vector<BoardSize>& sizes,
                             std::size_t steps = kBoardSearchSteps);

}  // namespace hm
