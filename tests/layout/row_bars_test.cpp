#include "layout/row_bars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace hm {
namespace {

BinRows rowsOf(std::initializer_list<std::initializer_list<float>> rows) {
  BinRows r{};
  std::size_t i = 0;
  for (const auto& row : rows) {
    std::size_t j = 0;
    for (float w : row) r[i][j++] = w;
    ++i;
  }
  return r;
}

TEST(RowBars, LongestRowSpansMaxBarAndOthersScale) {
  const auto bars = computeRowBars(rowsOf({{12, 12, 6}, {10, 5}}), 440.0f);
  EXPECT_EQ(bars[0].caption, "12, 12, 6  (30)");
  EXPECT_EQ(bars[0].width, 420);  // 440 with its button
  EXPECT_EQ(bars[1].caption, "10, 5  (15)");
  EXPECT_EQ(bars[1].width, 200);
  for (std::size_t i = 2; i < 10; ++i) {
    EXPECT_EQ(bars[i].caption, "");
    EXPECT_EQ(bars[i].width, 0);
  }
}

TEST(RowBars, CaptionsListOnlyBinsButTotalsCountEveryCell) {
  BinRows rows{};
  rows[0] = {12, 12.5f, 0, 6};
  rows[1] = {3, -5};
  rows[2] = {0.75f};
  const auto bars = computeRowBars(rows, 440.0f);
  EXPECT_EQ(bars[0].caption, "12, 12 1/2, 6  (30 1/2)");
  EXPECT_EQ(bars[1].caption, "3  (-2)");
  EXPECT_EQ(bars[1].width, kSmallestBar);
  EXPECT_EQ(bars[2].caption, " 3/4  ( 3/4)");
}

TEST(RowBars, ShortRowsStillGetABarToClick) {
  // Scale 1 with one row of 20: 20 + 0.5 - 20 = 0.5 pixels, drawn at the smallest bar.
  struct Case {
    float total;
    int width;
  };
  constexpr float kSmallest = kSmallestBar;
  for (const Case c : {Case{20.0f, kSmallestBar}, Case{20.5f, kSmallestBar},
                       Case{kSmallest + 19.4375f, kSmallestBar},
                       Case{kSmallest + 20.5f, kSmallestBar + 1}}) {
    BinRows rows{};
    rows[0][0] = 1000.0f;  // the longest row fixes the scale at 1
    rows[1][0] = c.total;
    const auto bars = computeRowBars(rows, 1000.0f);
    EXPECT_EQ(bars[1].width, c.width) << c.total;
    EXPECT_FALSE(bars[1].caption.empty());
  }
  // A row of 14 beside one of 384 63/64 in the window's width.
  const auto bars = computeRowBars(rowsOf({{14}, {384.984375f}}), 440.0f);
  EXPECT_EQ(bars[0].width, kSmallestBar);
}

TEST(RowBars, NothingPlannedGivesEmptyBars) {
  BinRows rows{};
  rows[4][2] = -3.0f;
  for (const RowBar& bar : computeRowBars(rows, 440.0f)) {
    EXPECT_EQ(bar.width, 0);
  }
  EXPECT_EQ(computeRowBars(rows, 440.0f)[4].caption, "");
}

TEST(RowBars, DamagedWidthsAreSafe) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  BinRows rows{};
  rows[0] = {inf};
  rows[1] = {nan, 4};
  rows[2] = {3e38f, 3e38f};
  rows[3] = {-inf};
  rows[4] = {12};
  const auto bars = computeRowBars(rows, 440.0f);
  for (const RowBar& bar : bars) {
    EXPECT_GE(bar.width, 0);
    EXPECT_LE(bar.width, 100000);
  }
  EXPECT_EQ(bars[0].caption, "0  (0)");
  const auto huge = computeRowBars(rowsOf({{3e38f}, {1e-30f}}), 1e30f);
  EXPECT_LE(huge[0].width, 100000);
}

