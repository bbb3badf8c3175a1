#include "batten_stock.h"

namespace hm {
namespace {

// The count runs at every calculation, so it gets a budget that keeps it within a frame: walls of
// a few widths are settled by the bounds and the relaxation, walls of many widths by boards filled
// with the least room over, long before; a wall of wide bins can end a board above the optimum.
constexpr std::size_t kCalculationSteps = 10000;

std::size_t exactCount(const std::vector<std::int64_t>& pieces, std::int64_t board) {
  return calculationCount(pieces, board).plan.size();
}

}  // namespace

BoardCount calculationCount(const std::vector<std::int64_t>& pieces, std::int64_t board) {
  return countBoards(pieces, board, kCalculationSteps);
}

double battenBoards(const BinsRequired& bins) { return battenBoards(bins, exactCount); }

CutList ShowBatM(const BinSpecs& specs, const BinsRequired& bins) {
  return ShowBatM(specs, bins, exactCount);
}

}  // namespace hm
