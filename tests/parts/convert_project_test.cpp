#include "parts/convert_project.h"
#include "platform/errors.h"
#include "support/example_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace hm {
namespace {

using test::exampleRecord;
constexpr LengthUnit kIn = LengthUnit::Inches;
constexpr LengthUnit kMm = LengthUnit::Millimetres;

TEST(ConvertProject, InchesToMillimetresAndBackToTheNearestStep) {
  COM_BINREC inches = exampleRecord();
  inches.COM_BINVALS[2][0] = 12.375f;
  inches.COM_BINTHK = "0.5";  // as older records and new inch projects hold it
  inches.COM_BATTHK = "1 1/2";
  inches.COM_BINHIGH = "4 1/64";

  const COM_BINREC mm = convertProject(inches, kMm);
  EXPECT_EQ(mm.unit, kMm);
  EXPECT_EQ(mm.COM_BINVALS[0][0], 152.4f);
  EXPECT_EQ(mm.COM_BINVALS[1][0], 304.8f);
  EXPECT_EQ(mm.COM_BINVALS[2][0], 314.3f);  // 314.325 mm
  EXPECT_EQ(mm.COM_BINVALS[2][1], 0.0f);
  EXPECT_EQ(mm.COM_BINTHK, "12.7");
  EXPECT_EQ(mm.COM_BATTHK, "38.1");
  EXPECT_EQ(mm.COM_BINHIGH, "102");  // 101.996875
  EXPECT_EQ(mm.COM_BINDEEP, "152.4");
  EXPECT_EQ(mm.COM_DIVTHK, "6.4");  // 6.35, a half away from zero
  EXPECT_EQ(mm.COM_BINMAT, "Pine");
  EXPECT_EQ(mm.COM_DIVMAT, "Ply");
  EXPECT_EQ(mm.COM_BATMAT, "Oak");

  // Back to inches: 64ths that went to tenths exactly come back exactly.
  const COM_BINREC back = convertProject(mm, kIn);
  EXPECT_EQ(back.unit, kIn);
  EXPECT_EQ(back.COM_BINVALS, inches.COM_BINVALS);
  EXPECT_EQ(back.COM_BINTHK, "1/2");
  EXPECT_EQ(back.COM_BATTHK, "1 1/2");
  EXPECT_EQ(back.COM_BINHIGH, "4 1/64");
  EXPECT_EQ(back.COM_DIVTHK, "1/4");

  // A project already in the unit is left alone, byte for byte.
  EXPECT_EQ(convertProject(inches, kIn), inches);
  EXPECT_EQ(serialiseRecord(convertProject(inches, kIn)), serialiseRecord(inches));
}

TEST(ConvertProject, MillimetresToInches) {
  COM_BINREC mm;
  BlankRecord(mm, kMm);
  mm.COM_BINVALS[0][0] = 300;
  mm.COM_BINVALS[0][1] = 250.5f;
  mm.COM_BINHIGH = "150";
  mm.COM_BINDEEP = "200";
  const COM_BINREC inches = convertProject(mm, kIn);
  EXPECT_EQ(inches.unit, kIn);
  EXPECT_EQ(inches.COM_BINVALS[0][0], 11.8125f);   // 11.811 in: 11 13/16
  EXPECT_EQ(inches.COM_BINVALS[0][1], 9.859375f);  // 9.862 in: 9 55/64
  EXPECT_EQ(inches.COM_BINHIGH, "5 29/32");        // 5.906 in
  EXPECT_EQ(inches.COM_BINDEEP, "7 7/8");          // 7.874 in
  EXPECT_EQ(inches.COM_BINTHK, "15/32");           // 12 mm, 0.472 in
  // The file of the converted project is an inch file: no marker.
  const RecordBytes bytes = serialiseRecord(inches, serialiseRecord(mm));
  EXPECT_NE(std::string(bytes.begin() + kUnitMarkerOffset, bytes.end()), "mm");
  EXPECT_EQ(deserialiseRecord(bytes).unit, kIn);
}

TEST(ConvertProject, KeepsWhatIsNoMeasurementAndRefusesWhatWouldNotFit) {
  COM_BINREC odd = exampleRecord();
  odd.COM_DIVTHK = "";
  odd.COM_BATTHK = "abc";
  odd.COM_BINVALS[0][1] = std::numeric_limits<float>::quiet_NaN();
  const COM_BINREC mm = convertProject(odd, kMm);
  EXPECT_EQ(mm.COM_DIVTHK, "");
  EXPECT_EQ(mm.COM_BATTHK, "abc");
  EXPECT_TRUE(std::isnan(mm.COM_BINVALS[0][1]));
  EXPECT_FALSE(conversionProblem(odd, kMm));

  // 3 000 000 000 mm is 118 110 236 7/32 in: the record could keep only part of it.
  COM_BINREC far;
  BlankRecord(far, kMm);
  far.COM_BINDEEP = "3000000000";
  const std::string message =
      "Bin depth would be 118110236 7/32 in inches, too long to be saved (at most 10 "
      "characters): shorten it first.";
  EXPECT_EQ(conversionProblem(far, kIn), message);
  try {
    convertProject(far, kIn);
    FAIL() << "converted";
  } catch (const ConversionError& e) {
    EXPECT_EQ(e.what(), message);
  }
}

TEST(ConvertCutLists, EverySizeAndTheCaptionThicknessGoToTheOtherUnit) {
  const CutList inches{"Back: ", "1 1/2 Pine", {{"3", "4", "5 1/4"}, {"1", " 3/4", "7"}}};
  const CutList mm = convertCutList(inches, kIn, kMm);
  EXPECT_EQ(mm.caption(), "Back: \r\n38.1 Pine");
  EXPECT_EQ(mm.lineTexts(), (std::vector<std::string>{"3 @ 101.6 x 133.4", "1 @ 19.1 x 177.8"}));

  // Millimetres to inches write as the inch lists do, a blank before a size below one inch.
  const CutList metric{"Batten Stock:", "18 Oak", {{"2", "153", "2400"}}};
  const CutList back = convertCutList(metric, kMm, kIn);
  EXPECT_EQ(back.caption(), "Batten Stock:\r\n45/64 Oak");
  EXPECT_EQ(back.lineTexts(), std::vector<std::string>{"2 @ 6 1/32 x 94 31/64"});
  EXPECT_EQ(convertSizeText("12", kMm, kIn), " 15/32");
  EXPECT_EQ(convertSizeText("0", kMm, kIn), "");
  EXPECT_EQ(convertSizeText("", kIn, kMm), "0");

  // Captions without a thickness, and texts that are no size, stay as they are.
  const CutList none{"Dividers:", "N/A", {}};
  EXPECT_EQ(convertCutLists({none, inches}, kIn, kMm).at(0).caption(), none.caption());
  EXPECT_EQ(convertSizeText("abc", kIn, kMm), "abc");
  EXPECT_EQ(convertBins({{3, "6"}, {1, " 3/4"}}, kIn, kMm),
            (BinsRequired{{3, "152.4"}, {1, "19.1"}}));
}

}  // namespace
}  // namespace hm
