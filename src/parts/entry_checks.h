#pragma once

#include "core/project_record.h"

#include <optional>
#include <string>
#include <string_view>

namespace hm {

// The eight texts that describe the bins (height, depth, materials and thicknesses) as they stand
// in the edits of the cut-list window, which may be longer than the record keeps. Members are
// named after their edits.
struct BinSpecs {
  std::string edBinHigh;  // bin height
  std::string edBinDeep;  // bin depth
  std::string edBinMat;   // bin material
  std::string edBinThk;   // thickness of the bin material
  std::string edDivMat;   // divider material, may be empty
  std::string edDivThk;   // divider thickness
  std::string edBatMat;   // batten material, may be empty
  std::string edBatThk;   // batten thickness
  LengthUnit unit = LengthUnit::Inches;  // the project's: what the measurement texts are in

  bool operator==(const BinSpecs&) const = default;
};

// One of the eight edits, in the order of the window and of the checks.
enum class SpecField { BinHigh, BinDeep, BinMat, BinThk, DivMat, DivThk, BatMat, BatThk };

// "edBinHigh" and so on: the objectName of the edit, for the window to put the focus on.
std::string_view specFieldEdit(SpecField field);
// The text of one field.
const std::string& specFieldText(const BinSpecs& specs, SpecField field);
// "Bin height" and so on: how messages outside the window name the field.
std::string_view specFieldLabel(SpecField field);

// The texts that go into the edits when the window is activated: the record's fields unchanged.
BinSpecs ShowSpecs(const COM_BINREC& record);

// The outcome of the check of all eight texts before a calculation.
struct SpecCheck {
  std::optional<SpecField> failed;  // the first field that failed, or none
  std::string message;              // what to tell the user ("Required field"); empty on success

  bool passed() const { return !failed.has_value(); }
};

// The checks made before the lists are computed, field by field in the window's order: a "0" in a
// required measurement or any material, or in a divider or batten thickness beside its material
// ("Required field"); and a measurement that is not a valid tape measurement or too long for the
// record (measurementProblem, in specs.unit). Empty texts pass, except an empty bin material
// ("Required field").
SpecCheck EditsPass(const BinSpecs& specs);

inline constexpr std::string_view kInvalidMeasurement = "Invalid Tape Measurement!";
inline constexpr std::string_view kMeasurementTooLong =
    "This measurement is too long to be saved (at most 10 characters) - please shorten it";
// The room of a measurement in the project record, in bytes.
inline constexpr std::size_t kMeasurementRoom = 10;

inline constexpr std::string_view kMaterialTooLong =
    "This material is too long to be saved (at most 20 characters, accented letters count "
    "twice) - please shorten it";
// The room of a material in the project record, in bytes.
inline constexpr std::size_t kMaterialRoom = 20;

// What is wrong with a material text, or nothing: longer than the record keeps.
std::optional<std::string> materialProblem(std::string_view text);

// What is wrong with a measurement text, as the user is told, or nothing: not a valid tape
// measurement (letters, "4.3", "1/0"; in millimetres anything editTapeText refuses, "12.55"), or a
// normal form longer than the record keeps.
std::optional<std::string> measurementProblem(std::string_view text,
                                              LengthUnit unit = LengthUnit::Inches,
                                              bool decimalComma = false);

// The text without leading and trailing blanks and control characters.
std::string_view trimBlanks(std::string_view text);

}  // namespace hm
