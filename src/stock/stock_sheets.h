#pragma once

#include "parts/cut_lists.h"
#include "stock/grain.h"
#include "stock/sheet_layout.h"

#include <string>
#include <utility>
#include <vector>

// The sheet goods to buy for the bins: the parts of the cut lists grouped by material and
// thickness, laid out on sheets of the size the user keeps in the settings (section "Stock").
namespace hm {

// The "Stock" settings as the user types them: tape texts, and whether parts may turn.
struct SheetSettings {
  std::string length = "96";
  std::string width = "48";
  std::string kerf = "1/8";
  std::string trim = "0";
  bool rotate = true;

  bool operator==(const SheetSettings&) const = default;
};

// The settings' field names, as errors and the window name them.
inline constexpr const char* kSheetLengthLabel = "Sheet length";
inline constexpr const char* kSheetWidthLabel = "Sheet width";
inline constexpr const char* kKerfLabel = "Kerf";
inline constexpr const char* kTrimLabel = "Trim";

// What is wrong with one setting's text ("" when nothing): it must be a tape measurement (a
// whole number of 64ths), above 0 for the sheet's sizes, not below 0 for kerf and trim, and
// leave room on the sheet once trimmed.
std::string sheetSettingFault(const char* label, const std::string& text);
std::string sheetSettingsFault(const SheetSettings& settings);

// The settings in 64ths. Throws std::invalid_argument with the fault's text when there is one.
SheetStock sheetStock(const SheetSettings& settings);

// Reads the settings store without writing to it; a value missing or of the wrong type is the
// default. Saving writes each value (IoError when the store cannot be written).
SheetSettings loadSheetSettings();
void saveSheetSettings(const SheetSettings& settings);

// The sheets of the saved settings, or the usual sheets when those are not usable.
SheetStock savedSheetStock();

// The parts of one material and thickness and their layout.
struct MaterialSheets {
  std::string material;  // the lists' caption detail: thickness and material, "1/2 Pine"
  std::vector<SheetPart> parts;
  SheetPlan plan;
};

// A cut list with its name ("Side", "Divider" ...).
using NamedCutList = std::pair<std::string, CutList>;

// The lists' lines as parts, grouped by material (in the order the lists first name them) and
// laid out. Lists without a material ("N/A") or lines are left out, and so are lines whose
// quantity or sizes are not above 0, since there is nothing to cut. Sizes are rounded up to
// whole 64ths; each part keeps its grain or may turn as `grain` says for its kind (and turns
// only where the stock allows it). Throws ConversionError like the lists for a size that is not
// a number.
std::vector<MaterialSheets> planSheets(const std::vector<NamedCutList>& lists,
                                       const SheetStock& stock,
                                       const GrainRules& grain = GrainRules{});
// The same parts without laying them out.
std::vector<MaterialSheets> groupSheetParts(const std::vector<NamedCutList>& lists,
                                            const GrainRules& grain = GrainRules{});

// What sheet `index` holds, one line per part kind and size in the order of the lists:
// "Side: 10 @ 4 x 5 1/2".
std::vector<std::string> sheetPartLines(const MaterialSheets& sheets, std::size_t index);

// The parts too large for the sheet: "Side: 10 @ 4 x 29 1/2".
std::vector<std::string> tooLargeLines(const MaterialSheets& sheets);

// "1/2 Pine: 2 sheets of 96 x 48".
std::string sheetHeading(const MaterialSheets& sheets, const SheetStock& stock);

// A length in 64ths as a tape text ("12 1/2").
std::string tapeText(std::int64_t sixtyFourths);

}  // namespace hm
