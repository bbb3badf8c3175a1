/*
 * Tests the bin part lists (sides, fronts, backs, bases, dividers) and ShowBins, which feeds them
 * all. ShowBins turns the grid of widths into counted, sorted width texts. Each Show function then
 * parses only the edits it needs and writes one line per entry. Which edits a list parses decides
 * which bad texts make it throw, and CutListBadNumber tables this. sizeText writes every computed
 * size. partSizesPass checks in advance whether any part would come out zero or negative, and
 * names the field to change.
 */
#include "parts/cut_lists.h"
#include "platform/errors.h"
#include "support/example_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace hm {
namespace {

using test::exampleRecord;
using test::widthsOf;
using Lines = std::vector<std::string>;

// Whole units sort by number. Within a unit, fractions sort as strings ("1/16" < "1/2" < "1/4" <
// "3/8") and the bare number comes last.
TEST(CutListBins, GroupsTheWidthsAndSortsByWholeUnitThenFractionText) {
  EXPECT_EQ(ShowBins(exampleRecord().COM_BINVALS), (BinsRequired{{3, "6"}, {1, "8"}, {1, "12"}}));

  // Within one whole unit the fractions sort by their text and the plain number comes last.
  EXPECT_EQ(
      ShowBins(widthsOf({{12, 12.5f, 12.25f}, {12.0625f, 12.375f, 9.75f, 12.5f}})),
      (BinsRequired{
          {1, "9 3/4"}, {1, "12 1/16"}, {2, "12 1/2"}, {1, "12 1/4"}, {1, "12 3/8"}, {1, "12"}}));
  // 12 comes before 8 in the grid, yet 8 is listed first, so whole units sort by number and not by
  // text.
  EXPECT_EQ(ShowBins(widthsOf({{12, 8}})), (BinsRequired{{1, "8"}, {1, "12"}}));
}

// Only widths above zero are counted, from any cell of the grid, and a width below one inch gets a
// leading blank. An all-zero grid gives an empty list.
TEST(CutListBins, CountsOnlyWidthsAboveZeroWhereverTheyStand) {
  BinWidths w{};
  w[0][9] = 8;
  w[3][0] = 0;
  w[3][4] = -8;
  w[5][2] = 8;
  w[9][9] = 0.75f;
  EXPECT_EQ(ShowBins(w), (BinsRequired{{1, " 3/4"}, {2, "8"}}));
  EXPECT_TRUE(ShowBins(BinWidths{}).empty());
}

// Two sides per bin: 100 bins give 200 sides, each the bin height by the depth minus the thickness
// (6 − 1/2).
TEST(CutListBins, HundredBinsOfOneWidthAreOneEntry) {
  BinWidths w{};
  for (auto& row : w) row.fill(10.5f);
  ASSERT_EQ(ShowBins(w), (BinsRequired{{100, "10 1/2"}}));
  const BinSpecs specs = ShowSpecs(exampleRecord());
  EXPECT_EQ(ShowSides(specs, ShowBins(w)).lines.at(0).text(), "200 @ 4 x 5 1/2");
}

// NaN, −infinity and −0 are not above zero and are dropped. Infinity and the two tiny widths come
// back with empty text, split over two entries.
TEST(CutListBins, DamagedWidthsNeitherCrashNorCount) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float big = std::numeric_limits<float>::max();
  // A width between 64ths is written to the nearest one (12.1 as 12 3/32); infinity, which no
  // text can hold, comes back as a width of nothing, as does a width nearer 0 than 1/64.
  const BinsRequired bins = ShowBins(
      widthsOf({{nan, -inf, inf, 12.1f, 1e-10f, std::numeric_limits<float>::denorm_min(), -0.0f},
                {big, 1e30f, 12}}));
  EXPECT_EQ(bins, (BinsRequired{{1, ""},
                                {2, ""},
                                {1, "1000000015047466219876688855040"},
                                {1, "12 3/32"},
                                {1, "12"},
                                {1, "340282346638528859811704183484516925440"}}));
  const BinSpecs specs = ShowSpecs(exampleRecord());
  for (const auto& show : {ShowSides, ShowFronts, ShowBacks, ShowBases, ShowDividers}) {
    EXPECT_NO_THROW(show(specs, bins));
  }
  // A back is the width minus twice the thickness. Subtracting 1 from the largest float leaves it
  // unchanged, so the text matches.
  EXPECT_EQ(ShowBacks(specs, bins).lines.at(5).second, "340282346638528859811704183484516925440");
}

