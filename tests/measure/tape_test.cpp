/*
 * Tests the inch tape text functions and the millimetre form of editTapeText. editTapeText reads
 * typed text as a whole number plus a fraction and returns it reduced to 64ths, such as "12 1/2".
 * If the value is not a finite whole number of 64ths, it sets tapeError and returns the typed text
 * unchanged. For inches, text that is not a number throws ConversionError and a zero denominator
 * throws ArithmeticError. FloatToFraction writes a float as tape text, FractionToFloat reads one
 * fraction, and FullFractionToFloat reads a whole number with a fraction, which lets the results
 * be read back.
 */
#include "measure/tape.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace hm {
namespace {

struct TapeCase {
  std::string field;
  std::string result;  // the returned text; for a rejected entry the field text itself
  // Expected value of tapeError.
  bool invalid;
};

class EditTapeTextTable : public ::testing::TestWithParam<TapeCase> {};

TEST_P(EditTapeTextTable, GivesNormalFormOrRejects) {
  const TapeCase& c = GetParam();
  const TapeResult r = editTapeText(c.field);
  EXPECT_EQ(r.text, c.result) << "field: [" << c.field << "]";
  EXPECT_EQ(r.tapeError, c.invalid) << "field: [" << c.field << "]";
}

// The first word is the whole number, and a later word adds its fraction. So in "3 / 4" the part
// "/ 4" adds nothing and gives 3, "1 a/b" gives 1, and "1.5 1/2" gives 2. Improper and unreduced
// fractions are reduced: 10/4 becomes 2 1/2. A value of 3.0078125 is 3 + 1/128, not a whole 64th,
// and 1e39 overflows a float, so both are rejected.
INSTANTIATE_TEST_SUITE_P(
    Entries, EditTapeTextTable,
    ::testing::Values(
        TapeCase{"12", "12", false}, TapeCase{"007", "7", false}, TapeCase{"12.5", "12 1/2", false},
        TapeCase{"1 1/2", "1 1/2", false}, TapeCase{"1  1 / 2", "1 1/2", false},
        TapeCase{"3/4", "3/4", false}, TapeCase{".5", "1/2", false},
        TapeCase{"2 4/8", "2 1/2", false}, TapeCase{"10/4", "2 1/2", false},
        TapeCase{"3.0625", "3 1/16", false}, TapeCase{"3.015625", "3 1/64", false},
        TapeCase{"2.50000001", "2 1/2", false}, TapeCase{"1.5 1/2", "2", false},
        TapeCase{"1e1", "10", false}, TapeCase{"", "0", false}, TapeCase{"   ", "0", false},
        TapeCase{"0.0", "0", false}, TapeCase{"3 / 4", "3", false}, TapeCase{"1 a/b", "1", false},
        TapeCase{"1 1/2 3/4", "1", false}, TapeCase{"-2.5", "-2 1/2", false},
        TapeCase{"-0.5", "-0 1/2", false}, TapeCase{"-3", "-3", false}, TapeCase{"5.", "5", false},
        TapeCase{"+4", "4", false}, TapeCase{"\t12 1/2\t", "12 1/2", false},
        // What EditTape writes for negatives reads back as the value typed.
        TapeCase{"-2 1/2", "-2 1/2", false}, TapeCase{"-0 1/2", "-0 1/2", false},
        // Large whole 64ths are still measurements.
        TapeCase{"10000.5", "10000 1/2", false}, TapeCase{"123456 3/64", "123456 3/64", false},
        // Anything that is not a finite whole number of 64ths is rejected.
        TapeCase{"3.0078125", "3.0078125", true}, TapeCase{"1.1", "1.1", true},
        TapeCase{"12.3", "12.3", true}, TapeCase{"1 1/3", "1 1/3", true},
        TapeCase{"0.0148", "0.0148", true}, TapeCase{"10.0302", "10.0302", true},
        TapeCase{"256.02", "256.02", true}, TapeCase{"1000.1", "1000.1", true},
        TapeCase{"10000.3", "10000.3", true}, TapeCase{"1e39", "1e39", true},
        TapeCase{"-1e39", "-1e39", true}, TapeCase{"1e400", "1e400", true},
        TapeCase{"1e39/1e39", "1e39/1e39", true}));

TEST(EditTapeText, NotANumberRaisesConversionError) {
  // A comma, nan and inf are not numbers for inches. Junk with no slash, as in "1 x", throws,
  // while junk around a slash reads as zero.
  for (const char* text : {"abc", "12,5", "1,2", "nan", "inf", "1 x", "1e", "-", "."}) {
    EXPECT_THROW(editTapeText(text), ConversionError) << text;
  }
  try {
    editTapeText("abc");
  } catch (const ConversionError& e) {
    // The message quotes the text as it was typed.
    EXPECT_STREQ(e.what(), "\"abc\" is not a valid number");
  }
}

TEST(EditTapeText, ZeroDenominatorRaisesArithmeticError) {
  // A zero denominator throws rather than setting tapeError, unlike a non-numeric denominator,
  // which reads as zero.
  EXPECT_THROW(editTapeText("1/0"), ArithmeticError);
  EXPECT_THROW(editTapeText("2 3/0"), ArithmeticError);
}

TEST(EditTapeText, EveryWhole64thUpToAHundredRoundTrips) {
  // This covers ±100 inches. Every multiple of 1/64 has at most six decimals (1/64 is 0.015625),
  // so std::to_string's six places type each value exactly.
  for (int i = -6400; i <= 6400; ++i) {
    const float value = static_cast<float>(i) / 64.0f;
    const std::string typed = std::to_string(static_cast<double>(value));
    const TapeResult r = editTapeText(typed);
    ASSERT_FALSE(r.tapeError) << typed;
    EXPECT_EQ(FullFractionToFloat(r.text), value) << typed << " -> " << r.text;
  }
}

struct FractionCase {
  float number;
  std::string text;
};

class FloatToFractionTable : public ::testing::TestWithParam<FractionCase> {};

TEST_P(FloatToFractionTable, WritesTapeText) {
  EXPECT_EQ(FloatToFraction(GetParam().number), GetParam().text) << GetParam().number;
}

// A fraction under one gets a leading space and zero gives an empty string. A value that is not a
// 64th gives "0": 12.1 is 774.4 64ths. Values a float rounding step off a 64th still give that
// 64th. Negatives give "-1/2", not editTapeText's "-0 1/2", and FullFractionToFloat reads both
// forms. 1e30f is a whole number, so it prints as its exact digits.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FloatToFractionTable,
    ::testing::Values(FractionCase{12.5f, "12 1/2"}, FractionCase{12.0f, "12"},
                      FractionCase{0.75f, " 3/4"}, FractionCase{0.015625f, " 1/64"},
                      FractionCase{0.0f, ""}, FractionCase{12.1f, "0"},
                      FractionCase{100.0078125f, "0"}, FractionCase{2.9999999f, "3"},
                      FractionCase{0.4999999f, " 1/2"},
                      // Negative values keep their sign.
                      FractionCase{-1.5f, "-1 1/2"}, FractionCase{-0.5f, "-1/2"},
                      FractionCase{-3.0f, "-3"}, FractionCase{-0.0f, ""},
                      // Not finite: never a number of 64ths.
                      FractionCase{std::numeric_limits<float>::infinity(), "0"},
                      FractionCase{-std::numeric_limits<float>::infinity(), "0"},
                      FractionCase{std::numeric_limits<float>::quiet_NaN(), "0"},
                      FractionCase{1e30f, "1000000015047466219876688855040"}));

