#include "stock/sheet_layout.h"
#include "stock/cut_replay.h"
#include "stock/cut_sequence.h"
#include "stock/layout_validator.h"
#include "stock/sheet_search.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace hm {
namespace {

using test::layoutFault;

SheetPlan checkedPlan(const SheetStock& stock, const std::vector<SheetPart>& parts) {
  const SheetPlan plan = packSheets(stock, parts);
  EXPECT_EQ(layoutFault(stock, parts, plan), "");
  EXPECT_GE(plan.sheets.size(), sheetLowerBound(stock, parts));
  return plan;
}

TEST(SheetLayout, RandomInstancesGiveSoundLayouts) {
  // One size or several with and without prices, kerf and trim, parts that keep their grain among
  // parts that may turn.
  std::mt19937 random(7);
  auto uniform = [&](std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
  };
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<SheetSize> sizes;
    for (int n = trial % 3 == 0 ? 1 + trial % 2 + static_cast<int>(uniform(0, 1)) : 1; n > 0; --n) {
      sizes.push_back(SheetSize{uniform(20, 400), uniform(20, 400), trial % 2 ? uniform(-1, 900) : -1});
    }
    const std::int64_t kerf = uniform(0, 4), trim = uniform(0, 3);
    const bool rotate = trial % 2 == 0;
    std::vector<SheetPart> parts;
    const int kinds = static_cast<int>(uniform(1, 12));
    for (int k = 0; k < kinds; ++k) {
      // Now and then a part larger than the sheet, which must be reported, not placed.
      const std::int64_t most = trial % 7 == 0 && k == 0 ? 500 : sizes[0].length;
      parts.push_back(SheetPart{"P" + std::to_string(k), uniform(1, most),
                                uniform(1, sizes[0].width), static_cast<int>(uniform(0, 8)),
                                uniform(0, 2) == 0});
    }
    // Fewer tries at improving than the program makes keep this quick under the sanitizers; the
    // tries change orders and turn parts the same way, so every kind of change is still checked.
    const std::size_t rounds = trial % 50 == 0 ? 800 : 40;
    const SheetPlan plan = packSheetSizes(sizes, kerf, trim, rotate, parts, rounds);
    ASSERT_EQ(layoutFault(sizes, kerf, trim, rotate, parts, plan), "") << "trial " << trial;
    // Every layout can be cut as its cut sequence says.
    for (const SheetLayout& sheet : plan.sheets) {
      const SheetStock stock{sizes[sheet.size].length, sizes[sheet.size].width, kerf, trim, rotate};
      ASSERT_EQ(test::replayCuts(stock, sheet, cutSequence(stock, sheet)), "") << "trial " << trial;
    }
    if (sizes.size() == 1) {
      const SheetStock stock{sizes[0].length, sizes[0].width, kerf, trim, rotate};
      ASSERT_EQ(plan.lowerBound, sheetLowerBound(stock, parts));
    }
  }
}

TEST(SheetLayout, BoundsSeeWhatTheAreaMisses) {
  const SheetStock square{100, 100, 0, 0, true};
  const struct {
    std::vector<SheetPart> parts;
    std::size_t bound;
  } cases[] = {
      {{{"Large", 51, 51, 3}}, 3},                    // no two share a sheet
      {{{"Thirds", 40, 100, 5}}, 3},                  // two a sheet, the area says 2
      {{{"Wide", 30, 70, 3}, {"Tall", 70, 30, 3}}, 2},  // turned they pair up
      {{{"Dust", 1, 1, 0}}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sheetLowerBound(square, c.parts), c.bound) << c.parts[0].name;
    const SheetPlan plan = checkedPlan(square, c.parts);
    EXPECT_EQ(plan.sheets.size(), c.bound) << c.parts[0].name;
    EXPECT_EQ(plan.lowerBound, c.bound) << c.parts[0].name;
  }
  // A part that keeps its grain counts as it lies: 70 x 30 parts across a 100 x 60 sheet fit one
  // to a sheet, turned two.
  const SheetStock narrow{100, 60, 0, 0, true};
  EXPECT_EQ(sheetLowerBound(narrow, {{"Kept", 30, 70, 4, true}}), 0u);  // fits only turned
  EXPECT_EQ(sheetLowerBound(narrow, {{"Kept", 70, 30, 4, true}}), 2u);
  EXPECT_EQ(sheetLowerBound(narrow, {{"Kept", 70, 40, 4, true}}), 4u);
  EXPECT_EQ(sheetLowerBound(narrow, {{"Turns", 40, 70, 4, false}}), 4u);
}

