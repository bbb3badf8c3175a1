#include "stock/sheet_layout.h"
#include "stock/layout_validator.h"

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
  std::mt19937 random(7);
  for (int trial = 0; trial < 300; ++trial) {
    SheetStock stock;
    stock.length = std::uniform_int_distribution<std::int64_t>(20, 400)(random);
    stock.width = std::uniform_int_distribution<std::int64_t>(20, 400)(random);
    stock.kerf = std::uniform_int_distribution<std::int64_t>(0, 4)(random);
    stock.trim = std::uniform_int_distribution<std::int64_t>(0, 3)(random);
    stock.rotate = trial % 2 == 0;
    std::vector<SheetPart> parts;
    const int kinds = std::uniform_int_distribution<int>(1, 12)(random);
    for (int k = 0; k < kinds; ++k) {
      // Now and then a part larger than the sheet, which must be reported, not placed.
      const std::int64_t most = trial % 7 == 0 && k == 0 ? 500 : stock.length;
      parts.push_back(SheetPart{"P" + std::to_string(k),
                                std::uniform_int_distribution<std::int64_t>(1, most)(random),
                                std::uniform_int_distribution<std::int64_t>(1, stock.width)(random),
                                std::uniform_int_distribution<int>(0, 8)(random)});
    }
    // Fewer tries at improving than the program makes keep this quick under the sanitizers; the
    // tries change orders and turn parts the same way, so every kind of change is still checked.
    const SheetPlan plan = packSheets(stock, parts, trial % 50 == 0 ? 800 : 40);
    ASSERT_EQ(layoutFault(stock, parts, plan), "") << "trial " << trial;
    ASSERT_GE(plan.sheets.size(), sheetLowerBound(stock, parts));
  }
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

}  // namespace
}  // namespace hm
