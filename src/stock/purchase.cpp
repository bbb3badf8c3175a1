/*
 * Plans the cheapest stock purchase for a set of cut lists: sheets for each material, and boards
 * for the bin and wall battens. planPurchase keeps the lists whose names are grain kinds and
 * groups their parts by material. It hands each group to buySheets, which picks sizes through
 * cheapestSheetPlan and records usable offcuts. It then gathers the bin batten pieces, each with
 * the batten kerf, and the first wall batten line, and buyBoards prices each way wallSplits offers
 * of joining the wall batten, keeping the cheapest board plan and its usable ends. purchaseLines
 * and purchaseTotal turn the result into a shopping list and a total.
 */
#include "purchase.h"

#include "measure/tape.h"
#include "parts/entry_checks.h"
#include "stock/cut_sequence.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace hm {
namespace {

// A wall batten split into more pieces than this is not a batten anyone builds.
constexpr std::int64_t kMostWallPieces = 1000;
// Serves both as the cost of no plan yet and as the cap that saturating products stop at, so any
// real cost compares below it.
constexpr std::int64_t kNoCost = std::numeric_limits<std::int64_t>::max();

// Multiplies count by price, returning kNoCost instead of overflowing; for example 3 sheets at 500
// gives 1500.
std::int64_t times(std::size_t count, std::int64_t each) {
  const auto n = static_cast<std::int64_t>(count);
  if (each != 0 && n > kNoCost / each) return kNoCost;
  return n * each;
}

// The chosen plan, with sizeOf holding, for each sheet of the plan, an index into the caller's
// full size list rather than the offered subset.
struct SheetChoice {
  SheetPlan plan;
  std::vector<std::size_t> sizeOf;
  std::int64_t cost = kNoCost;
};

// The cheapest sheets for the parts, sizes mixed where that is cheaper. A size that the trim
// leaves nothing of is not offered to the packer; every part then fits only the others.
SheetChoice cheapestSheetPlan(const std::vector<SheetOffer>& sizes, std::int64_t kerf,
                              std::int64_t trim, bool rotate, const std::vector<SheetPart>& parts) {
  SheetChoice best;
  std::vector<SheetSize> offered;
  std::vector<std::size_t> indexOf;  // per size offered: its index in `sizes`
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const SheetOffer& s = sizes[i];
    // Trimming both edges must leave a positive length and width; for example, a trim of 10 on a
    // width of 20 leaves 0, so that size is skipped.
    if (2 * trim >= s.length || 2 * trim >= s.width) continue;
    offered.push_back(SheetSize{s.length, s.width, s.price});
    indexOf.push_back(i);
  }
  if (offered.empty()) {
    // No size offered leaves anything once trimmed: nothing fits.
    for (std::size_t i = 0; i < parts.size(); ++i) best.plan.tooLarge.push_back(i);
    // Every part index is listed as too large and nothing is bought, so the cost is 0.
    best.cost = 0;
    return best;
  }
  best.plan = packSheetSizes(offered, kerf, trim, rotate, parts);
  for (SheetLayout& sheet : best.plan.sheets) {
    // The packer numbers sizes by their position in `offered`; indexOf maps each one back. For
    // example, with sizes A, B, C and B skipped, packer size 1 becomes index 2.
    sheet.size = indexOf[sheet.size];
    best.sizeOf.push_back(sheet.size);
  }
  best.cost = best.plan.cost;
  return best;
}

// The cost starts at kNoCost so that the first split buyBoards prices replaces it, unless that
// split also costs kNoCost.
struct BoardChoice {
  BoardPlan boards;
  std::vector<std::size_t> sizeOf;
  std::int64_t cost = kNoCost;
  bool proven = true;
  std::size_t lowerBound = 0;
};

