#pragma once

#include "measure/length.h"
#include "parts/cut_lists.h"
#include "stock/cut_sequence.h"
#include "stock/grain.h"
#include "stock/sheet_layout.h"

#include <string>
#include <utility>
#include <vector>

class QString;

// The sheet goods to buy for the bins: the parts of the cut lists grouped by material and
// thickness, laid out on sheets of the size the user keeps in the settings (section "Stock").
namespace hm {

// The "Stock" settings as the user types them: texts in `unit` (tape texts for inches, decimal
// millimetres), and whether parts may turn.
struct SheetSettings {
  std::string length = "96";
  std::string width = "48";
  std::string kerf = "1/8";
  std::string trim = "0";
  bool rotate = true;
  LengthUnit unit = LengthUnit::Inches;

  bool operator==(const SheetSettings&) const = default;
};

// The usual sheets of a unit: 96 x 48, kerf 1/8 in inches; 2440 x 1220, kerf 3 in millimetres.
SheetSettings defaultSheetSettings(LengthUnit unit);

// The settings' field names, as errors and the window name them.
inline constexpr const char* kSheetLengthLabel = "Sheet length";
inline constexpr const char* kSheetWidthLabel = "Sheet width";
inline constexpr const char* kKerfLabel = "Kerf";
inline constexpr const char* kTrimLabel = "Trim";

// What is wrong with one setting's text ("" when nothing): it must be a measurement in `unit` (a
// tape measurement of whole 64ths, or millimetres to 0.1 with a full stop or a decimal comma),
// above 0 for the sheet's sizes, not below 0 for kerf and trim, and leave room on the sheet once
// trimmed.
std::string sheetSettingFault(const char* label, const std::string& text,
                              LengthUnit unit = LengthUnit::Inches);
std::string sheetSettingsFault(const SheetSettings& settings);

// The settings in whole steps of their unit (64ths, or tenths of a millimetre). Throws
// std::invalid_argument with the fault's text when there is one.
SheetStock sheetStock(const SheetSettings& settings);

// Reads the settings store without writing to it; a value missing or of a type that holds no text
// is the default of `unit`. A number or a word typed without quotes is read as its text (then
// checked as any other). Each stored value carries its unit: inches as plain tape texts (as they
// always were), millimetres marked "2440 mm"; a value of the other unit is converted to the
// nearest step of `unit`. Saving writes each value with its unit (IoError when the store cannot be
// written).
SheetSettings loadSheetSettings(LengthUnit unit = LengthUnit::Inches);
void saveSheetSettings(const SheetSettings& settings);

// A stored length text in `unit`: plain for inches, "2440 mm" for millimetres; and back, the text
// converted to `unit` when it was stored in the other (left as stored, unmarked, when it is no
// measurement, so that the checks report it).
std::string storedLengthText(const std::string& text, LengthUnit unit);
std::string lengthFromStore(const std::string& stored, LengthUnit unit);
// Writes the length `text` in `unit` as the value `name` of section "Stock", unless the value
// there is of the other unit and reads as `text` already (so that it never drifts by being
// converted back and forth). IoError when the store cannot be written.
void saveStoredLength(const QString& name, const std::string& text, LengthUnit unit);

// The sheets of the saved settings, or the usual sheets when those are not usable.
SheetStock savedSheetStock(LengthUnit unit = LengthUnit::Inches);

// A size text of the lists in whole steps of `unit`, rounded up to the next step and at most the
// largest sheet size; 0 for nothing to cut. Throws ConversionError like the lists for a text that
// is not a number.
std::int64_t listSizeSteps(const std::string& text, const char* label, LengthUnit unit);

// The parts of one material and thickness and their layout.
struct MaterialSheets {
  std::string material;  // the lists' caption detail: thickness and material, "1/2 Pine"
  std::vector<SheetPart> parts;
  SheetPlan plan;
  std::string letter;  // begins the identifier of each of its parts: "A", "B" ... "Z", "AA"
  // The sizes offered for it, as bought: each sheet of the plan is of size `SheetLayout::size`.
  // None: every sheet is of the stock's size.
  std::vector<SheetSize> sizes;
  LengthUnit unit = LengthUnit::Inches;  // of the parts' sizes and the layout
};

// Sheet `index` of the material as it is cut: its own size, with the kerf, trim and turning of
// `stock` (the stock's size when the material has no sizes of its own).
SheetStock sheetStockOf(const MaterialSheets& sheets, std::size_t index, const SheetStock& stock);

// A cut list with its name ("Side", "Divider" ...).
using NamedCutList = std::pair<std::string, CutList>;

// The lists' lines as parts, grouped by material (in the order the lists first name them) and
// laid out. Lists without a material ("N/A") or lines are left out, and so are lines whose
// quantity or sizes are not above 0, since there is nothing to cut. Sizes are rounded up to
// whole steps of `unit` (the lists' unit, which is also the stock's); each part keeps its grain
// or may turn as `grain` says for its kind (and turns only where the stock allows it). Throws
// ConversionError like the lists for a size that is not a number.
std::vector<MaterialSheets> planSheets(const std::vector<NamedCutList>& lists,
                                       const SheetStock& stock,
                                       const GrainRules& grain = GrainRules{},
                                       LengthUnit unit = LengthUnit::Inches);
// The same parts without laying them out.
std::vector<MaterialSheets> groupSheetParts(const std::vector<NamedCutList>& lists,
                                            const GrainRules& grain = GrainRules{},
                                            LengthUnit unit = LengthUnit::Inches);

// The identifier of each part placed on sheet `index`, in the order of its placed parts: the
// material's letter and a number that goes on from sheet to sheet ("A1" ... "A12", then "B1" for
// the next material). On a sheet the parts are numbered kind by kind and size by size in the order
// of the lists, so that the parts of one line of a list have numbers that follow each other.
std::vector<std::string> sheetLabels(const MaterialSheets& sheets, std::size_t index);

// One line of a sheet's parts list: a part kind and size, and the identifiers of its parts there.
struct SheetListEntry {
  std::size_t part = 0;  // index into the parts laid out
  std::vector<std::string> labels;
};
std::vector<SheetListEntry> sheetPartList(const MaterialSheets& sheets, std::size_t index);

// The identifiers of a list entry as one text: "A1, A2, A3".
std::string labelsText(const std::vector<std::string>& labels);

// What sheet `index` holds, one line per part kind and size in the order of the lists, with the
// identifiers of its parts: "Side: 10 @ 4 x 5 1/2 - A1, A2, ...".
std::vector<std::string> sheetPartLines(const MaterialSheets& sheets, std::size_t index);

// The identifier letters of the material at `index`: "A" ... "Z", "AA" ...
std::string materialLetter(std::size_t index);

// The parts too large for the sheet: "Side: 10 @ 4 x 29 1/2".
std::vector<std::string> tooLargeLines(const MaterialSheets& sheets);

// "1/2 Pine: 2 sheets of 96 x 48", and when that is more than the plan's lower bound, the
// bound: "1/2 Pine: 7 sheets of 96 x 48 (at least 6)". Sheets of several sizes are counted size
// by size: "1/2 Birch ply: 3 sheets: 2 of 96 x 48, 1 of 60 x 60" (no bound: where sizes mix,
// more sheets may cost less).
std::string sheetHeading(const MaterialSheets& sheets, const SheetStock& stock);

// The size of sheet `index` for its own heading ("60 x 60") where the material's sheets are of
// more than one size; "" where they are all of one, which the material's heading names.
std::string sheetSizeText(const MaterialSheets& sheets, std::size_t index);

// What the layouts assumed: "Sheet 96 x 48, kerf 1/8, trim 0; parts may turn across the grain".
// Parts that keep their grain while others turn are named ("... except Side, Back"). Where the
// materials have sizes of their own, the sizes laid out are named ("Sheets 96 x 48 and 60 x 60,
// ..."); none laid out: the stock's.
std::string sheetSettingsLine(const SheetStock& stock, const std::vector<MaterialSheets>& sheets,
                              LengthUnit unit = LengthUnit::Inches);

// The share of sheet `index` that its parts take, as a whole percentage ("71%"), rounded down so
// that a sheet not quite full never says 100%. These and the cuts and offcuts below take each
// sheet at its own size (sheetStockOf).
std::string sheetUseText(const MaterialSheets& sheets, std::size_t index, const SheetStock& stock);
// The same over all sheets of the material.
std::string materialUseText(const MaterialSheets& sheets, const SheetStock& stock);

// The cuts of sheet `index` in the order they are made, or none when its layout cannot be cut
// from edge to edge (never for a layout the packer made).
std::vector<SheetCut> sheetCuts(const MaterialSheets& sheets, std::size_t index,
                                const SheetStock& stock);

// One line of a sheet's cut sequence: cuts one after the other of one kind at one fence setting
// (for crosscuts and the last cuts, in one strip).
struct CutStep {
  std::size_t first = 0;  // the number of its first cut, from 1
  std::size_t last = 0;   // the number of its last cut
  std::string text;       // "Rip 3 strips at 5 1/2"

