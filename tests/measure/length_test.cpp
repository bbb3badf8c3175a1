/*
 * Tests Length, an integer count in a unit that divides both a 64th of an inch and a tenth of a
 * millimetre exactly, so both kinds of text convert to a length and back with no drift. Texts
 * round to the nearest 64th or 0.1 mm, and halves go away from zero. The readers accept only the
 * listed forms of typed text. Steps counts whole steps of one unit, 64ths or tenths, and converts
 * those steps between units.
 */
#include "measure/length.h"

#include <gtest/gtest.h>

#include <limits>

namespace hm {
namespace {

TEST(Length, OneUnitHoldsBothSixtyFourthsAndTenthsOfMillimetresExactly) {
  // 64 sixty-fourths and 254 tenths of a millimetre both land on kPerInch, so kPerInch is a common
  // multiple of 64 and 254.
  EXPECT_EQ(fromSixtyFourths(64), kPerInch);
  EXPECT_EQ(fromTenthsOfMillimetre(254), kPerInch);  // 25.4 mm
  // Every 0.1 mm from 0 to 10 000 mm reads back from its text as itself.
  for (std::int64_t tenths = 0; tenths <= 100000; ++tenths) {
    const Length length = fromTenthsOfMillimetre(tenths);
    const std::string text = millimetreText(length);
    ASSERT_EQ(readMillimetres(text), length) << text;
  }
  // And every 64th up to 400 inches as a tape text.
  for (std::int64_t n = -64; n <= 400 * 64; ++n) {
    const std::string text = inchText(fromSixtyFourths(n));
    ASSERT_EQ(readInches(text), fromSixtyFourths(n)) << text;
  }
}

TEST(Length, TextsRoundToTheNearestStepWithHalvesAwayFromZero) {
  struct Case {
    Length length;
    const char* inches;
    const char* millimetres;
  };
  // For example, 2765 tenths is 276.5 mm, or 10.886 in, which is 696.7 64ths and rounds to 697,
  // written 10 57/64. An exact half of a tenth rounds out to 0.1 or -0.1, but is far under half a
  // 64th, so the inch text is plain "0" with no minus sign.
  const Case cases[] = {
      {0, "0", "0"},
      {fromSixtyFourths(64 * 12 + 32), "12 1/2", "317.5"},
      {fromSixtyFourths(48), "3/4", "19.1"},  // 19.05 mm
      {fromSixtyFourths(-96), "-1 1/2", "-38.1"},
      {fromTenthsOfMillimetre(2765), "10 57/64", "276.5"},    // 10.886 in
      {fromSixtyFourths(5 * 64 + 3) / 2, "2 33/64", "64.1"},  // half of 5 3/64 in, 128.2 mm
      {kPerSixtyFourth / 2 + 1, "1/64", "0.2"},               // just over half a 64th
      {kPerTenthMillimetre / 2, "0", "0.1"},
      {-kPerTenthMillimetre / 2, "0", "-0.1"},
  };
  // lengthText picks the inch or the millimetre writer by unit and gives the same text.
  for (const Case& c : cases) {
    EXPECT_EQ(inchText(c.length), c.inches) << c.length;
    EXPECT_EQ(millimetreText(c.length), c.millimetres) << c.length;
    EXPECT_EQ(lengthText(c.length, LengthUnit::Inches), c.inches);
    EXPECT_EQ(lengthText(c.length, LengthUnit::Millimetres), c.millimetres);
  }
}

TEST(Length, ReadsWhatAWoodworkerTypesAndNothingElse) {
  struct Case {
    const char* text;
    bool decimalComma;
    std::optional<Length> millimetres;
  };
  // Spaces, trailing zeros and an "mm" suffix are allowed. More than one decimal place, a dot with
  // no digit on one side, an exponent and a value too big to fit are all rejected.
  const Case cases[] = {
      {"12", false, fromTenthsOfMillimetre(120)},
      {" 250.5 ", false, fromTenthsOfMillimetre(2505)},
      {"250.50", false, fromTenthsOfMillimetre(2505)},
      {"12mm", false, fromTenthsOfMillimetre(120)},
      {"12,5", true, fromTenthsOfMillimetre(125)},
      {"12,5", false, std::nullopt},  // in a list of widths the comma separates
      {"12.55", false, std::nullopt},
      {"1,234", true, std::nullopt},
      {"12.", false, std::nullopt},
      {".5", false, std::nullopt},
      {"abc", false, std::nullopt},
      {"", false, std::nullopt},
      {"1e3", false, std::nullopt},
      {"99999999999999999999", false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readMillimetres(c.text, c.decimalComma), c.millimetres) << c.text;
  }
  // 12 1/2 inches is 12*64+32 = 800 sixty-fourths, and the inch mark is allowed.
  EXPECT_EQ(readInches("12 1/2\""), fromSixtyFourths(800));
  EXPECT_EQ(readInches("-2 1/2"), fromSixtyFourths(-160));
  // A denominator must give a whole number of 64ths, so thirds and 128ths fail, as do a zero
  // denominator, two bare numbers, a second slash and overflow.
  for (const char* bad : {"1/3", "1/0", "12 5", "1/128", "abc", "", "3/4/5", "99999999999"}) {
    EXPECT_EQ(readInches(bad), std::nullopt) << bad;
  }
  // A millimetre field takes inches with their mark, to the nearest 0.1 mm.
  EXPECT_EQ(readMillimetreEntry("12 1/2\""), fromTenthsOfMillimetre(3175));
  // 3/4" is 19.05 mm, which rounds away from zero to 191 tenths.
  EXPECT_EQ(readMillimetreEntry("3/4\""), fromTenthsOfMillimetre(191));
  EXPECT_EQ(readMillimetreEntry("12,5", true), fromTenthsOfMillimetre(125));
  // Without its inch mark a fraction is not taken as millimetres.
  EXPECT_EQ(readMillimetreEntry("3/4"), std::nullopt);
}

// widthValue and widthSteps also turn each count of tenths into a float record value and back to
// the same count.
TEST(Length, EveryTenthOfAMillimetreUpToTenMetresRoundTripsThroughTextAndRecord) {
  for (Steps tenths = 0; tenths <= 100000; ++tenths) {
    const std::string text = stepsText(tenths, LengthUnit::Millimetres);
    ASSERT_EQ(readSteps(text, LengthUnit::Millimetres), tenths) << text;
    ASSERT_EQ(widthSteps(widthValue(tenths, LengthUnit::Millimetres), LengthUnit::Millimetres),
              tenths);
  }
  for (Steps sixtyFourths = 0; sixtyFourths <= 64 * 400; ++sixtyFourths) {
    const std::string text = stepsText(sixtyFourths, LengthUnit::Inches);
    ASSERT_EQ(readSteps(text, LengthUnit::Inches), sixtyFourths) << text;
  }
}

TEST(Length, StepsConvertToTheNearestStepOfTheOtherUnit) {
  // 12 in is 768 64ths, or 304.8 mm, which is 3048 tenths. 1/8 in is 3.175 mm, 31.75 tenths,
  // rounding to 32. 3 mm is 0.118 in, 7.56 64ths, rounding to 8.
  EXPECT_EQ(convertSteps(64 * 12, LengthUnit::Inches, LengthUnit::Millimetres), 3048);  // 304.8
  EXPECT_EQ(convertSteps(8, LengthUnit::Inches, LengthUnit::Millimetres), 32);          // 1/8 = 3.175
  EXPECT_EQ(convertSteps(30, LengthUnit::Millimetres, LengthUnit::Inches), 8);          // 3 mm
  EXPECT_EQ(convertSteps(7, LengthUnit::Inches, LengthUnit::Inches), 7);
  EXPECT_EQ(readSteps("12 1/2\"", LengthUnit::Millimetres), 3175);
  EXPECT_EQ(readSteps("12,5", LengthUnit::Millimetres, true), 125);
  EXPECT_EQ(readSteps("12,5", LengthUnit::Millimetres), std::nullopt);
  // An infinite width has no count of steps, so widthSteps gives nullopt.
  EXPECT_EQ(widthSteps(std::numeric_limits<float>::infinity(), LengthUnit::Inches), std::nullopt);
  EXPECT_EQ(unitFromSymbol("mm"), LengthUnit::Millimetres);
  EXPECT_EQ(unitFromSymbol("cm"), std::nullopt);
}

}  // namespace
}  // namespace hm
