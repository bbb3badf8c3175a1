/*
 * Tests ShowSpecs, which copies the record's texts into the eight BinSpecs edits, and EditsPass,
 * which checks those edits before any list is computed. EditsPass reports the first failing field
 * with its message. Measurements are checked as tape text in an inch project and as decimal
 * millimetres in a millimetre one. Materials are free text limited by the record's byte length.
 */
#include "parts/entry_checks.h"
#include "support/example_record.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace hm {
namespace {

// A blank record fills every edit with text that passes, so its lists can be computed at once.
TEST(CutListSpecs, PutsTheRecordTextsIntoTheirEdits) {
  COM_BINREC record;
  BlankRecord(record);
  EXPECT_EQ(ShowSpecs(record), (BinSpecs{"4", "6", "?", "0.5", "", "", "?", "0.5"}));
  EXPECT_TRUE(EditsPass(ShowSpecs(record)).passed());  // a new project computes at once
}

// message defaults to "Required field", the message expected for a zero. It is compared only when
// failed is set.
struct PassCase {
  const char* name;
  std::string BinSpecs::*field;
  const char* text;
  std::optional<SpecField> failed;
  const char* message = "Required field";
};

class CutListEditsPass : public ::testing::TestWithParam<PassCase> {};

// Each case changes a single edit of the example specs, so any failure must name that field.
TEST_P(CutListEditsPass, FailsOnAZeroOrAnUnusableMeasurement) {
  const PassCase& c = GetParam();
  BinSpecs specs = ShowSpecs(test::exampleRecord());
  specs.*c.field = c.text;
  const SpecCheck check = EditsPass(specs);
  EXPECT_EQ(check.failed, c.failed);
  EXPECT_EQ(check.message, c.failed ? c.message : "");
}

// "0" fails in every field, materials included, even with surrounding blanks, but "00" passes.
// Materials are limited to 20 bytes, and an accented letter takes two. "Chêne Chêne Chêne ab" is
// 20 letters but 23 bytes. Measurements are limited to 10 characters after normalising: "12345
// 63/64" is 11, while the padded "12.5000000" passes.
INSTANTIATE_TEST_SUITE_P(
    Fields, CutListEditsPass,
    ::testing::Values(
        PassCase{"Height", &BinSpecs::edBinHigh, "0", SpecField::BinHigh},
        PassCase{"DepthBlanks", &BinSpecs::edBinDeep, " 0\t", SpecField::BinDeep},
        PassCase{"BinMaterial", &BinSpecs::edBinMat, "0", SpecField::BinMat},
        PassCase{"BinThickness", &BinSpecs::edBinThk, "0", SpecField::BinThk},
        PassCase{"DividerMaterial", &BinSpecs::edDivMat, "0", SpecField::DivMat},
        PassCase{"DividerThickness", &BinSpecs::edDivThk, "0", SpecField::DivThk},
        PassCase{"BattenMaterial", &BinSpecs::edBatMat, "0", SpecField::BatMat},
        PassCase{"BattenThickness", &BinSpecs::edBatThk, "0", SpecField::BatThk},
        PassCase{"EmptyHeight", &BinSpecs::edBinHigh, "", std::nullopt},
        // The window refuses it when it is left; a file written elsewhere can still hold it.
        PassCase{"EmptyBinMaterial", &BinSpecs::edBinMat, "  ", SpecField::BinMat},
        PassCase{"EmptyDividerMaterial", &BinSpecs::edDivMat, "", std::nullopt},
        // Cut to the record's 20 bytes it would come back as another name.
        PassCase{"MaterialTooLong", &BinSpecs::edBinMat, "Western Red Cedar quartersawn",
                 SpecField::BinMat,
                 "This material is too long to be saved (at most 20 characters, accented "
                 "letters count twice) - please shorten it"},
        PassCase{"AccentsCountTwice", &BinSpecs::edBatMat, "Chêne Chêne Chêne ab",
                 SpecField::BatMat,
                 "This material is too long to be saved (at most 20 characters, accented "
                 "letters count twice) - please shorten it"},
        PassCase{"MaterialThatFits", &BinSpecs::edDivMat, "Western Red Cedar qu", std::nullopt},
        PassCase{"DoubleZero", &BinSpecs::edBinDeep, "00", std::nullopt},
        PassCase{"EmptyDividerThickness", &BinSpecs::edDivThk, "", std::nullopt},
        PassCase{"MaterialIsFreeText", &BinSpecs::edBatMat, "4.3", std::nullopt},
        // No list is ever computed from a measurement that is not one.
        PassCase{"LettersAsThickness", &BinSpecs::edBinThk, "abc", SpecField::BinThk,
                 "Invalid Tape Measurement!"},
        PassCase{"NotIn64ths", &BinSpecs::edBinHigh, "4.3", SpecField::BinHigh,
                 "Invalid Tape Measurement!"},
        PassCase{"ZeroDenominator", &BinSpecs::edBatThk, "1/0", SpecField::BatThk,
                 "Invalid Tape Measurement!"},
        PassCase{"LettersBesideNoDivider", &BinSpecs::edDivThk, "x", SpecField::DivThk,
                 "Invalid Tape Measurement!"},
        PassCase{"TooLongForTheRecord", &BinSpecs::edBinDeep, "12345 63/64", SpecField::BinDeep,
                 "This measurement is too long to be saved (at most 10 characters) "
                 "- please shorten it"},
        PassCase{"LongButNormalisedShort", &BinSpecs::edBinDeep, "  12.5000000 ", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A zero thickness passes when its material is blank. With height and materials all failing, the
// height is reported, so it is checked first. specFieldEdit and specFieldLabel then give its edit
// name and label.
TEST(CutListEditsPass, ThicknessZeroPassesWithoutItsMaterialAndTheFirstFailureWins) {
  BinSpecs specs = ShowSpecs(test::exampleRecord());
  specs.edDivMat = " ";
  specs.edDivThk = "0";
  specs.edBatMat = "";
  specs.edBatThk = "0";
  EXPECT_TRUE(EditsPass(specs).passed());

  specs.edBinMat = "0";
  specs.edBinHigh = "0";
  specs.edBatMat = "0";
  const SpecCheck check = EditsPass(specs);
  EXPECT_EQ(check.failed, SpecField::BinHigh);
  EXPECT_EQ(specFieldEdit(*check.failed), "edBinHigh");
  EXPECT_EQ(specFieldLabel(*check.failed), "Bin height");
}

// In a millimetre project, "1/2\"" is accepted as an inch value (12.7 mm), tenths are the finest
// step, and a bare fraction or a comma fails.
TEST(CutListEditsPass, MeasurementsOfAMillimetreProjectAreDecimalMillimetres) {
  COM_BINREC record;
  BlankRecord(record, LengthUnit::Millimetres);
  BinSpecs specs = ShowSpecs(record);
  EXPECT_EQ(specs.unit, LengthUnit::Millimetres);
  EXPECT_TRUE(EditsPass(specs).passed());
  const std::string invalid(kInvalidMeasurement);
  const std::string tooLong(kMeasurementTooLong);
  const struct {
    const char* text;
    std::string message;  // empty: passes
  } cases[] = {
      {"12.5", ""},
      {"1/2\"", ""},       // 12.7
      {"12345678.5", ""},  // ten characters
      {"123456789.5", tooLong},
      {"1/2", invalid},  // the inch text of an inch project is no millimetre text
      {"12.55", invalid},
      {"12,5", invalid},  // the edit has made a decimal comma a full stop before
      {"0", "Required field"},
  };
  for (const auto& c : cases) {
    specs.edBinThk = c.text;
    const SpecCheck check = EditsPass(specs);
    EXPECT_EQ(check.message, c.message) << c.text;
    EXPECT_EQ(check.failed, c.message.empty() ? std::nullopt : std::optional(SpecField::BinThk));
  }
  // With its third argument true, measurementProblem accepts the comma that EditsPass refuses.
  EXPECT_EQ(measurementProblem("12,5", LengthUnit::Millimetres, true), std::nullopt);
}

}  // namespace
}  // namespace hm
