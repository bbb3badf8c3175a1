#include "batten_stock.h"

#include "board_count.h"

namespace hm {
namespace {

std::size_t exactCount(const std::vector<std::int64_t>& pieces, std::int64_t board) {
  return fewestBoards(pieces, board).size();
}

}  // namespace

double battenBoards(const BinsRequired& bins) { return battenBoards(bins, exactCount); }

CutList ShowBatM(const BinSpecs& specs, const BinsRequired& bins) {
  return ShowBatM(specs, bins, exactCount);
}

}  // namespace hm