TEST(SheetLayout, BuysTheCheapestSizes) {
  const SheetSize baltic{60, 60, 4000}, hardboard{96, 48, 5000};
  // Four boxes on a 60 x 60 sheet, three on a 96 x 48: five sheets at 40 beat seven at 50.
  const std::vector<SheetPart> boxes{{"Box", 29, 29, 20}};
  SheetPlan plan = packSheetSizes({hardboard, baltic}, 0, 0, true, boxes);
  EXPECT_EQ(layoutFault({hardboard, baltic}, 0, 0, true, boxes, plan), "");
  EXPECT_EQ(plan.sheets.size(), 5u);
  EXPECT_EQ(plan.cost, 5 * 4000);
  // Rails fit only the long sheet, two to a sheet with no room for a box beside them; the boxes
  // are cheapest on the square one: two sheets of each.
  const std::vector<SheetPart> mixed{{"Rail", 90, 20, 4}, {"Box", 29, 29, 8}};
  plan = packSheetSizes({baltic, hardboard}, 0, 0, true, mixed);
  EXPECT_EQ(layoutFault({baltic, hardboard}, 0, 0, true, mixed, plan), "");
  EXPECT_EQ(plan.cost, 2 * 4000 + 2 * 5000);
  EXPECT_EQ(plan.sheets.size(), 4u);
  // Without prices the least area is bought: 60 x 60 is 3600, 96 x 48 is 4608.
  plan = packSheetSizes({{96, 48}, {60, 60}}, 0, 0, true, boxes);
  EXPECT_EQ(plan.cost, 5 * 3600);
  // A part that fits no size is reported; the one size alone behaves as packSheets.
  plan = packSheetSizes({baltic, hardboard}, 0, 0, true, {{"Door", 100, 10, 1}, {"Box", 29, 29, 1}});
  EXPECT_EQ(plan.tooLarge, std::vector<std::size_t>{0});
  EXPECT_EQ(plan.cost, 4000);
  EXPECT_THROW(packSheetSizes({}, 0, 0, true, boxes), std::invalid_argument);
  EXPECT_THROW(packSheetSizes({{60, 60, -2}}, 0, 0, true, boxes), std::invalid_argument);
}

TEST(SheetLayout, AnyInputIsLaidOutInBoundedWork) {
  // Each part a whole sheet: as many sheets as parts, and the bound says so.
  const SheetPlan plan = packSheets({96, 48, 0, 0, true}, {{"Panel", 96, 48, 100000}});
  EXPECT_EQ(plan.sheets.size(), 100000u);
  EXPECT_EQ(plan.lowerBound, 100000u);
}

TEST(SheetLayout, FillsSheetsThatExactlyHoldTheParts) {
  // Sixteen 24 x 12 parts fill two 96 x 48 sheets to the edge; with a kerf they no longer do.
  const std::vector<SheetPart> parts{{"Side", 24, 12, 16}};
  EXPECT_EQ(checkedPlan({96, 48, 0, 0, true}, parts).sheets.size(), 1u);
  const std::vector<SheetPart> more{{"Side", 24, 12, 32}};
  EXPECT_EQ(checkedPlan({96, 48, 0, 0, true}, more).sheets.size(), 2u);
  EXPECT_EQ(checkedPlan({96, 48, 1, 0, true}, more).sheets.size(), 4u);  // ten a sheet
  EXPECT_EQ(checkedPlan({96 + 3, 48 + 3, 1, 0, true}, more).sheets.size(), 2u);
  EXPECT_EQ(checkedPlan({96 + 2, 48 + 2, 0, 1, true}, more).sheets.size(), 2u);
}

TEST(SheetLayout, ChoosesTheFirstCutAndEachPartsTurn) {
  // Each instance fills one sheet exactly, and only one way of cutting does it.
  struct Case {
    const char* why;
    SheetStock stock;
    std::vector<SheetPart> parts;
    std::size_t rounds;
  };
  const Case cases[] = {
      // Long parts standing side by side, a thin one lying across the rest: neither all standing
      // nor all lying fills the sheet. The first layouts, before any search, find it.
      {"each part turned its own way",
       {100, 100, 0, 0, true},
       {{"Rail", 90, 25, 4}, {"Slat", 100, 10, 1}},
       0},
      // Two columns, the first of two rows and a row of two: no rip runs the whole length, so
      // the sheet is crosscut first.
      {"crosscut first",
       {10, 10, 0, 0, false},
       {{"A", 6, 4, 2}, {"B", 3, 2, 2}, {"C", 4, 5, 2}},
       40},
  };
  for (const Case& c : cases) {
    const SheetPlan plan = packSheets(c.stock, c.parts, c.rounds);
    ASSERT_EQ(layoutFault(c.stock, c.parts, plan), "") << c.why;
    ASSERT_EQ(plan.sheets.size(), 1u) << c.why;
    EXPECT_EQ(test::replayCuts(c.stock, plan.sheets[0], cutSequence(c.stock, plan.sheets[0])), "")
        << c.why;
  }
}