// The cheapest boards for the pieces (each at most as long as the longest board), lengths mixed
// where that is cheaper.
BoardChoice cheapestBoardPlan(const std::vector<std::int64_t>& pieces,
                              const std::vector<BoardOffer>& lengths) {
  BoardChoice best;
  // No pieces means no boards and a cost of 0, without calling the search.
  if (pieces.empty()) {
    best.cost = 0;
    return best;
  }
  std::vector<BoardSize> offered;
  for (const BoardOffer& b : lengths) offered.push_back(BoardSize{b.length, b.price});
  BoardPurchase bought = cheapestBoards(pieces, offered);
  best.boards = std::move(bought.boards);
  best.sizeOf = std::move(bought.sizeOf);
  best.cost = bought.cost;
  best.proven = bought.proven;
  best.lowerBound = bought.lowerBound;
  return best;
}

// Parses the trimmed text as a decimal int. Trailing text is ignored, so "3 pcs" gives 3;
// non-numbers, zero, negatives and overflow give 0.
int quantityOf(const std::string& text) {
  int quantity = 0;
  const std::string_view t = trimBlanks(text);
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), quantity);
  return ec == std::errc() && quantity > 0 ? quantity : 0;
}

// Returns the first list with exactly this name, as a pointer into `lists` that stays valid only
// as long as `lists` does, or null when there is none.
const CutList* listNamed(const std::vector<NamedCutList>& lists, std::string_view name) {
  for (const auto& [n, list] : lists) {
    if (n == name) return &list;
  }
  return nullptr;
}

// The waste pieces the sheet's cuts leave that are worth keeping: at least kUsableLeftover both
// ways, largest first.
void addOffcuts(const SheetLayout& layout, const SheetOffer& size, const SawSettings& saw,
                LengthUnit unit, std::vector<SheetLeftover>& into) {
  if (layout.parts.empty()) return;
  // Rebuilds the stock from this sheet's own offer, so the offcuts are measured on the size it was
  // cut from.
  const SheetStock stock{size.length, size.width, saw.kerf, saw.trim, saw.rotate};
  try {
    for (const Offcut& o : offcuts(stock, layout, usableLeftover(unit))) {
      into.push_back(SheetLeftover{o.length, o.width});
    }
  } catch (const std::invalid_argument&) {
    // A layout that edge-to-edge cuts cannot free: nothing is promised as left over.
  }
}

}  // namespace

// In inches this is kUsableLeftover (768 sixty-fourths); otherwise it is 3000 tenths of a
// millimetre.
std::int64_t usableLeftover(LengthUnit unit) {
  return unit == LengthUnit::Inches ? kUsableLeftover : 300 * 10;
}

// 8 sixty-fourths is 1/8 inch; 30 tenths of a millimetre is 3 mm.
std::int64_t battenKerf(LengthUnit unit) { return unit == LengthUnit::Inches ? 8 : 3 * 10; }

std::optional<std::int64_t> PurchaseLine::amount() const {
  // A negative price means the size is unpriced; a priced line saturates at kNoCost rather than
  // overflowing.
  if (price < 0) return std::nullopt;
  return times(quantity, price);
}

std::vector<PurchaseLine> purchaseLines(const Purchase& purchase) {
  std::vector<PurchaseLine> lines;
  for (const SheetBuy& b : purchase.sheets) {
    for (std::size_t i = 0; i < b.sizes.size(); ++i) {
      // Counts the sheets of each size by scanning sizeOf, and emits a line only for sizes
      // actually used. For example, sizeOf {0,2,0} gives size 0 with quantity 2 and size 2 with
      // quantity 1, and skips size 1.
      const auto n = static_cast<std::size_t>(std::count(b.sizeOf.begin(), b.sizeOf.end(), i));
      if (n == 0) continue;
      lines.push_back(PurchaseLine{b.material, false, "", n, b.sizes[i].length, b.sizes[i].width,
                                   b.sizes[i].price});
    }
  }
  if (purchase.boards) {
    const BoardBuy& b = *purchase.boards;
    for (std::size_t i = 0; i < b.sizes.size(); ++i) {
      const auto n = static_cast<std::size_t>(std::count(b.sizeOf.begin(), b.sizeOf.end(), i));
      if (n == 0) continue;
      // Board lines carry the batten width text, and their numeric width is 0.
      lines.push_back(
          PurchaseLine{b.material, true, b.width, n, b.sizes[i].length, 0, b.sizes[i].price});
    }
  }
  return lines;
}

