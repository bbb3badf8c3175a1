#include "parts/battens.h"
#include "parts/cut_lists.h"
#include "platform/errors.h"
#include "stock/batten_stock.h"
#include "support/example_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace hm {
namespace {

using test::widthsOf;
using Lines = std::vector<std::string>;
constexpr LengthUnit kMm = LengthUnit::Millimetres;

// A millimetre project: the texts as the window keeps them, the widths as the layout stores them.
COM_BINREC metricRecord(const char* high, const char* deep, const char* thick,
                        std::initializer_list<std::vector<float>> rows) {
  COM_BINREC r;
  BlankRecord(r, kMm);
  r.COM_BINVALS = widthsOf(rows);
  r.COM_BINHIGH = high;
  r.COM_BINDEEP = deep;
  r.COM_BINTHK = thick;
  r.COM_BINMAT = "Birch";
  r.COM_DIVMAT = "Ply";
  r.COM_DIVTHK = "6";
  r.COM_BATMAT = "Oak";
  r.COM_BATTHK = "18";
  return r;
}

// Every list of a millimetre project, worked out by hand.
struct MetricCase {
  const char* name;
  COM_BINREC record;
  BinsRequired bins;
  std::string side;
  Lines front, back, base, divider;
  std::string stock, wall;
  Lines bin;
};

class MetricLists : public ::testing::TestWithParam<MetricCase> {};

TEST_P(MetricLists, AreExactInTenthsOfAMillimetre) {
  const MetricCase& c = GetParam();
  const BinSpecs specs = ShowSpecs(c.record);
  ASSERT_EQ(specs.unit, kMm);
  const BinsRequired bins = ShowBins(c.record.COM_BINVALS, kMm);
  ASSERT_EQ(bins, c.bins);
  EXPECT_TRUE(partSizesPass(specs, bins).passed());

  EXPECT_EQ(ShowSides(specs, bins).lineTexts(), Lines{c.side});
  EXPECT_EQ(ShowFronts(specs, bins).lineTexts(), c.front);
  EXPECT_EQ(ShowBacks(specs, bins).lineTexts(), c.back);
  EXPECT_EQ(ShowBases(specs, bins).lineTexts(), c.base);
  EXPECT_EQ(ShowDividers(specs, bins).lineTexts(), c.divider);
  EXPECT_EQ(ShowBatM(specs, bins).lineTexts(), Lines{c.stock});
  EXPECT_EQ(ShowBatW(specs, c.record).lineTexts(), Lines{c.wall});
  EXPECT_EQ(ShowBatB(specs, bins).lineTexts(), c.bin);
  // The captions name the thickness as typed, in the project's unit.
  EXPECT_EQ(ShowSides(specs, bins).caption(), "Sides: \r\n" + c.record.COM_BINTHK + " Birch");
  EXPECT_EQ(ShowBatM(specs, bins).caption(), "Batten Stock:\r\n18 Oak");
}

INSTANTIATE_TEST_SUITE_P(
    Projects, MetricLists,
    ::testing::Values(
        // Sides H x (D - T), fronts H/2 x W, backs H x (W - 2T), bases (D - 2T) x (W - 2T),
        // dividers (H - T - 3) x (W - 2T + 12); battens: stock (H + 3) x 2400 for pieces of
        // W + 3, wall (H - 25) x the longest row, bin (batten T + 25) x W.
        MetricCase{"TwoWidths",
                   metricRecord("150", "200", "12", {{300, 250.5f}}),
                   {{1, "250.5"}, {1, "300"}},
                   "4 @ 150 x 188",
                   {"1 @ 75 x 250.5", "1 @ 75 x 300"},
                   {"1 @ 150 x 226.5", "1 @ 150 x 276"},
                   {"1 @ 176 x 226.5", "1 @ 176 x 276"},
                   {"1 @ 135 x 238.5", "1 @ 135 x 288"},
                   "1 @ 153 x 2400",
                   "1 @ 125 x 550.5",
                   {"1 @ 43 x 250.5", "1 @ 43 x 300"}},
        // Odd tenths: half of 150.5 is 75.25, written 75.3 (a half away from zero); widths kept
        // as the nearest single-precision number of a tenth group with their equals. Nine
        // pieces of 603 need three boards of 2400 (three a board), the wall the longer row.
        MetricCase{"OddTenthsAndRepeats",
                   metricRecord("150.5", "200.3", "12.5",
                                {{600, 600, 600, 600, 600}, {600, 600, 600, 600, 100.1f}}),
                   {{1, "100.1"}, {9, "600"}},
                   "20 @ 150.5 x 187.8",
                   {"1 @ 75.3 x 100.1", "9 @ 75.3 x 600"},
                   {"1 @ 150.5 x 75.1", "9 @ 150.5 x 575"},
                   {"1 @ 175.3 x 75.1", "9 @ 175.3 x 575"},
                   {"1 @ 135 x 87.1", "9 @ 135 x 587"},
                   "3 @ 153.5 x 2400",
                   "2 @ 125.5 x 3000",
                   {"1 @ 43 x 100.1", "9 @ 43 x 600"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MetricBins, LeaveOutWhatIsNoBinAndSortBySize) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // 0.04 mm is nothing at a tenth of a millimetre; 99.96 is 100; 1000 sorts after 999.9 (a text
  // sort would not).
  EXPECT_EQ(ShowBins(widthsOf({{0, -5, nan, inf, 0.04f, 1000, 99.96f}, {999.9f, 100, 0.05f}}), kMm),
            (BinsRequired{{1, "0.1"}, {2, "100"}, {1, "999.9"}, {1, "1000"}}));
  EXPECT_TRUE(ShowBins(BinWidths{}, kMm).empty());
}

TEST(MetricLists, TextsThatAreNoMeasurementNameTheirField) {
  COM_BINREC record = metricRecord("150", "200", "12", {{300}});
  BinSpecs specs = ShowSpecs(record);
  const BinsRequired bins = ShowBins(record.COM_BINVALS, kMm);
  specs.edBinDeep = "12,5";  // the window has made a decimal comma a full stop before this
  try {
    ShowSides(specs, bins);
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "Bin depth: \"12,5\" is not a valid measurement");
  }
  // Only the lists that need the depth read it; an inch mark converts as everywhere.
  EXPECT_NO_THROW(ShowFronts(specs, bins));
  specs.edBinDeep = "8\"";
  EXPECT_EQ(ShowSides(specs, bins).lineTexts(), Lines{"2 @ 150 x 191.2"});
}

struct SizeCase {
  const char* name;
  const char* high;
  const char* deep;
  const char* thick;
  float width;
  SpecField field;
  const char* message;
};

class MetricPartSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(MetricPartSizes, RefuseAPartOfNoSize) {
  const SizeCase& c = GetParam();
  const COM_BINREC record = metricRecord(c.high, c.deep, c.thick, {{c.width}});
  const SpecCheck check = partSizesPass(ShowSpecs(record), ShowBins(record.COM_BINVALS, kMm));
  EXPECT_EQ(check.failed, c.field);
  EXPECT_EQ(check.message, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MetricPartSizes,
    ::testing::Values(
        SizeCase{"Sides", "150", "12", "12", 300, SpecField::BinDeep,
                 "The sides would be 0 deep: make the bin depth (12) more than the bin thickness "
                 "(12)."},
        SizeCase{"Bases", "150", "24.1", "12.1", 300, SpecField::BinDeep,
                 "The bases would be -0.1 deep: make the bin depth (24.1) more than twice the bin "
                 "thickness (12.1)."},
        SizeCase{"Backs", "150", "200", "12", 24, SpecField::BinThk,
                 "The backs and bases of the bins 24 wide would be 0 wide: make the bin thickness "
                 "(12) less than half the bin width, or the bins wider."},
        SizeCase{"Dividers", "15", "200", "12", 300, SpecField::BinHigh,
                 "The dividers would be 0 high: make the bin height (15) more than the bin "
                 "thickness (12) and 3."},
        SizeCase{"WallBattens", "25", "200", "12", 300, SpecField::BinHigh,
                 "The wall battens would be 0 wide: make the bin height (25) more than 25."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hm
