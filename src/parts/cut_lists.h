#pragma once

#include "core/project_record.h"
#include "parts/entry_checks.h"

#include <string>
#include <string_view>
#include <vector>

// The cutting lists of the bins, computed from the bin widths of the layout and the texts of the
// window's eight edits (height, depth, materials and thicknesses). Plain data in, plain data out:
// the cut-list window writes the results into its controls, the command-line report prints them.
namespace hm {

using BinWidths = decltype(COM_BINREC::COM_BINVALS);

// One entry of "Bins Required": how many bins share one width text.
struct BinEntry {
  int quantity = 0;
  // Inches as FloatToFraction writes it (below one unit with a leading blank); millimetres as
  // stepsText writes them ("300", "250.5").
  std::string width;

  std::string quantityText() const { return std::to_string(quantity); }
  bool operator==(const BinEntry&) const = default;
};

// The "Bins Required" list in the order shown (meQty and meWidth, line by line).
using BinsRequired = std::vector<BinEntry>;

// One line of a cutting list: quantity " @ " first size " x " second size.
struct CutLine {
  std::string quantity;
  std::string first;
  std::string second;

  std::string text() const { return quantity + " @ " + first + " x " + second; }
  bool operator==(const CutLine&) const = default;
};

// What one result control shows: its two-line caption and its lines (a single-line edit gets the
// one line, or is emptied when there is none).
struct CutList {
  std::string title;   // first caption line, "Sides: ", "Batten Stock:" ...
  std::string detail;  // second caption line: thickness and material, or "N/A"
  std::vector<CutLine> lines;

  std::string caption() const { return title + "\r\n" + detail; }
  std::vector<std::string> lineTexts() const;
};

// The widths of the layout grouped by their text, bins that are not wider than zero left out,
// sorted by width (inches: within one whole unit the fractions by their text, the plain whole unit
// last; millimetres: by size, each width to the nearest 0.1 mm).
BinsRequired ShowBins(const BinWidths& widths, LengthUnit unit = LengthUnit::Inches);

// The lists of the bin parts. Each reads the edits' texts (numbers through FullFractionToFloat)
// and the "Bins Required" entries. A measurement text that is not a number throws ConversionError
// (or ArithmeticError for a zero denominator) naming the field, when and only when the list needs
// that number. In a millimetre project (specs.unit) the texts are read as whole tenths of a
// millimetre and every size is computed exactly in them; a half goes to the nearest 0.1 mm,
// away from zero.
CutList ShowSides(const BinSpecs& specs, const BinsRequired& bins);
CutList ShowFronts(const BinSpecs& specs, const BinsRequired& bins);
CutList ShowBacks(const BinSpecs& specs, const BinsRequired& bins);
CutList ShowBases(const BinSpecs& specs, const BinsRequired& bins);
CutList ShowDividers(const BinSpecs& specs, const BinsRequired& bins);

// The text `text` of the field called `label` as a length; errors name the field.
float readLength(std::string_view text, std::string_view label);

// The text of a field in whole steps of `unit` (readSteps; an empty text is 0). A text that is not
// a measurement throws ConversionError naming the field.
Steps readFieldSteps(std::string_view text, std::string_view label, LengthUnit unit);

// The first part whose size would come out zero or negative (a bin too narrow, too shallow or too
// low for its thicknesses), as a failed check naming the field to change and saying why; passed
// when every part has a size. Run after EditsPass; throws like the lists on a text that is not a
// number.
SpecCheck partSizesPass(const BinSpecs& specs, const BinsRequired& bins);

// The size text of a computed length: the value rounded to single precision and to the nearest
// 64th, as a tape text.
std::string sizeText(double value);

}  // namespace hm
