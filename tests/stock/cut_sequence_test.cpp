/*
 * Tests cutSequence, which turns a sheet layout into an ordered list of saw cuts. Each result is
 * checked by replaying the cuts piece by piece with replayCuts, and by orderFault for the order of
 * trims and stages. Offcuts are checked for size, random packed layouts are run as a sweep, and
 * layouts that no edge-to-edge cut can free, or that leave the sheet, must throw
 * std::invalid_argument.
 */
#include "stock/cut_sequence.h"
#include "stock/cut_replay.h"
#include "stock/sheet_layout.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace hm {
namespace {

using test::replayCuts;

// Every part gets index 0 and is unrotated; only its position and size matter to these tests.
PlacedPart at(std::int64_t x, std::int64_t y, std::int64_t length, std::int64_t width) {
  return PlacedPart{0, x, y, length, width, false};
}

// Trims first, then the first stage, then the rest; never back to an earlier stage's kind.
std::string orderFault(const std::vector<SheetCut>& cuts) {
  // pastTrims turns true at the first non-trim cut, so any later trim fails. pastFirstStage turns
  // true at the first cut of stage 2 or deeper, so a later stage-1 cut fails. Trims take no part
  // in the stage check.
  bool pastTrims = false, pastFirstStage = false;
  for (const SheetCut& c : cuts) {
    if (c.kind != CutKind::Trim) pastTrims = true;
    if (c.kind == CutKind::Trim && pastTrims) return "a trim after the first cuts";
    if (c.kind != CutKind::Trim && c.stage > 1) pastFirstStage = true;
    if (c.kind != CutKind::Trim && c.stage == 1 && pastFirstStage) return "a rip after a crosscut";
  }
  return "";
}

TEST(CutSequence, RipsStripsThenCrosscutsEachAtItsFence) {
  // Three strips 10 wide on a 100 x 50 sheet with a kerf of 2.
  const SheetStock stock{100, 50, 2, 0, true};
  const SheetLayout layout{
      {at(0, 0, 30, 10), at(32, 0, 30, 10), at(0, 12, 30, 10), at(0, 24, 30, 10)}};
  const std::vector<SheetCut> cuts = cutSequence(stock, layout);
  struct Expected {
    CutKind kind;
    std::int64_t x1, y1, x2, y2, fence;
    std::size_t strip;
  };
  // The rips fall at the strip width plus each kerf: 10, then 10 + 2 + 10 = 22, then 34. Each rip
  // is set at fence 10. Strip 1 holds two parts, so it is crosscut at 30 and at 30 + 2 + 30 = 62.
  // Strips 2 and 3 need one crosscut each.
  const std::vector<Expected> expected{
      {CutKind::Rip, 0, 10, 100, 10, 10, 1},     {CutKind::Rip, 0, 22, 100, 22, 10, 2},
      {CutKind::Rip, 0, 34, 100, 34, 10, 3},     {CutKind::Crosscut, 30, 0, 30, 10, 30, 1},
      {CutKind::Crosscut, 62, 0, 62, 10, 30, 1}, {CutKind::Crosscut, 30, 12, 30, 22, 30, 2},
      {CutKind::Crosscut, 30, 24, 30, 34, 30, 3}};
  ASSERT_EQ(cuts.size(), expected.size());
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cuts[i].kind, expected[i].kind);
    EXPECT_EQ((std::vector<std::int64_t>{cuts[i].x1, cuts[i].y1, cuts[i].x2, cuts[i].y2}),
              (std::vector<std::int64_t>{expected[i].x1, expected[i].y1, expected[i].x2,
                                         expected[i].y2}));
    EXPECT_EQ(cuts[i].fence, expected[i].fence);
    EXPECT_EQ(cuts[i].strip, expected[i].strip);
  }
  EXPECT_EQ(replayCuts(stock, layout, cuts), "");

  // What is left: the sheet's end beyond the strips, and each strip's end.
  const std::vector<Offcut> left = offcuts(stock, layout, 6);
  ASSERT_EQ(left.size(), 4u);
  EXPECT_EQ((std::vector<std::int64_t>{left[0].x, left[0].y, left[0].length, left[0].width}),
            (std::vector<std::int64_t>{0, 36, 100, 14}));
  EXPECT_EQ(left[1].length * left[1].width, 68 * 10);
  EXPECT_EQ(left[3].length * left[3].width, 36 * 10);
  // With a minimum of 15, nothing is left: the sheet's end is 14 wide and each strip only 10.
  EXPECT_TRUE(offcuts(stock, layout, 15).empty());
}