std::optional<std::int64_t> purchaseTotal(const std::vector<PurchaseLine>& lines) {
  if (lines.empty()) return std::nullopt;
  std::int64_t total = 0;
  for (const PurchaseLine& line : lines) {
    const auto amount = line.amount();
    // Any unpriced line, or a sum that would pass the int64 maximum, makes the whole total
    // unknown.
    if (!amount || *amount > kNoCost - total) return std::nullopt;
    total += *amount;
  }
  return total;
}

SheetBuy buySheets(const std::string& material, const std::vector<SheetPart>& parts,
                   const std::vector<SheetOffer>& sizes, const SawSettings& saw, LengthUnit unit) {
  SheetBuy buy{material, sizes, parts, {}, {}, {}};
  SheetChoice choice = cheapestSheetPlan(sizes, saw.kerf, saw.trim, saw.rotate, parts);
  buy.plan = std::move(choice.plan);
  buy.sizeOf = std::move(choice.sizeOf);
  // Offcuts are collected sheet by sheet in plan order, each sheet measured against the offer it
  // was cut from.
  for (std::size_t s = 0; s < buy.plan.sheets.size() && s < buy.sizeOf.size(); ++s) {
    addOffcuts(buy.plan.sheets[s], sizes[buy.sizeOf[s]], saw, unit, buy.offcuts);
  }
  return buy;
}

std::vector<MaterialSheets> boughtSheets(const Purchase& purchase) {
  std::vector<MaterialSheets> sheets;
  for (const SheetBuy& b : purchase.sheets) {
    // The letter comes from the material's position in the purchase, and the stored plan is reused
    // rather than laid out again.
    MaterialSheets m{b.material, b.parts, b.plan, materialLetter(sheets.size()), {}, purchase.unit};
    for (const SheetOffer& o : b.sizes) m.sizes.push_back(SheetSize{o.length, o.width, o.price});
    sheets.push_back(std::move(m));
  }
  return sheets;
}