TEST(FractionToFloat, ReadsFractionsAndNumbers) {
  // A part that is not a number reads as zero, a second slash gives zero, and text with no slash
  // is read as a plain number. Empty text throws, and 0/0 throws ArithmeticError.
  EXPECT_EQ(FractionToFloat("3/4"), 0.75f);
  EXPECT_EQ(FractionToFloat(" 3 / 4 "), 0.75f);
  EXPECT_EQ(FractionToFloat("x/4"), 0.0f);
  EXPECT_EQ(FractionToFloat("3/x"), 0.0f);
  EXPECT_EQ(FractionToFloat("1/2/3"), 0.0f);
  EXPECT_EQ(FractionToFloat("2.5"), 2.5f);
  EXPECT_THROW(FractionToFloat(""), ConversionError);
  EXPECT_THROW(FractionToFloat("0/0"), ArithmeticError);
}

TEST(FullFractionToFloat, ReadsWholeAndFraction) {
  // Blank text reads as zero.
  EXPECT_EQ(FullFractionToFloat(""), 0.0f);
  EXPECT_EQ(FullFractionToFloat(" \t "), 0.0f);
  EXPECT_EQ(FullFractionToFloat("12 1/2"), 12.5f);
  EXPECT_EQ(FullFractionToFloat("3 / 4"), 3.0f);
  EXPECT_EQ(FullFractionToFloat("-2 1/2"), -2.5f);
  EXPECT_EQ(FullFractionToFloat("-0 1/2"), -0.5f);
  EXPECT_EQ(FullFractionToFloat("-1/2"), -0.5f);
  // Overflow gives infinity, not an exception.
  EXPECT_TRUE(std::isinf(FullFractionToFloat("1e39")));
  EXPECT_EQ(FullFractionToFloat("3.4028235e38"), std::numeric_limits<float>::max());
  EXPECT_THROW(FullFractionToFloat("x 1/2"), ConversionError);
}