TEST(SheetLayout, PartsThatKeepTheirGrainAreNeverTurned) {
  // The kept parts would pack tighter turned; the others may turn.
  const std::vector<SheetPart> parts{
      {"Door", 40, 22, 6, true}, {"Shelf", 40, 22, 6, false}, {"Back", 30, 70, 1, true}};
  const SheetPlan plan = checkedPlan({96, 48, 0, 0, true}, parts);
  EXPECT_EQ(plan.tooLarge, std::vector<std::size_t>{2});  // it fits only turned
  for (const SheetLayout& sheet : plan.sheets) {
    for (const PlacedPart& p : sheet.parts) EXPECT_TRUE(!p.rotated || p.part == 1);
  }
}

TEST(SheetLayout, WithoutRotationPartsKeepTheirGrain) {
  // 40 x 90 fits a 96 x 48 sheet only turned; with the grain kept it is too large.
  const std::vector<SheetPart> parts{
      {"Back", 90, 40, 2}, {"Front", 40, 90, 1}, {"Base", 30, 20, 9}};
  const SheetPlan turned = checkedPlan({96, 48, 0, 0, true}, parts);
  EXPECT_TRUE(turned.tooLarge.empty());
  const SheetPlan kept = checkedPlan({96, 48, 0, 0, false}, parts);
  EXPECT_EQ(kept.tooLarge, std::vector<std::size_t>{1});
  for (const SheetLayout& sheet : kept.sheets) {
    for (const PlacedPart& p : sheet.parts) {
      EXPECT_FALSE(p.rotated);
      EXPECT_EQ(p.length, parts[p.part].length);
    }
  }
}

TEST(SheetLayout, PartsTooLargeAreReportedAndTheRestPlaced) {
  const std::vector<SheetPart> parts{
      {"Huge", 200, 10, 1}, {"Side", 10, 10, 2}, {"Wide", 10, 60, 1}};
  const SheetPlan plan = checkedPlan({96, 48, 0, 0, true}, parts);
  EXPECT_EQ(plan.tooLarge, (std::vector<std::size_t>{0}));
  EXPECT_EQ(plan.sheets.size(), 1u);
  // The trim can leave no room at all: then every part is too large, and nothing breaks.
  const SheetPlan none = checkedPlan({96, 48, 0, 24, true}, parts);
  EXPECT_EQ(none.tooLarge, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_TRUE(none.sheets.empty());
}

TEST(SheetLayout, RefusesNonsense) {
  const std::vector<SheetPart> ok{{"Side", 10, 10, 1}};
  for (const SheetStock& stock :
       {SheetStock{0, 48}, SheetStock{96, -1}, SheetStock{96, 48, -1, 0}, SheetStock{96, 48, 0, -2},
        SheetStock{kLargestSheetSize + 1, 48}}) {
    EXPECT_THROW(packSheets(stock, ok), std::invalid_argument);
  }
  const SheetStock stock{96, 48};
  EXPECT_THROW(packSheets(stock, {{"Zero", 0, 10, 1}}), std::invalid_argument);
  EXPECT_THROW(packSheets(stock, {{"Minus", 10, 10, -1}}), std::invalid_argument);
  EXPECT_THROW(packSheets(stock, {{"Many", 1, 1, 1000000}}), std::invalid_argument);
  // Absurd part sizes are too large, not an overflow.
  const SheetPlan plan = packSheets(stock, {{"Far", INT64_MAX, INT64_MAX, 1}});
  EXPECT_EQ(plan.tooLarge.size(), 1u);
}

// Every part on a sheet of its own, as the search gets them to improve: a start as bad as it gets.
std::vector<LaidSheet> onePerSheet(const SheetStock& stock, const std::vector<SheetPart>& parts) {
  std::vector<LaidSheet> sheets;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const SheetPart& p = parts[i];
    const bool turn = stock.rotate && !p.oriented;
    LaidItem item{i, p.length + stock.kerf, p.width + stock.kerf, turn, false, false};
    for (int n = 0; n < p.quantity; ++n) {
      sheets.push_back(LaidSheet{item.y, {LaidStrip{item.y, item.x, {LaidStack{item.x, item.y, {item}}}}}});
    }
  }
  return sheets;
}

SheetPlan planOf(const SheetStock& stock, const std::vector<LaidSheet>& sheets) {
  SheetPlan plan;
  for (const LaidSheet& sheet : sheets) plan.sheets.push_back(placedParts(sheet, stock.kerf, stock.trim));
  plan.cost = stock.length * stock.width * static_cast<std::int64_t>(sheets.size());
  return plan;
}