std::vector<WallSplit> wallSplits(std::int64_t length, std::int64_t longest,
                                  std::int64_t studSpacing, LengthUnit unit) {
  // A piece plus its kerf must fit on the longest board, so no piece may be longer than `most`.
  const std::int64_t most = longest - battenKerf(unit);  // the longest piece a board gives
  // With no length, or with every board no longer than the kerf, there is no split at all.
  if (length <= 0 || most <= 0) return {};
  if (length <= most) return {WallSplit{length, {length}, true, 0}};
  // This is the ceiling of length over most: length 3000 with most 1000 gives 3, and 3001 gives 4.
  const std::int64_t fewest = (length + most - 1) / most;
  if (fewest > kMostWallPieces) return {};
  std::vector<WallSplit> splits;
  // Turns joint positions into piece lengths. It drops the split when the joints do not strictly
  // increase inside (0, length) or when any piece exceeds `most`, and it adds a piece list only
  // once.
  auto fromJoints = [&](const std::vector<std::int64_t>& joints, bool onStuds) {
    WallSplit split{length, {}, onStuds, 0};
    std::int64_t from = 0;
    for (const std::int64_t j : joints) {
      if (j <= from || j >= length || j - from > most) return;
      split.pieces.push_back(j - from);
      from = j;
    }
    if (length - from > most) return;
    split.pieces.push_back(length - from);
    if (std::find_if(splits.begin(), splits.end(), [&](const WallSplit& s) {
          return s.pieces == split.pieces;
        }) == splits.end()) {
      splits.push_back(std::move(split));
    }
  };
  if (studSpacing > 0) {
    // Joints spread evenly, each moved to a stud near it.
    for (std::int64_t n = fewest; n <= fewest + 2; ++n) {
      for (int mode = 0; mode < 3; ++mode) {
        std::vector<std::int64_t> joints;
        for (std::int64_t i = 1; i < n; ++i) {
          // This computes length*i/n without forming length*i. With length 1000 and n 3, it gives
          // 333 for i=1 and 666 for i=2.
          const std::int64_t at = length / n * i + length % n * i / n;
          std::int64_t stud = at / studSpacing;
          // Mode 0 takes the nearest stud, with halves rounding up; mode 1 takes the stud at or
          // below; mode 2 takes the stud at or above. With spacing 400 and a position of 333,
          // these give 400, 0 (which fromJoints rejects) and 400.
          if (mode == 0 && at % studSpacing * 2 >= studSpacing) ++stud;
          if (mode == 2 && at % studSpacing != 0) ++stud;
          joints.push_back(stud * studSpacing);
        }
        fromJoints(joints, true);
      }
    }
    // Each piece as long as a board allows, ending on a stud.
    std::vector<std::int64_t> joints;
    for (std::int64_t at = 0; length - at > most;) {
      // Greedy placement puts each joint on the last stud at or before the farthest reachable
      // point, and stops once the rest fits on one board.
      const std::int64_t next = (at + most) / studSpacing * studSpacing;
      // When no stud lies within reach, the greedy split stops early; the remainder then exceeds
      // `most`, so fromJoints discards it.
      if (next <= at) break;
      joints.push_back(next);
      at = next;
    }
    fromJoints(joints, true);
  }
  // This is reached when no stud split was valid or when studSpacing is not positive; the joints
  // here are not on studs.
  if (splits.empty()) {
    // The studs are too far apart for the boards: equal pieces, joints wherever they fall.
    std::vector<std::int64_t> joints;
    for (std::int64_t i = 1; i < fewest; ++i) {
      joints.push_back(length / fewest * i + length % fewest * i / fewest);
    }
    fromJoints(joints, false);
  }
  return splits;
}

BoardBuy buyBoards(std::vector<std::int64_t> pieces, std::int64_t wallLength, int wallCount,
                   const std::vector<BoardOffer>& sizes, std::int64_t studSpacing,
                   LengthUnit unit) {
  // Wall pieces get this kerf added below, while bin pieces arrive with it already included.
  const std::int64_t kerf = battenKerf(unit);
  BoardBuy buy;
  buy.sizes = sizes;
  std::int64_t longest = 0;
  for (const BoardOffer& b : sizes) longest = std::max(longest, b.length);
  // The stable partition keeps the order of the pieces that fit, while pieces longer than every
  // board are reported and removed.
  auto tooLong = std::stable_partition(pieces.begin(), pieces.end(),
                                       [&](std::int64_t p) { return p <= longest; });
  buy.tooLong.assign(tooLong, pieces.end());
  pieces.erase(tooLong, pieces.end());

  std::vector<WallSplit> splits;
  if (wallCount > 0 && wallLength > 0) {
    splits = wallSplits(wallLength, longest, studSpacing, unit);
    // When the wall batten cannot be split, each of the wallCount battens is reported as too long.
    if (splits.empty()) buy.tooLong.insert(buy.tooLong.end(), wallCount, wallLength);
  }
  // A single empty split makes the loop price the bin pieces alone, once.
  if (splits.empty()) splits.push_back(WallSplit{});  // no wall battens to place
  BoardChoice best;
  for (WallSplit& split : splits) {
    std::vector<std::int64_t> all = pieces;
    for (int row = 0; row < wallCount; ++row) {
      // Each wall batten row adds all of its pieces, each with the kerf.
      for (const std::int64_t p : split.pieces) all.push_back(p + kerf);
    }
    BoardChoice choice = cheapestBoardPlan(all, sizes);
    // The fewer pieces (joints) win when the cost is the same.
    if (choice.cost < best.cost) {
      best = std::move(choice);
      buy.pieces = std::move(all);
      split.count = wallCount;
      // A single-piece split means the battens fit whole, so no joined wall is recorded.
      if (split.pieces.size() > 1) {
        buy.wall = split;
      } else {
        buy.wall.reset();
      }
    }
  }
  buy.boards = std::move(best.boards);
  buy.sizeOf = std::move(best.sizeOf);
  buy.proven = best.proven;
  buy.lowerBound = best.lowerBound;
  for (std::size_t b = 0; b < buy.boards.size() && b < buy.sizeOf.size(); ++b) {
    std::int64_t end = sizes[buy.sizeOf[b]].length;
    // The end left is the board length minus its pieces, each of which already includes the kerf.
    // For example, a 6144 board carrying 3000 and 2000 leaves 1144, which is kept in inches
    // because it is at least 768.
    for (const std::size_t p : buy.boards[b]) end -= buy.pieces[p];
    if (end >= usableLeftover(unit)) buy.ends.push_back(end);
  }
  return buy;
}

