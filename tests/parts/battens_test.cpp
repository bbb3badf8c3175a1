/*
 * Tests the three batten cut lists and the board count behind the stock list. Most tests take a
 * record from exampleRecord and turn it into edit texts with ShowSpecs and into grouped bin widths
 * with ShowBins. ShowBatM and ShowBatB read those two, while ShowBatW reads the record itself for
 * its stored height and row widths. battenBoards is checked against fixed layouts and against
 * random ones bounded by their summed length. Number texts that cannot be read surface as
 * ConversionError or ArithmeticError, and the message names the field.
 */
#include "parts/battens.h"
#include "measure/tape.h"
#include "platform/errors.h"
#include "stock/batten_stock.h"
#include "support/example_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace hm {
namespace {

using test::exampleRecord;
using Lines = std::vector<std::string>;

// Traced from the cases below: a stock board is the bin height plus 1/8 wide (4 gives 4 1/8) and
// 96 long. A wall batten is the height minus 1 wide (3), and as long as the longest row total. A
// bin batten is 1 plus the batten thickness wide (1 + 3/4 = 1 3/4), with one batten per bin at the
// bin width.
TEST(Battens, WorkedExample) {
  const COM_BINREC record = exampleRecord();
  const BinSpecs specs = ShowSpecs(record);
  const BinsRequired bins = ShowBins(record.COM_BINVALS);

  const CutList stock = ShowBatM(specs, bins);
  EXPECT_EQ(stock.caption(), "Batten Stock:\r\n3/4 Oak");
  EXPECT_EQ(stock.lineTexts(), Lines{"1 @ 4 1/8 x 96"});
  const CutList wall = ShowBatW(specs, record);
  EXPECT_EQ(wall.caption(), "Batten (Wall):\r\n3/4 Oak");
  EXPECT_EQ(wall.lineTexts(), Lines{"2 @ 3 x 20"});
  const CutList bin = ShowBatB(specs, bins);
  EXPECT_EQ(bin.caption(), "Batten (Bin):\r\n3/4 Oak");
  EXPECT_EQ(bin.lineTexts(), (Lines{"3 @ 1 3/4 x 6", "1 @ 1 3/4 x 8", "1 @ 1 3/4 x 12"}));
}

// Whitespace-only material counts as none. The stock caption then reads "Batten Material:" with
// "N/a", unlike the other two lists.
TEST(Battens, WithoutMaterialEachListSaysSoAndListsNothing) {
  const COM_BINREC record = exampleRecord();
  BinSpecs specs = ShowSpecs(record);
  const BinsRequired bins = ShowBins(record.COM_BINVALS);
  specs.edBatThk = "abc";  // not read when there are no battens
  for (const char* blank : {"", "  ", "\t "}) {
    specs.edBatMat = blank;
    EXPECT_EQ(ShowBatM(specs, bins).caption(), "Batten Material:\r\nN/a");
    EXPECT_EQ(ShowBatW(specs, record).caption(), "Batten (Wall):\r\nN/A");
    EXPECT_EQ(ShowBatB(specs, bins).caption(), "Batten (Bin):\r\nN/A");
    EXPECT_TRUE(ShowBatM(specs, bins).lines.empty());
    EXPECT_TRUE(ShowBatW(specs, record).lines.empty());
    EXPECT_TRUE(ShowBatB(specs, bins).lines.empty());
  }
}

// The caption is the thickness as typed, a blank, then the trimmed material, so an empty thickness
// leaves a leading blank. An empty thickness reads as 0 in the sizes: 1 + 0 gives a width of 1.
TEST(Battens, MaterialIsTrimmedThicknessIsShownAsTyped) {
  const COM_BINREC record = exampleRecord();
  BinSpecs specs = ShowSpecs(record);
  const BinsRequired bins{{1, "6"}};
  specs.edBatMat = "?";  // a new project's material counts as one
  EXPECT_EQ(ShowBatB(specs, bins).caption(), "Batten (Bin):\r\n3/4 ?");
  specs.edBatMat = "  Oak ";
  specs.edBatThk = "";
  EXPECT_EQ(ShowBatM(specs, bins).caption(), "Batten Stock:\r\n Oak");
  EXPECT_EQ(ShowBatB(specs, bins).lineTexts(), Lines{"1 @ 1 x 6"});
}

// boards is a double because battenBoards returns one.
struct BoardCase {
  const char* name;
  BinsRequired bins;
  double boards;
};

class BattenBoardCount : public ::testing::TestWithParam<BoardCase> {};

TEST_P(BattenBoardCount, CutsEveryPieceWholeFromOneBoard) {
  EXPECT_EQ(battenBoards(GetParam().bins), GetParam().boards);
}

// Each piece takes its width plus 1/8 from a 96-inch board. For example, 8 × (11 7/8 + 1/8) = 96
// fits one board exactly, and one more 1/8 opens a second. FillsEarlierBoardsFirst shows first
// fit: 50 and 50 take a board each, and each 46 then fills a board to exactly 96.
INSTANTIATE_TEST_SUITE_P(
    Stock, BattenBoardCount,
    ::testing::Values(BoardCase{"WorkedExample", {{3, "6"}, {1, "8"}, {1, "12"}}, 1},
                      BoardCase{"TwentyOfTwelve", {{20, "12"}}, 3},  // 7 pieces of 12 1/8 a board
                      BoardCase{"ExactlyOneBoard", {{8, "11 7/8"}}, 1},
                      BoardCase{"OneEighthOver", {{7, "11 7/8"}, {1, "12"}}, 2},
                      BoardCase{"OnePieceOverABoard", {{1, "96"}}, 2},
                      // The summed length (165 5/8) would fit two boards, but no two boards cut
                      // five pieces of 33 1/8.
                      BoardCase{"FiveOfThirtyThree", {{5, "33"}}, 3},
                      // A long piece takes boards of its own; what is left of them is not used.
                      BoardCase{"LongPieceKeepsItsBoards", {{1, "200"}, {1, "10"}}, 4},
                      BoardCase{"FillsEarlierBoardsFirst", {{2, "49 7/8"}, {2, "45 7/8"}}, 2},
                      BoardCase{"NoBins", {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The fixed seed makes the 300 trials repeatable. Each trial has five entries of 1 to 12 pieces,
// each 1/8 to 60 wide in eighths.
TEST(BattenBoardCount, NeverFewerThanTheSummedLengthNeeds) {
  std::mt19937 random(17);
  std::uniform_int_distribution<int> eighths(1, 8 * 60);
  std::uniform_int_distribution<int> count(1, 12);
  for (int trial = 0; trial < 300; ++trial) {
    BinsRequired bins;
    double total = 0;
    for (int e = 0; e < 5; ++e) {
      const float width = static_cast<float>(eighths(random)) / 8.0f;
      bins.push_back({count(random), FloatToFraction(width)});
      // The total counts the same 1/8 per piece that battenBoards adds.
      total += bins.back().quantity * (width + 0.125);
    }
    const double boards = battenBoards(bins);
    EXPECT_GE(boards, std::ceil(std::ceil(total) / 96.0));
    EXPECT_LE(boards, std::ceil(total / 48.0) + 1);  // first fit wastes less than half a board
  }
}

// With no bins the stock line is still written, with a count of 0, but the bin list is empty.
TEST(BattenStock, EmptyListStillNamesTheBoardWidth) {
  const BinSpecs specs = ShowSpecs(exampleRecord());
  EXPECT_EQ(ShowBatM(specs, {}).lineTexts(), Lines{"0 @ 4 1/8 x 96"});
  EXPECT_TRUE(ShowBatB(specs, {}).lines.empty());
}

// Only rows that add up to more than zero count, and a zero inside a row does not stop it
// counting. Rows 0 and 2 both total 20 and row 4 totals −10, so this gives 2 battens, 20 long.
TEST(BattenWall, CountsRowsWithBinsAndTakesTheLongestTotal) {
  COM_BINREC record;
  record.COM_BINHIGH = "4";
  record.COM_BATMAT = "Oak";
  record.COM_BINVALS[0] = {10, 10};
  record.COM_BINVALS[2] = {5, 0, 15};
  record.COM_BINVALS[4] = {30, -40};  // adds up below zero: no batten
  const BinSpecs specs = ShowSpecs(record);
  EXPECT_EQ(ShowBatW(specs, record).lineTexts(), Lines{"2 @ 3 x 20"});
}

// The wall list reads COM_BINHIGH from the record, while the stock list reads the height edit: 5
// gives 5 1/8.
TEST(BattenWall, UsesTheStoredHeightNotTheEdit) {
  const COM_BINREC record = exampleRecord();
  BinSpecs specs = ShowSpecs(record);
  specs.edBinHigh = "4.3";  // rejected when the edit was left, so the record kept "4"
  EXPECT_EQ(ShowBatW(specs, record).lineTexts(), Lines{"2 @ 3 x 20"});
  specs.edBinHigh = "5";
  EXPECT_EQ(ShowBatM(specs, ShowBins(record.COM_BINVALS)).lineTexts(), Lines{"1 @ 5 1/8 x 96"});
}

// The batten thickness is parsed only by the bin list, and only when there are bins. A bad height
// edit breaks the stock list. A stored height of "1/0" breaks the wall list with ArithmeticError.
TEST(Battens, NumbersThatAreNotNumbersNameTheirField) {
  COM_BINREC record = exampleRecord();
  BinSpecs specs = ShowSpecs(record);
  const BinsRequired bins = ShowBins(record.COM_BINVALS);
  specs.edBatThk = "abc";
  EXPECT_NO_THROW(ShowBatM(specs, bins));
  EXPECT_NO_THROW(ShowBatW(specs, record));
  EXPECT_NO_THROW(ShowBatB(specs, {}));
  try {
    ShowBatB(specs, bins);
    ADD_FAILURE() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "Batten thickness: \"abc\" is not a valid number");
  }
  specs = ShowSpecs(record);
  specs.edBinHigh = "x";
  EXPECT_THROW(ShowBatM(specs, bins), ConversionError);
  record.COM_BINHIGH = "1/0";
  EXPECT_THROW(ShowBatW(ShowSpecs(record), record), ArithmeticError);
}

// No non-finite width or total throws. The wall length comes out as 0 and the stock count stays a
// whole number.
TEST(Battens, HugeAndNonFiniteWidthsStayDefined) {
  constexpr float big = std::numeric_limits<float>::max();
  COM_BINREC record = exampleRecord();
  record.COM_BINVALS[0] = {big, big};  // the row adds up to infinity
  record.COM_BINVALS[1] = {std::numeric_limits<float>::quiet_NaN(), 6};
  record.COM_BINVALS[2] = {std::numeric_limits<float>::infinity()};
  const BinSpecs specs = ShowSpecs(record);
  const BinsRequired bins = ShowBins(record.COM_BINVALS);
  EXPECT_EQ(ShowBatW(specs, record).lineTexts(), Lines{"2 @ 3 x 0"});
  // Two pieces of the largest width need ceil(max / 96) boards each; 6 1/8 and 1/8 share one.
  const CutList stock = ShowBatM(specs, bins);
  ASSERT_EQ(stock.lines.size(), 1u);
  // The count is compared as text because it is far beyond any integer type.
  EXPECT_EQ(stock.lines[0].quantity, wholeNumberText(2 * std::ceil(double{big} / 96) + 1));
  EXPECT_NO_THROW(ShowBatB(specs, bins));
}

// Non-finite values are written as "0". Large values are written in full digits, with no exponent.
TEST(BattenBoardText, WritesWholeNumbersWithoutAPoint) {
  EXPECT_EQ(wholeNumberText(0), "0");
  EXPECT_EQ(wholeNumberText(3), "3");
  EXPECT_EQ(wholeNumberText(1e20), "100000000000000000000");
  EXPECT_EQ(wholeNumberText(std::numeric_limits<double>::infinity()), "0");
  EXPECT_EQ(wholeNumberText(std::nan("")), "0");
}

}  // namespace
}  // namespace hm
