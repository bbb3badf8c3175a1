#pragma once

#include "core/project_record.h"
#include "parts/entry_checks.h"
#include "report/cutlist_report.h"

#include <optional>
#include <string>
#include <vector>

// Everything the printed shop report shows, gathered from the record by the parts computations
// before anything is laid out. The page layout draws this and computes nothing of its own.
namespace hm {

// One row of the wall as the layout holds it, for the drawing.
struct WallRow {
  std::vector<float> widths;       // the bins of the row wider than zero, left to right
  std::vector<std::string> texts;  // their widths as tape texts
  std::string totalText;           // the row's total as the layout window shows it
  double total = 0;                // the same as a number, for the scale of the drawing
};

struct ShopReport {
  std::string projectName;
  std::string dateText;
  std::string versionText;
  BinSpecs specs;               // the texts the lists were computed from
  CutListReport lists;          // "Bins Required" and every list of the cut-list window
  std::vector<WallRow> rows;    // rows whose widths add up to more than zero, top to bottom
  std::string battenStockLine;  // "2 boards, 4 1/8 wide x 96"; empty without batten material
};

// All that the report shows for `record` with the bin specification texts `specs` (those of the
// window's edits, or the record's own), the bin parts laid out on sheets of `stock`. Throws as
// computeReport does on a text that is not a number; the caller runs EditsPass first. With `shown`
// set to the other unit, every size is shown in that one (as reportIn) and `stock` is in it.
ShopReport gatherShopReport(const COM_BINREC& record, const BinSpecs& specs,
                            const std::string& projectName, const std::string& dateText,
                            const std::string& versionText,
                            const SheetStock& stock = sheetStock(SheetSettings{}),
                            const GrainRules& grain = GrainRules{},
                            std::optional<LengthUnit> shown = std::nullopt);
// The same with the purchase of `purchase`, whose sheets the report lays out and draws.
ShopReport gatherShopReport(const COM_BINREC& record, const BinSpecs& specs,
                            const std::string& projectName, const std::string& dateText,
                            const std::string& versionText, const SheetStock& stock,
                            const PurchaseSettings& purchase,
                            std::optional<LengthUnit> shown = std::nullopt);

// The text without control characters, which a damaged file may hold: they must not reach a
// terminal, the clipboard or a page.
std::string printableText(std::string_view text);

}  // namespace hm
