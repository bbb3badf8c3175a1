#include "stock/purchase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <utility>

namespace hm {
namespace {

using ::testing::ElementsAre;

constexpr std::int64_t in(std::int64_t units) { return units * 64; }

std::size_t placed(const SheetBuy& buy) {
  std::size_t n = 0;
  for (const SheetLayout& s : buy.plan.sheets) n += s.parts.size();
  return n;
}

const SawSettings kNoKerf{0, 0, true};

TEST(Purchase, SmallPartsBuyTheCheaperSmallSheet) {
  // Sixteen 14 x 14 parts fit one 60 x 60 (4 x 4) as well as one 96 x 48: the cheaper one wins,
  // whichever comes first in the catalogue.
  const std::vector<SheetPart> parts{{"Base", in(14), in(14), 16}};
  for (const auto& sizes :
       {std::vector<SheetOffer>{{in(96), in(48), 5500}, {in(60), in(60), 4000}},
        std::vector<SheetOffer>{{in(60), in(60), 4000}, {in(96), in(48), 5500}}}) {
    const SheetBuy buy = buySheets("1/2 Birch ply", parts, sizes, kNoKerf);
    ASSERT_EQ(buy.plan.sheets.size(), 1u);
    EXPECT_EQ(buy.sizes[buy.sizeOf[0]].length, in(60));
    EXPECT_EQ(placed(buy), 16u);
    Purchase purchase;
    purchase.sheets.push_back(buy);
    EXPECT_EQ(purchaseTotal(purchaseLines(purchase)), 4000);
  }
}

TEST(Purchase, SizesMixWhereThatIsCheaperThanAnyOneSize) {
  // Worked by hand, no kerf:
  // - 34 parts of 14 x 14: a 60 x 60 (40.00) holds 16, a 96 x 48 (55.00) 18. One size alone costs
  //   110.00 (two 96 x 48) or 120.00 (three 60 x 60); one of each holds 34 for 95.00.
  // - 2 rails of 90 x 20 and 4 boxes of 29 x 29: the rails fit only the 96 x 48 (50.00) and leave
  //   no room for a box; the 60 x 60 (40.00) holds four boxes. 96 x 48 alone: three, 150.00.
  struct Case {
    std::vector<SheetPart> parts;
    std::vector<SheetOffer> sizes;
    std::int64_t total;
    std::size_t sheetsOfEach;  // sheets of each size bought
  };
  const std::vector<Case> cases{
      {{{"Base", in(14), in(14), 34}}, {{in(60), in(60), 4000}, {in(96), in(48), 5500}}, 9500, 1},
      {{{"Rail", in(90), in(20), 2}, {"Box", in(29), in(29), 4}},
       {{in(96), in(48), 5000}, {in(60), in(60), 4000}},
       9000,
       1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parts.front().name);
    const SheetBuy buy = buySheets("1/4 Hardboard", c.parts, c.sizes, kNoKerf);
    std::size_t all = 0;
    for (const SheetPart& p : c.parts) all += static_cast<std::size_t>(p.quantity);
    EXPECT_EQ(placed(buy), all);
    ASSERT_EQ(buy.sizeOf.size(), buy.plan.sheets.size());
    for (std::size_t s = 0; s < buy.plan.sheets.size(); ++s) {
      EXPECT_EQ(buy.plan.sheets[s].size, buy.sizeOf[s]);  // each layout knows its own size
    }
    Purchase purchase;
    purchase.sheets.push_back(buy);
    const auto lines = purchaseLines(purchase);
    ASSERT_EQ(lines.size(), c.sizes.size());
    for (const PurchaseLine& line : lines) EXPECT_EQ(line.quantity, c.sheetsOfEach);
    EXPECT_EQ(purchaseTotal(lines), c.total);
  }
}

TEST(Purchase, BoardLengthsMixWhereThatIsCheaper) {
  // Three pieces of 60 (the saw's 1/8 included): a 96 (10.00) holds one, a 120 (14.00) two. One
  // length alone costs 30.00 or 28.00; a 120 and a 96 cost 24.00.
  const std::vector<BoardOffer> boards{{in(96), 1000}, {in(120), 1400}};
  const BoardBuy buy = buyBoards({in(60), in(60), in(60)}, 0, 0, boards, in(16));
  Purchase purchase;
  purchase.boards = buy;
  const auto lines = purchaseLines(purchase);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].quantity, 1u);
  EXPECT_EQ(lines[1].quantity, 1u);
  EXPECT_EQ(purchaseTotal(lines), 2400);
  EXPECT_THAT(buy.ends, ElementsAre(in(36)));  // the 96's end; the 120 is used up
}