// The typed text is kept, so the fronts line repeats it, and the backs line is 1 (twice 1/2) less:
// 8387999 1/2.
TEST(CutListBins, HugeWidthsKeepTheirOwnText) {
  // 8388000 1/2 + 1000 is not a single-precision number: the sort key rounds it, and the entry
  // used to come back as 8388000 (or 8388001), a width nobody typed.
  const BinsRequired bins = ShowBins(widthsOf({{8388000.5f, 12, 524287.96875f, 8388000.5f}}));
  EXPECT_EQ(bins, (BinsRequired{{1, "12"}, {1, "524287 31/32"}, {2, "8388000 1/2"}}));
  const BinSpecs specs = ShowSpecs(exampleRecord());
  EXPECT_EQ(ShowFronts(specs, bins).lines.at(2).second, "8388000 1/2");
  EXPECT_EQ(ShowBacks(specs, bins).lines.at(2).second, "8387999 1/2");
}

// One case per spec set, holding the expected line texts of each list, in the order ShowBins gives
// the widths 6, 8 and 12.
struct ExampleCase {
  const char* name;
  BinSpecs specs;
  std::string side;
  Lines front, back, base, divider;
};

class CutListWorkedExample : public ::testing::TestWithParam<ExampleCase> {};

// Traced from the Half case (height 4, depth 6, thickness 1/2). A front is half the height (2) by
// the width. A base is depth − 1 by width − 1. A divider is 4 − 1/2 − 1/8 = 3 3/8 high and is 1/2
// longer than the back width (5 1/2 against 5). In ThreeQuarter it is 5 against 4 1/2.
TEST_P(CutListWorkedExample, GivesEveryList) {
  const ExampleCase& c = GetParam();
  const BinsRequired bins = ShowBins(exampleRecord().COM_BINVALS);
  const std::string material = c.specs.edBinThk + " " + c.specs.edBinMat;

  const CutList sides = ShowSides(c.specs, bins);
  // The part captions end in the bin thickness and material, while the divider caption uses the
  // divider thickness and material.
  EXPECT_EQ(sides.caption(), "Sides: \r\n" + material);
  ASSERT_EQ(sides.lines.size(), 1u);
  EXPECT_EQ(sides.lines[0].text(), c.side);

  EXPECT_EQ(ShowFronts(c.specs, bins).caption(), "Front: \r\n" + material);
  EXPECT_EQ(ShowFronts(c.specs, bins).lineTexts(), c.front);
  EXPECT_EQ(ShowBacks(c.specs, bins).caption(), "Back: \r\n" + material);
  EXPECT_EQ(ShowBacks(c.specs, bins).lineTexts(), c.back);
  EXPECT_EQ(ShowBases(c.specs, bins).caption(), "Base: \r\n" + material);
  EXPECT_EQ(ShowBases(c.specs, bins).lineTexts(), c.base);
  EXPECT_EQ(ShowDividers(c.specs, bins).caption(), "Dividers: \r\n1/4 Ply");
  EXPECT_EQ(ShowDividers(c.specs, bins).lineTexts(), c.divider);
}