TEST(CutSequence, TrimsEveryEdgeFirstAlsoWhenTheTrimIsNarrowerThanTheKerf) {
  for (const std::int64_t trim : {1, 3, 5}) {
    SCOPED_TRACE(trim);
    const SheetStock stock{60, 40, 3, trim, true};
    // The first part spans the whole trimmed width, so no rip can run between parts.
    const SheetLayout layout{{at(trim, trim, 20, 40 - 2 * trim), at(trim + 23, trim, 10, 10)}};
    const std::vector<SheetCut> cuts = cutSequence(stock, layout);
    ASSERT_GE(cuts.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cuts[static_cast<std::size_t>(i)].kind, CutKind::Trim);
    // With a kerf of 3, the first trim takes its kerf on the edge's side only when the trim is at
    // most 3.
    EXPECT_EQ(cuts[0].kerfBefore, trim <= 3);
    EXPECT_EQ(replayCuts(stock, layout, cuts), "");
    EXPECT_EQ(orderFault(cuts), "");
  }
}

TEST(CutSequence, EveryPackedLayoutIsCutExactlyIntoItsPartsAndWaste) {
  // A fixed seed makes any failing trial repeat. Even trials allow turning, every third part kind
  // is made oriented, and each part fits at most half the sheet in each direction.
  std::mt19937 random(11);
  for (int trial = 0; trial < 150; ++trial) {
    SheetStock stock;
    stock.length = std::uniform_int_distribution<std::int64_t>(30, 300)(random);
    stock.width = std::uniform_int_distribution<std::int64_t>(30, 300)(random);
    stock.kerf = std::uniform_int_distribution<std::int64_t>(0, 4)(random);
    stock.trim = std::uniform_int_distribution<std::int64_t>(0, 6)(random);
    stock.rotate = trial % 2 == 0;
    std::vector<SheetPart> parts;
    const int kinds = std::uniform_int_distribution<int>(1, 10)(random);
    for (int k = 0; k < kinds; ++k) {
      parts.push_back(
          SheetPart{"P" + std::to_string(k),
                    std::uniform_int_distribution<std::int64_t>(1, stock.length / 2)(random),
                    std::uniform_int_distribution<std::int64_t>(1, stock.width / 2)(random),
                    std::uniform_int_distribution<int>(1, 8)(random), k % 3 == 0});
    }
    const SheetPlan plan = packSheets(stock, parts, 20);
    for (std::size_t s = 0; s < plan.sheets.size(); ++s) {
      const std::vector<SheetCut> cuts = cutSequence(stock, plan.sheets[s]);
      ASSERT_EQ(replayCuts(stock, plan.sheets[s], cuts), "") << "trial " << trial << " sheet " << s;
      ASSERT_EQ(orderFault(cuts), "") << "trial " << trial;
      for (const Offcut& o : offcuts(stock, plan.sheets[s], 6)) {
        // Every reported offcut is at least 6 in both directions.
        ASSERT_GE(std::min(o.length, o.width), 6);
      }
    }
  }
}

TEST(CutSequence, LayoutsThatStartWithCrosscutsOrNeedDeeperCuts) {
  const SheetStock stock{100, 50, 0, 0, true};
  // Two full-width columns: no rip runs across the sheet, so crosscuts come first.
  const SheetLayout columns{{at(0, 0, 40, 50), at(40, 0, 20, 30), at(40, 30, 20, 20)}};
  const std::vector<SheetCut> cuts = cutSequence(stock, columns);
  ASSERT_FALSE(cuts.empty());
  EXPECT_EQ(cuts[0].kind, CutKind::Crosscut);
  EXPECT_EQ(replayCuts(stock, columns, cuts), "");
  // A part shorter than its section needs a fourth cut.
  const SheetLayout deep{{at(0, 0, 50, 20), at(50, 0, 30, 10), at(50, 10, 20, 10)}};
  EXPECT_EQ(replayCuts(stock, deep, cutSequence(stock, deep)), "");
}

TEST(CutSequence, RefusesWhatNoSawCanFree) {
  const SheetStock stock{30, 30, 0, 0, true};
  // A pinwheel: every straight line across the sheet crosses a part.
  const SheetLayout pinwheel{
      {at(0, 0, 20, 10), at(20, 0, 10, 20), at(10, 20, 20, 10), at(0, 10, 10, 20)}};
  EXPECT_THROW(cutSequence(stock, pinwheel), std::invalid_argument);
  // The part reaches x 35 on a 30 long sheet.
  const SheetLayout outside{{at(25, 0, 10, 10)}};
  EXPECT_THROW(cutSequence(stock, outside), std::invalid_argument);
  // A trim of 15 on both sides of a 30 wide sheet leaves nothing, which throws even with no parts.
  EXPECT_THROW(cutSequence(SheetStock{30, 30, 0, 15, true}, SheetLayout{}), std::invalid_argument);
}

}  // namespace
}  // namespace hm