TEST(Purchase, GrainKeptHoldsTheLengthAlongTheSheet) {
  // 40 x 10 parts on a 30 x 100 sheet fit only turned; a part that keeps its grain cannot.
  const std::vector<SheetOffer> sizes{{in(30), in(100), 1000}};
  const SheetBuy turned = buySheets("m", {{"Base", in(40), in(10), 2, false}}, sizes, kNoKerf);
  EXPECT_TRUE(turned.plan.tooLarge.empty());
  const SheetBuy kept = buySheets("m", {{"Front", in(40), in(10), 2, true}}, sizes, kNoKerf);
  EXPECT_EQ(kept.plan.tooLarge.size(), 1u);
  EXPECT_TRUE(kept.plan.sheets.empty());
}

TEST(Purchase, AWallBattenLongerThanEveryBoardIsJoinedOverStuds) {
  // A 240 wall, boards of 96 (10.00) and 120 (14.00), studs every 16. Three pieces of 80 join at
  // 80 and 160, both studs, and each (with the saw's 1/8) takes a 96 board: 30.00, leaving three
  // ends of 15 7/8. Joints at 112 and 224 would need two 120 boards for the long pieces.
  const std::vector<BoardOffer> boards{{in(96), 1000}, {in(120), 1400}};
  const BoardBuy buy = buyBoards({}, in(240), 1, boards, in(16));
  ASSERT_TRUE(buy.wall.has_value());
  EXPECT_THAT(buy.wall->pieces, ElementsAre(in(80), in(80), in(80)));
  EXPECT_TRUE(buy.wall->onStuds);
  Purchase purchase;
  purchase.boards = buy;
  const auto lines = purchaseLines(purchase);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].quantity, 3u);
  EXPECT_EQ(lines[0].length, in(96));
  EXPECT_EQ(purchaseTotal(lines), 3000);
  EXPECT_THAT(buy.ends, ElementsAre(in(16) - 8, in(16) - 8, in(16) - 8));
}

TEST(Purchase, WallSplitsKeepEveryPieceOnABoard) {
  struct Case {
    std::int64_t length, longest, studs;
    bool onStuds;
  };
  for (const Case c : {Case{in(240), in(96), in(16), true}, Case{in(500), in(120), in(24), true},
                       Case{in(100), in(40), in(48), false},  // studs farther apart than a board
                       Case{in(95), in(96), in(16), true}}) {
    const auto splits = wallSplits(c.length, c.longest, c.studs);
    ASSERT_FALSE(splits.empty()) << c.length;
    for (const WallSplit& s : splits) {
      EXPECT_EQ(std::accumulate(s.pieces.begin(), s.pieces.end(), std::int64_t{0}), c.length);
      EXPECT_EQ(s.onStuds, c.onStuds);
      std::int64_t at = 0;
      for (std::size_t i = 0; i < s.pieces.size(); ++i) {
        EXPECT_GT(s.pieces[i], 0);
        EXPECT_LE(s.pieces[i] + 8, c.longest);
        at += s.pieces[i];
        if (s.onStuds && i + 1 < s.pieces.size()) {
          EXPECT_EQ(at % c.studs, 0) << at;
        }
      }
    }
  }
}

TEST(Purchase, AMissingPriceIsNeverATotal) {
  Purchase purchase;
  purchase.sheets.push_back(
      buySheets("a", {{"Side", in(10), in(10), 1}}, {{in(96), in(48), 4000}}, kNoKerf));
  purchase.sheets.push_back(
      buySheets("b", {{"Side", in(10), in(10), 1}}, {{in(96), in(48), kNoPrice}}, kNoKerf));
  const auto lines = purchaseLines(purchase);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].amount(), 4000);
  EXPECT_EQ(lines[1].amount(), std::nullopt);
  EXPECT_EQ(purchaseTotal(lines), std::nullopt);
  EXPECT_EQ(purchaseTotal({}), std::nullopt);
}

TEST(Purchase, FromTheListsWithTheCatalogue) {
  // Two materials, one with its own sheets; battens for two bins of 12 and one wall of 24.
  const std::vector<NamedCutList> lists{
      {"Side", CutList{"Sides:", "1/2 Birch ply", {CutLine{"4", "5", "10"}}}},
      {"Front", CutList{"Fronts:", "1/2 Birch ply", {CutLine{"2", "4", "12"}}}},
      {"Base", CutList{"Bases:", "1/4 Hardboard", {CutLine{"2", "10", "12"}}}},
      {"Batten Material", CutList{"Batten Stock:", "3/4 Oak", {CutLine{"1", "4 1/8", "96"}}}},
      {"Batten (Wall)", CutList{"Batten (Wall):", "3/4 Oak", {CutLine{"1", "3", "24"}}}},
      {"Batten (Bin)", CutList{"Batten (Bin):", "3/4 Oak", {CutLine{"2", "1 3/4", "12"}}}}};
  StockCatalogue catalogue = defaultCatalogue();
  catalogue.materials.push_back({"1/2 Birch ply", {{in(60), in(60), 4200}}});
  const Purchase p = planPurchase(lists, catalogue, SawSettings{}, GrainRules{}, in(16));
  ASSERT_EQ(p.sheets.size(), 2u);
  EXPECT_EQ(p.sheets[0].material, "1/2 Birch ply");
  EXPECT_EQ(p.sheets[0].sizes[p.sheets[0].sizeOf[0]].length, in(60));
  EXPECT_EQ(p.sheets[1].sizes[p.sheets[1].sizeOf[0]].length, in(96));
  for (const SheetPart& part : p.sheets[0].parts) {
    EXPECT_EQ(part.oriented, part.name == "Front") << part.name;
  }
  EXPECT_FALSE(p.sheets[1].parts[0].oriented);  // bases may turn
  ASSERT_TRUE(p.boards.has_value());
  EXPECT_EQ(p.boards->material, "3/4 Oak");
  EXPECT_THAT(p.boards->pieces,
              ::testing::UnorderedElementsAre(in(12) + 8, in(12) + 8, in(24) + 8));
  EXPECT_EQ(p.boards->boards.size(), 1u);
  EXPECT_FALSE(p.boards->wall.has_value());
  EXPECT_EQ(purchaseTotal(purchaseLines(p)), std::nullopt);  // the default entries have no price
}

}  // namespace
}  // namespace hm