TEST(RowBars, ValuesTextIsWhatApplyWritesBack) {
  EXPECT_EQ(rowValuesText({12, 12.5f, 0, 6}), "12,12 1/2,6");
  EXPECT_EQ(rowValuesText({0.75f, 0.5f}), " 3/4, 1/2");
  EXPECT_EQ(rowValuesText({}), "");
}

TEST(RowText, CleaningAndValuesAsTheApplyButtonTakesThem) {
  struct Case {
    const char* typed;
    const char* cleaned;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {"  12, 12 1/2,, 6 ", "12, 12 1/2, 6", {"12", "12 1/2", "6"}},
      {",,12,,,", ",12", {"", "12"}},  // a comma at the start stays
      {"12, , 6", "12, , 6", {"12", "", "6"}},
      {"12 ,,", "12 ", {"12"}},  // trimmed before the commas go
      {",,,", "", {}},
      // Unicode blanks are trimmed as the entry field's own text trims them; a byte order mark
      // is no blank.
      {"\u00A012,\u3000 6\u2029", "12,\u3000 6", {"12", "6"}},
      {"\uFEFF12", "\uFEFF12", {"\uFEFF12"}},
      // All values: the window refuses more than ten.
      {"1,2,3,4,5,6,7,8,9,10,11",
       "1,2,3,4,5,6,7,8,9,10,11",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}},
      // Line breaks inside are commas; around the text they are blanks.
      {"\n12\r\n6\n\n", "12,6", {"12", "6"}},
      {"12 \n 6,\u2028 3", "12 , 6, 3", {"12", "6", "3"}},
  };
  for (const Case& c : cases) {
    const std::string cleaned = cleanRowText(c.typed);
    EXPECT_EQ(cleaned, c.cleaned) << c.typed;
    EXPECT_EQ(splitRowValues(cleaned), c.values) << c.typed;
  }
}

TEST(RowBars, MillimetreRowsAreListedInDecimalsAndAddedExactly) {
  // 0.1 is no binary fraction: a float sum of ten of them would not be 1.
  BinRows rows =
      rowsOf({{300, 250.5f},
              {},
              {100.1f, 100.1f, 100.1f, 100.1f, 100.1f, 100.1f, 100.1f, 100.1f, 100.1f, 100.1f}});
  rows[1] = {40, -5, std::numeric_limits<float>::quiet_NaN()};
  const auto bars = computeRowBars(rows, 440.0f, LengthUnit::Millimetres);
  EXPECT_EQ(bars[0].caption, "300, 250.5  (550.5)");
  EXPECT_EQ(bars[1].caption, "40  (35)");
  EXPECT_EQ(bars[2].caption,
            "100.1, 100.1, 100.1, 100.1, 100.1, 100.1, 100.1, 100.1, 100.1, 100.1  (1001)");
  EXPECT_EQ(bars[2].width, 420);
  EXPECT_EQ(bars[0].width, static_cast<int>(440.0f / 1001.0f * 550.5f + 0.5f - 20.0f));
  EXPECT_EQ(rowValuesText(rows[0], LengthUnit::Millimetres), "300, 250.5");
  EXPECT_EQ(rowValuesText(rows[3], LengthUnit::Millimetres), "");
  // The inch texts stay as they were.
  EXPECT_EQ(computeRowBars(rowsOf({{300, 250.5f}}), 440.0f)[0].caption, "300, 250 1/2  (550 1/2)");
}

TEST(RowText, ADecimalCommaInAListOfMillimetresIsFound) {
  struct Case {
    std::string_view cleaned;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"250,5", "250,5"},       {"300, 250,5", "250,5"},
      {"12,5,300", "12,5"},     {"300,250.5", std::nullopt},  // the entry field's own form
      {"300, 5", std::nullopt},                               // two widths
      {"300,25", std::nullopt}, {"300, 250.5", std::nullopt},
      {",5", std::nullopt},     {"", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(decimalCommaIn(c.cleaned), c.found) << c.cleaned;
}

}  // namespace
}  // namespace hm
