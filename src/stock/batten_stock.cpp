#include "batten_stock.h"

namespace hm {
namespace {

// The count runs at every calculation, so its search gets a budget that keeps it within a frame:
// walls of a few widths are settled by the bounds and the relaxation long before; only walls of
// very many different widths can end a board above the optimum.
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
