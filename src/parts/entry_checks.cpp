/*
 * Helpers for the eight bin-spec fields and the checks run before the cut lists are computed. Each
 * SpecField value indexes fixed arrays of edit names, labels and member pointers, so those arrays
 * must follow the enum's order. ShowSpecs copies a record's texts and unit into BinSpecs.
 * EditsPass walks the fields in window order and reports only the first failure. It uses
 * materialProblem for materials and measurementProblem for measurements.
 */
#include "entry_checks.h"

#include "measure/tape.h"
#include "platform/errors.h"

#include <array>

namespace hm {

std::string_view trimBlanks(std::string_view text) {
  // Every byte up to the space counts as blank, so tabs, CR and LF are trimmed too; the unsigned
  // cast keeps bytes of 0x80 and above, as in UTF-8 letters. For example, "\t 3/4\r\n" becomes
  // "3/4".
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view specFieldEdit(SpecField field) {
  static constexpr std::array<std::string_view, 8> kEdits{"edBinHigh", "edBinDeep", "edBinMat",
                                                          "edBinThk",  "edDivMat",  "edDivThk",
                                                          "edBatMat",  "edBatThk"};
  // at() throws std::out_of_range for a value cast from outside the eight enumerators.
  return kEdits.at(static_cast<std::size_t>(field));
}

const std::string& specFieldText(const BinSpecs& specs, SpecField field) {
  static constexpr std::array<std::string BinSpecs::*, 8> kTexts{
      &BinSpecs::edBinHigh, &BinSpecs::edBinDeep, &BinSpecs::edBinMat, &BinSpecs::edBinThk,
      &BinSpecs::edDivMat,  &BinSpecs::edDivThk,  &BinSpecs::edBatMat, &BinSpecs::edBatThk};
  // Returns a reference into `specs`, which must outlive its use.
  return specs.*kTexts.at(static_cast<std::size_t>(field));
}

std::string_view specFieldLabel(SpecField field) {
  static constexpr std::array<std::string_view, 8> kLabels{
      "Bin height",       "Bin depth",         "Bin material",    "Bin thickness",
      "Divider material", "Divider thickness", "Batten material", "Batten thickness"};
  return kLabels.at(static_cast<std::size_t>(field));
}

BinSpecs ShowSpecs(const COM_BINREC& record) {
  // Brace order follows the member order of BinSpecs, unit last.
  return BinSpecs{record.COM_BINHIGH, record.COM_BINDEEP, record.COM_BINMAT, record.COM_BINTHK,
                  record.COM_DIVMAT,  record.COM_DIVTHK,  record.COM_BATMAT, record.COM_BATTHK,
                  record.unit};
}

namespace {

// The measurement edits are checked as tape measurements as well; materials are free text.
std::optional<std::string> fieldProblem(SpecField field, const BinSpecs& specs) {
  switch (field) {
    case SpecField::BinHigh:
      return measurementProblem(specs.edBinHigh, specs.unit);
    case SpecField::BinDeep:
      return measurementProblem(specs.edBinDeep, specs.unit);
    case SpecField::BinThk:
      return measurementProblem(specs.edBinThk, specs.unit);
    case SpecField::DivThk:
      return measurementProblem(specs.edDivThk, specs.unit);
    case SpecField::BatThk:
      return measurementProblem(specs.edBatThk, specs.unit);
    case SpecField::BinMat:
    case SpecField::DivMat:
    case SpecField::BatMat:
      return materialProblem(specFieldText(specs, field));
    default:
      // Every enumerator has a case above, so this is reached only for an out-of-range value.
      return std::nullopt;
  }
}

}  // namespace

SpecCheck EditsPass(const BinSpecs& specs) {
  // Only the exact trimmed text "0" counts here; any other form of zero goes on to fieldProblem.
  const auto isZero = [](const std::string& text) { return trimBlanks(text) == "0"; };
  // The bin material names every list; the window refuses it empty when it is left, and a
  // file written elsewhere may still hold it empty.
  const auto isZeroOrEmpty = [&](const std::string& text) {
    return isZero(text) || trimBlanks(text).empty();
  };
  // A divider or batten thickness of "0" is required only when its material is given.
  const bool hasDivider = !trimBlanks(specs.edDivMat).empty();
  const bool hasBatten = !trimBlanks(specs.edBatMat).empty();

  // In the order the user meets the edits, so the focus goes to the first one to fix.
  const std::array<std::pair<SpecField, bool>, 8> checks{{
      {SpecField::BinHigh, isZero(specs.edBinHigh)},
      {SpecField::BinDeep, isZero(specs.edBinDeep)},
      {SpecField::BinMat, isZeroOrEmpty(specs.edBinMat)},
      {SpecField::BinThk, isZero(specs.edBinThk)},
      {SpecField::DivMat, isZero(specs.edDivMat)},
      {SpecField::DivThk, isZero(specs.edDivThk) && hasDivider},
      {SpecField::BatMat, isZero(specs.edBatMat)},
      {SpecField::BatThk, isZero(specs.edBatThk) && hasBatten},
  }};
  // Within one field the "Required field" check comes first. Across fields the earliest one wins:
  // with edBinHigh "abc" and edBinDeep "0", the result names BinHigh with kInvalidMeasurement.
  for (const auto& [field, fails] : checks) {
    if (fails) return SpecCheck{field, "Required field"};
    if (const auto problem = fieldProblem(field, specs)) return SpecCheck{field, *problem};
  }
  return SpecCheck{};
}

std::optional<std::string> materialProblem(std::string_view text) {
  // Counts bytes, so a 20-letter name holding one two-byte UTF-8 letter fails.
  if (text.size() > kMaterialRoom) return std::string(kMaterialTooLong);
  return std::nullopt;
}

std::optional<std::string> measurementProblem(std::string_view text, LengthUnit unit,
                                              bool decimalComma) {
  TapeResult result;
  try {
    result = editTapeText(text, unit, decimalComma);
  } catch (const HandlerError&) {
    result.tapeError = true;  // not a number, or a zero denominator
  }
  if (result.tapeError) return std::string(kInvalidMeasurement);
  // Measures the text editTapeText returns, not the input, so the input's own length does not
  // decide.
  if (result.text.size() > kMeasurementRoom) return std::string(kMeasurementTooLong);
  return std::nullopt;
}

}  // namespace hm
