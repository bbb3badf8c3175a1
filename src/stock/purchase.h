#pragma once

#include "stock/board_count.h"
#include "stock/catalogue.h"
#include "stock/grain.h"
#include "stock/sheet_layout.h"
#include "stock/stock_sheets.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The cheapest purchase for the bins: the sheets of every material from the sizes the catalogue
// offers, and the boards of the batten material for the bin and wall battens, with what is left
// over. Lengths in whole steps of the lists' unit (64ths, or tenths of a millimetre), prices in
// cents.
namespace hm {

// Leftovers worth keeping: board ends and sheet offcuts at least this long (and wide): 12, or
// 300 mm.
inline constexpr std::int64_t kUsableLeftover = 12 * 64;
std::int64_t usableLeftover(LengthUnit unit);
// The saw's cut taken with every batten piece, as the batten stock counts it: 1/8, or 3 mm.
std::int64_t battenKerf(LengthUnit unit);

// How the sheets are cut: the saw's kerf, the trim of every edge, whether parts may turn at all.
struct SawSettings {
  std::int64_t kerf = 8;
  std::int64_t trim = 0;
  bool rotate = true;
};

struct SheetLeftover {
  std::int64_t length = 0;
  std::int64_t width = 0;
};

// The sheets of one material: its parts, the sizes offered, the layouts and the size of each.
struct SheetBuy {
  std::string material;
  std::vector<SheetOffer> sizes;
  std::vector<SheetPart> parts;
  SheetPlan plan;
  std::vector<std::size_t> sizeOf;     // per sheet of the plan: index into `sizes`
  std::vector<SheetLeftover> offcuts;  // usable pieces left, over all its sheets
};

// A wall batten longer than every board, made of pieces joined end to end.
struct WallSplit {
  std::int64_t length = 0;           // the batten
  std::vector<std::int64_t> pieces;  // left to right
  bool onStuds = true;               // every joint is over a stud
  int count = 0;                     // wall battens of this length
};

struct BoardBuy {
  std::string material;  // "3/4 Oak"
  std::string width;     // the boards' width as the batten stock gives it
  std::vector<BoardOffer> sizes;
  std::vector<std::int64_t> pieces;   // each with the saw's 1/8
  BoardPlan boards;                   // pieces per board
  std::vector<std::size_t> sizeOf;    // per board: index into `sizes`
  std::vector<std::int64_t> ends;     // usable board ends
  std::vector<std::int64_t> tooLong;  // bin battens longer than every board, not bought
  std::optional<WallSplit> wall;      // set when the wall battens are joined
  // Whether the boards are known to be the cheapest; when the search ran out of time before it
  // could tell, they are the cheapest or one board more than needed, and no plan has fewer
  // boards than `lowerBound`.
  bool proven = true;
  std::size_t lowerBound = 0;
};

struct Purchase {
  std::vector<SheetBuy> sheets;
  std::optional<BoardBuy> boards;
  GrainRules grain;
  LengthUnit unit = LengthUnit::Inches;  // of every size above
};

// One line of the shopping list: `quantity` sheets (or boards, width 0) of one size.
struct PurchaseLine {
  std::string material;
  bool board = false;
  std::string boardWidth;
  std::size_t quantity = 0;
  std::int64_t length = 0;
  std::int64_t width = 0;
  std::int64_t price = kNoPrice;  // each
  // The line's amount, or nothing without a price.
  std::optional<std::int64_t> amount() const;
};

std::vector<PurchaseLine> purchaseLines(const Purchase& purchase);
// The total, or nothing when any line has no price (a missing price is never counted as 0).
std::optional<std::int64_t> purchaseTotal(const std::vector<PurchaseLine>& lines);

// The purchase for the lists of the cut-list window (names "Side" ... "Divider", kBattenLists
// below): sheet parts grouped by material as the sheet layouts group them, each part keeping its
// grain as `grain` says; the battens from the "Batten Material" (the report's "Batten Stock"),
// "Batten (Wall)" and "Batten (Bin)" lists. The lists' texts are in `unit`; the catalogue is taken
// in it too (converted when it is not), and `studSpacing` and the saw are in its steps
// (studSpacing above 0). Throws ConversionError like the lists.
Purchase planPurchase(const std::vector<NamedCutList>& lists, const StockCatalogue& catalogue,
                      const SawSettings& saw, const GrainRules& grain, std::int64_t studSpacing,
                      LengthUnit unit = LengthUnit::Inches);

// The sheets of the purchase as the layouts show them, one material after the other with its
// letter: the plan bought, each sheet of its own size. Nothing is laid out again, so that what is
// drawn is what is bought.
std::vector<MaterialSheets> boughtSheets(const Purchase& purchase);

// The parts of one material on the cheapest sheets of `sizes`; parts too large for all of them
// are left out (plan.tooLarge).
SheetBuy buySheets(const std::string& material, const std::vector<SheetPart>& parts,
                   const std::vector<SheetOffer>& sizes, const SawSettings& saw,
                   LengthUnit unit = LengthUnit::Inches);

// The pieces (each already with the saw's 1/8) on the cheapest boards of `sizes`, and the wall
// battens: `wallCount` of `wallLength` (0 for none), joined over studs where longer than every
// board.
BoardBuy buyBoards(std::vector<std::int64_t> pieces, std::int64_t wallLength, int wallCount,
                   const std::vector<BoardOffer>& sizes, std::int64_t studSpacing,
                   LengthUnit unit = LengthUnit::Inches);

// The pieces of a wall batten `length` long when every piece (with the saw's 1/8) must fit a
// board of at most `longest`: the ways worth pricing, joints on multiples of `studSpacing` where
// possible. One piece when the batten fits a board.
std::vector<WallSplit> wallSplits(std::int64_t length, std::int64_t longest,
                                  std::int64_t studSpacing, LengthUnit unit = LengthUnit::Inches);

}  // namespace hm