TEST(SheetSearch, GathersPartsOntoFewerSheetsAndKeepsThemSound) {
  // From one part a sheet, with kerf and trim, parts that keep their grain among parts that turn:
  // every layout found is sound and cuttable as its cuts say, the search never ends above where it
  // started nor below the bound, and the same input gives the same layout.
  std::mt19937 random(11);
  auto uniform = [&](std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
  };
  for (int trial = 0; trial < 150; ++trial) {
    const SheetStock stock{uniform(20, 300), uniform(20, 300), uniform(0, 3), uniform(0, 2),
                           trial % 3 != 0};
    std::vector<SheetPart> parts;
    for (int k = static_cast<int>(uniform(1, 8)); k > 0; --k) {
      const std::int64_t l = uniform(1, stock.length - 2 * stock.trim);
      const std::int64_t w = uniform(1, stock.width - 2 * stock.trim);
      parts.push_back(SheetPart{"P" + std::to_string(k), l, w, static_cast<int>(uniform(1, 9)),
                                uniform(0, 2) == 0});
    }
    const SheetRoom room{stock.length - 2 * stock.trim + stock.kerf,
                         stock.width - 2 * stock.trim + stock.kerf};
    const std::vector<LaidSheet> start = onePerSheet(stock, parts);
    const std::size_t lower = sheetLowerBound(stock, parts);
    const std::vector<LaidSheet> found = improveSheets(start, room, lower, 3000, 2000000, 5);
    const SheetPlan plan = planOf(stock, found);
    ASSERT_EQ(layoutFault(stock, parts, plan), "") << "trial " << trial;
    for (const SheetLayout& sheet : plan.sheets) {
      ASSERT_EQ(test::replayCuts(stock, sheet, cutSequence(stock, sheet)), "") << "trial " << trial;
    }
    EXPECT_LE(found.size(), start.size());
    EXPECT_GE(found.size(), std::min(lower, start.size()));
    const SheetPlan again = planOf(stock, improveSheets(start, room, lower, 3000, 2000000, 5));
    ASSERT_EQ(again.sheets.size(), plan.sheets.size());
    for (std::size_t s = 0; s < plan.sheets.size(); ++s) {
      for (std::size_t i = 0; i < plan.sheets[s].parts.size(); ++i) {
        const PlacedPart &a = plan.sheets[s].parts[i], &b = again.sheets[s].parts[i];
        ASSERT_TRUE(a.part == b.part && a.x == b.x && a.y == b.y && a.rotated == b.rotated);
      }
    }
  }
}

TEST(SheetSearch, ReachesTheBoundWhereItIsTheOptimum) {
  // Each instance fits its bound exactly: parts edge to edge, with and without a kerf, some only
  // when turned and some that must keep their grain.
  struct Case {
    const char* why;
    SheetStock stock;
    std::vector<SheetPart> parts;
    std::size_t sheets;
  };
  const Case cases[] = {
      {"sixteen to a sheet", {96, 48, 0, 0, true}, {{"Side", 24, 12, 32}}, 2},
      {"with kerf and trim", {99 + 2, 51 + 2, 1, 1, false}, {{"Side", 24, 12, 16}}, 1},
      {"half of them turned", {100, 100, 0, 0, true}, {{"Rail", 50, 25, 4}, {"Slat", 25, 50, 4}}, 1},
      {"kept and turning parts", {60, 40, 0, 0, true},
       {{"Kept", 30, 20, 2, true}, {"Turns", 20, 30, 2}, {"Wide", 20, 30, 2, false}}, 2},
      // Only with two parts side by side in one level of a section: a 4 x 10 beside a section of
      // a 6 x 4 with two 3 x 6 on it.
      {"two parts in a level", {10, 10, 0, 0, false},
       {{"Post", 4, 10, 1}, {"Shelf", 6, 4, 1}, {"Box", 3, 6, 2}}, 1},
      {"two parts in a level, with kerf", {12, 10, 2, 0, false},
       {{"Post", 4, 10, 1}, {"Shelf", 6, 4, 1}, {"Box", 2, 4, 2}}, 1},
  };
  for (const Case& c : cases) {
    const SheetRoom room{c.stock.length - 2 * c.stock.trim + c.stock.kerf,
                         c.stock.width - 2 * c.stock.trim + c.stock.kerf};
    const std::size_t lower = sheetLowerBound(c.stock, c.parts);
    ASSERT_EQ(lower, c.sheets) << c.why;
    const std::vector<LaidSheet> found =
        improveSheets(onePerSheet(c.stock, c.parts), room, lower, 20000, 10000000, 1);
    EXPECT_EQ(found.size(), c.sheets) << c.why;
    const SheetPlan plan = planOf(c.stock, found);
    EXPECT_EQ(layoutFault(c.stock, c.parts, plan), "") << c.why;
    for (const SheetLayout& sheet : plan.sheets) {
      EXPECT_EQ(test::replayCuts(c.stock, sheet, cutSequence(c.stock, sheet)), "") << c.why;
    }
  }
}

}  // namespace
}  // namespace hm