  // "Cuts 1-3: Rip 3 strips at 5 1/2", "Cut 4: Crosscut 1 piece off strip 1 at 12".
  std::string line() const;
  std::string numbers() const;  // "1-3", "4"
};
std::vector<CutStep> cutSteps(const std::vector<SheetCut>& cuts,
                              LengthUnit unit = LengthUnit::Inches);

// The pieces of waste worth keeping: at least 6 x 6 (150 x 150 mm).
inline constexpr std::int64_t kLeastOffcut = 6 * 64;
inline constexpr std::int64_t kLeastOffcutMillimetres = 150 * 10;
std::int64_t leastOffcut(LengthUnit unit);
std::vector<Offcut> sheetOffcuts(const MaterialSheets& sheets, std::size_t index,
                                 const SheetStock& stock);
// "Offcuts: 48 x 30 1/2, 12 x 6", or "Offcuts: none of 6 x 6 or more".
std::string offcutsLine(const std::vector<Offcut>& offcuts, LengthUnit unit = LengthUnit::Inches);

// A length in 64ths as a tape text ("12 1/2").
std::string tapeText(std::int64_t sixtyFourths);
// A length in whole steps of `unit` as its text: tapeText for inches, "226.5" for millimetres.
std::string stockText(std::int64_t steps, LengthUnit unit);
// The same as a plain decimal number of the unit ("12.5", "0.015625", "226.5").
std::string stockDecimal(std::int64_t steps, LengthUnit unit);

}  // namespace hm