// One millimetre entry; decimalComma says whether the field's locale writes a comma for decimals.
struct MetricTapeCase {
  const char* field;
  bool decimalComma;
  const char* result;  // the normal form; for a rejected entry the field text itself
  bool invalid;
};

// A millimetre edit: decimal millimetres to 0.1, an inch entry with its mark converted, and no
// text, however odd, that throws.
TEST(EditTapeTextMillimetres, GivesNormalFormOrRejects) {
  // Millimetre text is written with trailing zeros and the "mm" suffix dropped. An inch entry
  // becomes millimetres to the nearest 0.1, and bad text is rejected instead of throwing.
  const MetricTapeCase cases[] = {
      {"12", false, "12", false},
      {" 12.50 ", false, "12.5", false},
      {"12mm", false, "12", false},
      {"0.05", false, "0.05", true},  // finer than a tenth
      {"12.55", false, "12.55", true},
      {"12,5", true, "12.5", false},
      {"12,5", false, "12,5", true},  // a locale with a decimal point: no guessing
      {"12 1/2\"", false, "317.5", false},
      {"1/4\"", false, "6.4", false},  // 6.35, a half away from zero
      {"1/2", false, "1/2", true},     // a fraction needs its inch mark
      {"-3", false, "-3", false},
      {"", false, "0", false},
      {"abc", false, "abc", true},
      {"1/0\"", false, "1/0\"", true},
      {"1e3", false, "1e3", true},
      {"99999999999999999999", false, "99999999999999999999", true},
  };
  for (const MetricTapeCase& c : cases) {
    TapeResult r;
    // TapeResult is default-constructed so that the call can sit inside ASSERT_NO_THROW.
    ASSERT_NO_THROW(r = editTapeText(c.field, LengthUnit::Millimetres, c.decimalComma)) << c.field;
    EXPECT_EQ(r.text, c.result) << c.field;
    EXPECT_EQ(r.tapeError, c.invalid) << c.field;
  }
  // Inches stay as they were, throws included.
  EXPECT_EQ(editTapeText("12.5", LengthUnit::Inches).text, "12 1/2");
  EXPECT_THROW(editTapeText("abc", LengthUnit::Inches), ConversionError);
}

}  // namespace
}  // namespace hm