namespace hm {
namespace {

// Worked by hand: two 90 x 40 sides take a 96 x 48 each and fit no 60 x 60; the 50 x 50 base
// fits only the 60 x 60. The layouts show those three sheets, each at its own size, whatever
// the stock's size says.
TEST(BoughtSheets, EachSheetIsLaidOutDrawnAndCountedAtTheSizeBought) {
  Purchase purchase;
  purchase.sheets.push_back(
      buySheets("1/2 Birch ply", {{"Side", in(90), in(40), 2}, {"Base", in(50), in(50), 1}},
                {{in(96), in(48), 5000}, {in(60), in(60), 4250}}, SawSettings{}));
  purchase.sheets.push_back(buySheets("1/4 Hardboard", {{"Divider", in(10), in(10), 1}},
                                      {{in(96), in(48), kNoPrice}}, SawSettings{}));
  const std::vector<MaterialSheets> sheets = boughtSheets(purchase);
  ASSERT_EQ(sheets.size(), 2u);
  const MaterialSheets& ply = sheets[0];
  EXPECT_EQ(ply.letter, "A");
  EXPECT_EQ(sheets[1].letter, "B");
  const SheetStock stock{in(120), in(20), 8, 0, true};  // a size bought for nothing
  EXPECT_EQ(sheetHeading(ply, stock), "1/2 Birch ply: 3 sheets: 2 of 96 x 48, 1 of 60 x 60");
  EXPECT_EQ(sheetHeading(sheets[1], stock), "1/4 Hardboard: 1 sheet of 96 x 48");
  EXPECT_EQ(sheetSettingsLine(stock, sheets),
            "Sheets 96 x 48 and 60 x 60, kerf 1/8, trim 0; parts may turn across the grain");
  // The same sheets as the shopping list buys.
  const std::vector<PurchaseLine> lines = purchaseLines(purchase);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].quantity, 2u);
  EXPECT_EQ(lines[0].length, in(96));
  EXPECT_EQ(lines[1].quantity, 1u);
  EXPECT_EQ(lines[1].length, in(60));

  ASSERT_EQ(ply.plan.sheets.size(), 3u);
  for (std::size_t s = 0; s < 3; ++s) {
    const SheetStock own = sheetStockOf(ply, s, stock);
    const bool base = ply.parts[ply.plan.sheets[s].parts.at(0).part].name == "Base";
    EXPECT_EQ(std::pair(own.length, own.width),
              base ? std::pair(in(60), in(60)) : std::pair(in(96), in(48)));
    EXPECT_EQ(own.kerf, 8);
    EXPECT_EQ(sheetSizeText(ply, s), base ? "60 x 60" : "96 x 48");
    // 2500 of 3600 on the base's sheet, 3600 of 4608 on each side's.
    EXPECT_EQ(sheetUseText(ply, s, stock), base ? "69%" : "78%");
    for (const SheetCut& cut : sheetCuts(ply, s, stock)) {
      EXPECT_LE(std::max(cut.x1, cut.x2), own.length);
      EXPECT_LE(std::max(cut.y1, cut.y2), own.width);
    }
    if (base) {
      // Rip the 50 wide strip off, crosscut the base from it: 9 7/8 left each way.
      EXPECT_EQ(offcutsLine(sheetOffcuts(ply, s, stock)), "Offcuts: 60 x 9 7/8, 9 7/8 x 50");
    }
  }
  EXPECT_EQ(materialUseText(ply, stock), "75%");  // 9700 of 12816
  EXPECT_EQ(sheetLabels(ply, 2).size(), 1u);
  EXPECT_EQ(sheetSizeText(sheets[1], 0), "");  // one size: the heading names it
}

}  // namespace
}  // namespace hm