Purchase planPurchase(const std::vector<NamedCutList>& lists, const StockCatalogue& catalogue,
                      const SawSettings& saw, const GrainRules& grain, std::int64_t studSpacing,
                      LengthUnit unit) {
  Purchase purchase;
  purchase.grain = grain;
  purchase.unit = unit;
  const StockCatalogue& offers = catalogue.unit == unit ? catalogue : catalogueIn(catalogue, unit);
  std::vector<NamedCutList> binParts;
  for (const auto& named : lists) {
    // Only lists named after a grain kind hold sheet parts.
    if (std::find_if(kGrainKinds.begin(), kGrainKinds.end(),
                     [&](const char* kind) { return named.first == kind; }) != kGrainKinds.end()) {
      binParts.push_back(named);
    }
  }
  for (const MaterialSheets& group : groupSheetParts(binParts, grain, unit)) {
    purchase.sheets.push_back(
        buySheets(group.material, group.parts, sheetsFor(offers, group.material), saw, unit));
  }

  // The window names the boards' list "Batten Material", the report "Batten Stock".
  const CutList* stock = listNamed(lists, "Batten Material");
  if (!stock) stock = listNamed(lists, "Batten Stock");
  // Without a batten stock list with lines, the purchase has no boards.
  if (!stock || stock->lines.empty()) return purchase;
  std::vector<std::int64_t> pieces;
  if (const CutList* bin = listNamed(lists, "Batten (Bin)")) {
    for (const CutLine& line : bin->lines) {
      const int quantity = quantityOf(line.quantity);
      const std::int64_t piece = listSizeSteps(line.second, "Bin width", unit);
      // Rows with a bad quantity or a zero width are skipped; each remaining row adds `quantity`
      // copies, each capped at kLargestSheetSize once the kerf is added.
      if (quantity == 0 || piece == 0) continue;
      pieces.insert(pieces.end(), static_cast<std::size_t>(quantity),
                    std::min(piece + battenKerf(unit), kLargestSheetSize));
    }
  }
  std::int64_t wallLength = 0;
  int wallCount = 0;
  // Only the first wall batten line is read, for both the count and the length.
  if (const CutList* wall = listNamed(lists, "Batten (Wall)"); wall && !wall->lines.empty()) {
    wallCount = quantityOf(wall->lines.front().quantity);
    wallLength = listSizeSteps(wall->lines.front().second, "Wall batten length", unit);
  }
  BoardBuy boards =
      buyBoards(std::move(pieces), wallLength, wallCount, offers.boards, studSpacing, unit);
  boards.material = std::string(trimBlanks(stock->detail));
  // The boards' width is the first column of the stock list's first line, trimmed.
  boards.width = std::string(trimBlanks(stock->lines.front().first));
  purchase.boards = std::move(boards);
  return purchase;
}

}  // namespace hm