BinSpecs exampleSpecs() { return ShowSpecs(exampleRecord()); }
// Raises both height and thickness, so every size moves: sides 5 1/4 deep, fronts 2 1/4 high,
// dividers 3 5/8 high.
BinSpecs thickerSpecs() {
  BinSpecs s = exampleSpecs();
  s.edBinHigh = "4 1/2";
  s.edBinThk = "3/4";
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Specs, CutListWorkedExample,
    ::testing::Values(ExampleCase{"Half",
                                  exampleSpecs(),
                                  "10 @ 4 x 5 1/2",
                                  {"3 @ 2 x 6", "1 @ 2 x 8", "1 @ 2 x 12"},
                                  {"3 @ 4 x 5", "1 @ 4 x 7", "1 @ 4 x 11"},
                                  {"3 @ 5 x 5", "1 @ 5 x 7", "1 @ 5 x 11"},
                                  {"3 @ 3 3/8 x 5 1/2", "1 @ 3 3/8 x 7 1/2", "1 @ 3 3/8 x 11 1/2"}},
                      ExampleCase{"ThreeQuarter",
                                  thickerSpecs(),
                                  "10 @ 4 1/2 x 5 1/4",
                                  {"3 @ 2 1/4 x 6", "1 @ 2 1/4 x 8", "1 @ 2 1/4 x 12"},
                                  {"3 @ 4 1/2 x 4 1/2", "1 @ 4 1/2 x 6 1/2", "1 @ 4 1/2 x 10 1/2"},
                                  {"3 @ 4 1/2 x 4 1/2", "1 @ 4 1/2 x 6 1/2", "1 @ 4 1/2 x 10 1/2"},
                                  {"3 @ 3 5/8 x 5", "1 @ 3 5/8 x 7", "1 @ 3 5/8 x 11"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The side line is written even with no bins, with a count of 0. The other lists keep their titles
// and have no lines.
TEST(CutLists, EmptyLayoutGivesCaptionsAndOnlyTheSideLine) {
  const BinSpecs specs = exampleSpecs();
  EXPECT_EQ(ShowSides(specs, {}).lineTexts(), Lines{"0 @ 4 x 5 1/2"});
  for (const auto& show : {ShowFronts, ShowBacks, ShowBases, ShowDividers}) {
    const CutList list = show(specs, {});
    EXPECT_FALSE(list.title.empty());
    EXPECT_TRUE(list.lines.empty()) << list.title;
  }
}

// Sides and backs copy the height text unparsed. Fronts parse it and halve it: 5 gives 2 1/2.
TEST(CutLists, SidesAndBacksShowTheHeightAsTyped) {
  BinSpecs specs = exampleSpecs();
  specs.edBinHigh = "0.5e1";
  const BinsRequired bins{{1, "6"}};
  EXPECT_EQ(ShowSides(specs, bins).lines[0].text(), "2 @ 0.5e1 x 5 1/2");
  EXPECT_EQ(ShowBacks(specs, bins).lines[0].text(), "1 @ 0.5e1 x 5");
  EXPECT_EQ(ShowFronts(specs, bins).lines[0].text(), "1 @ 2 1/2 x 6");
}

// Whitespace-only divider material gives an "N/A" caption with no blank after the colon. Material
// with an empty thickness still lists nothing.
TEST(CutListDividers, WithoutMaterialOrThicknessSaysSoAndListsNothing) {
  const BinsRequired bins{{1, "6"}};
  BinSpecs specs = exampleSpecs();
  for (const char* blank : {"", "   ", "\t"}) {
    specs.edDivMat = blank;
    const CutList list = ShowDividers(specs, bins);
    EXPECT_EQ(list.caption(), "Dividers:\r\nN/A");
    EXPECT_TRUE(list.lines.empty());
  }
  specs.edDivMat = "Ply";
  specs.edDivThk = "";
  EXPECT_EQ(ShowDividers(specs, bins).caption(), "Dividers: \r\n PlyUndefined");
  EXPECT_TRUE(ShowDividers(specs, bins).lines.empty());
}

// Divider sizes come from the bin thickness. The divider thickness is only copied into the
// caption, so even a non-number does not throw.
TEST(CutListDividers, SizesFollowTheBinThicknessNotTheDividers) {
  const BinsRequired bins{{1, "6"}};
  BinSpecs specs = exampleSpecs();
  const Lines lines = ShowDividers(specs, bins).lineTexts();
  specs.edDivThk = "3/4";
  EXPECT_EQ(ShowDividers(specs, bins).lineTexts(), lines);
  specs.edDivThk = "not a number";  // only ever shown
  EXPECT_EQ(ShowDividers(specs, bins).lineTexts(), lines);
}

// A thickness of 3 on depth 6 and width 6 makes both base sizes 0, which sizeText writes as empty
// text, giving "1 @  x ". A thickness of 4 gives the back a width of −2. A half-height beyond
// single precision is written as 0.
TEST(CutLists, SizesBelowZeroAndHugeInputsAreWrittenNotRefused) {
  BinSpecs specs = exampleSpecs();
  specs.edBinThk = "3";
  EXPECT_EQ(ShowBases(specs, {{1, "6"}}).lineTexts(), Lines{"1 @  x "});
  specs.edBinThk = "4";
  EXPECT_EQ(ShowBacks(specs, {{1, "6"}}).lineTexts(), Lines{"1 @ 4 x -2"});
  specs.edBinHigh = "1e39";  // beyond single precision
  specs.edBinDeep = "-1e38";
  EXPECT_EQ(ShowFronts(specs, {{1, "6"}}).lineTexts(), Lines{"1 @ 0 x 6"});
  EXPECT_NO_THROW(ShowSides(specs, {{1, "6"}}));
  EXPECT_NO_THROW(ShowDividers(specs, {{1, "6"}}));
}

// Which list reads which edit as a number: a text that is not one ends exactly those lists, and
// the message names the field.
struct BadNumberCase {
  // Points at the one edit that the case sets to a bad text.
  std::string BinSpecs::*field;
  // The label that the ConversionError message must start with.
  const char* label;
  std::vector<bool> throws;  // sides, fronts, backs, bases, dividers
};

class CutListBadNumber : public ::testing::TestWithParam<BadNumberCase> {};

// "abc" must fail with ConversionError in exactly the listed lists and leave the others alone.
// "1/0" must then fail with ArithmeticError in the same lists.
TEST_P(CutListBadNumber, EndsOnlyTheListsThatReadIt) {
  const BadNumberCase& c = GetParam();
  const std::vector<std::function<CutList(const BinSpecs&, const BinsRequired&)>> shows{
      ShowSides, ShowFronts, ShowBacks, ShowBases, ShowDividers};
  const BinsRequired bins{{1, "6"}};
  BinSpecs specs = exampleSpecs();
  specs.*c.field = "abc";
  for (std::size_t i = 0; i < shows.size(); ++i) {
    if (!c.throws[i]) {
      EXPECT_NO_THROW(shows[i](specs, bins)) << c.label << " list " << i;
      continue;
    }
    try {
      shows[i](specs, bins);
      ADD_FAILURE() << c.label << " list " << i << " did not throw";
    } catch (const ConversionError& e) {
      EXPECT_EQ(std::string(e.what()), std::string(c.label) + ": \"abc\" is not a valid number");
    }
  }
  specs.*c.field = "1/0";
  for (std::size_t i = 0; i < shows.size(); ++i) {
    if (c.throws[i]) {
      EXPECT_THROW(shows[i](specs, bins), ArithmeticError) << c.label << " list " << i;
    }
  }
}

// Height is parsed by fronts and dividers, since sides and backs copy it. Depth is parsed by sides
// and bases. Thickness is parsed by every list but fronts.
INSTANTIATE_TEST_SUITE_P(
    Fields, CutListBadNumber,
    ::testing::Values(
        BadNumberCase{&BinSpecs::edBinHigh, "Bin height", {false, true, false, false, true}},
        BadNumberCase{&BinSpecs::edBinDeep, "Bin depth", {true, false, false, true, false}},
        BadNumberCase{&BinSpecs::edBinThk, "Bin thickness", {true, false, true, true, true}}));

// With no bins only the sides line is written, so only the depth it parses can throw.
TEST(CutLists, WithoutBinsOnlyTheSidesReadTheMeasurements) {
  BinSpecs specs = exampleSpecs();
  specs.edBinHigh = "abc";
  for (const auto& show : {ShowSides, ShowFronts, ShowBacks, ShowBases, ShowDividers}) {
    EXPECT_NO_THROW(show(specs, {}));
  }
  specs.edBinDeep = "abc";
  EXPECT_THROW(ShowSides(specs, {}), ConversionError);
}

// Rounds to the nearest 64th, away from zero at a half: 1/128 gives 1/64 and −1/128 gives −1/64. A
// positive size below one inch starts with a blank, and 0 is empty. 161.5/64 rounds to 162/64 = 2
// 17/32.
TEST(CutListSizes, ASizeBetween64thsIsWrittenToTheNearest64th) {
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{{161.5 / 64, "2 17/32"},  // half of 5 3/64
                                         {1.0 / 128, " 1/64"},     // never "0" for a size
                                         {-1.0 / 128, "-1/64"},
                                         {12.4 / 64, " 3/16"},
                                         {12.5, "12 1/2"},
                                         {0, ""}}) {
    EXPECT_EQ(sizeText(c.value), c.text) << c.value;
  }
  BinSpecs specs = exampleSpecs();
  specs.edBinHigh = "5 3/64";
  EXPECT_EQ(ShowFronts(specs, {{1, "12"}}).lineTexts(), Lines{"1 @ 2 17/32 x 12"});
}

// texts lists the edits to overwrite before the check. failed and message are the expected result,
// with an empty message when the check passes.
struct PartSizeCase {
  const char* name;
  BinsRequired bins;
  std::vector<std::pair<std::string BinSpecs::*, const char*>> texts;
  std::optional<SpecField> failed;
  const char* message;
};

TEST(CutListSizes, APartWithNoSizeNamesTheFieldToChange) {
  const BinsRequired six{{3, "6"}};
  const BinsRequired narrow{{3, "6"}, {1, " 1/2"}};
  const std::vector<PartSizeCase> cases{
      {"Example", six, {}, std::nullopt, ""},
      {"NarrowBin",
       narrow,
       {},
       SpecField::BinThk,
       "The backs and bases of the bins 1/2 wide would be -1/2 wide: make the bin thickness (1/2) "
       "less than half the bin width, or the bins wider."},
      {"ThicknessHalfTheWidth",
       narrow,
       {{&BinSpecs::edBinThk, "1/4"}},
       SpecField::BinThk,
       "The backs and bases of the bins 1/2 wide would be 0 wide: make the bin thickness (1/4) "
       "less than half the bin width, or the bins wider."},
      {"DepthNoMoreThanTheThickness",
       six,
       {{&BinSpecs::edBinDeep, "1/2"}},
       SpecField::BinDeep,
       "The sides would be 0 deep: make the bin depth (1/2) more than the bin thickness (1/2)."},
      {"TooShallowForTheBase",
       six,
       {{&BinSpecs::edBinDeep, "1"}},
       SpecField::BinDeep,
       "The bases would be 0 deep: make the bin depth (1) more than twice the bin thickness "
       "(1/2)."},
      {"NegativeHeight",
       six,
       {{&BinSpecs::edBinHigh, "-4"}},
       SpecField::BinHigh,
       "The bins would be -4 high: make the bin height more than 0."},
      {"TooLowForTheDividers",
       six,
       {{&BinSpecs::edBinHigh, "5/8"}},
       SpecField::BinHigh,
       "The dividers would be 0 high: make the bin height (5/8) more than the bin thickness (1/2) "
       "and 1/8."},
      {"TooLowForTheWallBattens",
       six,
       {{&BinSpecs::edBinHigh, "1"}, {&BinSpecs::edDivMat, ""}},
       SpecField::BinHigh,
       "The wall battens would be 0 wide: make the bin height (1) more than 1."},
  };
  for (const PartSizeCase& c : cases) {
    BinSpecs specs = exampleSpecs();
    for (const auto& [field, text] : c.texts) specs.*field = text;
    // Each failing case shows the size the part would have, for example −1/2 for a 1/2 bin with
    // thickness 1/2 (1/2 − 2 × 1/2).
    const SpecCheck check = partSizesPass(specs, c.bins);
    EXPECT_EQ(check.failed, c.failed) << c.name;
    EXPECT_EQ(check.message, c.message) << c.name;
  }
}

}  // namespace
}  // namespace hm
