#include "shop_report.h"

#include "parts/battens.h"
#include "parts/cut_lists.h"

#include <cmath>

namespace hm {

std::string printableText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = ' ';
  }
  return out;
}

namespace {

// The rows as the layout window draws them: every cell adds to the total, in column order, and a
// row counts when its total is above zero (as for the wall battens).
// A width of the record as the report shows it in `shown`: an inch project's as the layout window
// writes it; otherwise to the nearest step of `shown`.
std::string widthText(float width, LengthUnit unit, LengthUnit shown) {
  if (unit == LengthUnit::Inches && shown == LengthUnit::Inches) {
    return sizeText(static_cast<double>(width));
  }
  const std::optional<Steps> steps = widthSteps(width, unit);
  return steps ? stepsText(convertSteps(*steps, unit, shown), shown) : std::string();
}

std::vector<WallRow> wallRows(const COM_BINREC& record, LengthUnit shown) {
  std::vector<WallRow> rows;
  for (const auto& cells : record.COM_BINVALS) {
    float total = 0.0f;
    for (const float w : cells) total += w;
    if (!(total > 0.0f)) continue;
    WallRow row;
    Steps steps = 0;  // the exact total of every cell, for a total in the other unit
    for (const float w : cells) {
      if (const std::optional<Steps> s = widthSteps(w, record.unit)) steps += *s;
      if (!(w > 0.0f) || !std::isfinite(w)) continue;
      row.widths.push_back(w);
      row.texts.push_back(widthText(w, record.unit, shown));
    }
    row.total = static_cast<double>(total);
    row.totalText = record.unit == LengthUnit::Inches && shown == LengthUnit::Inches
                        ? sizeText(row.total)
                        : stepsText(convertSteps(steps, record.unit, shown), shown);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string shoppingLine(const CutList& stock) {
  if (stock.lines.empty()) return {};
  const CutLine& line = stock.lines.front();
  if (line.quantity == "0") return {};  // no bins, nothing to buy
  return line.quantity + (line.quantity == "1" ? " board, " : " boards, ") + line.first +
         " wide x " + line.second;
}

}  // namespace

namespace {

ShopReport shopReportOf(CutListReport lists, const COM_BINREC& record, const BinSpecs& specs,
                        const std::string& projectName, const std::string& dateText,
                        const std::string& versionText, LengthUnit unit) {
  ShopReport report;
  report.projectName = printableText(projectName);
  report.dateText = printableText(dateText);
  report.versionText = printableText(versionText);
  report.specs = specs;
  report.lists = std::move(lists);
  report.rows = wallRows(record, unit);
  for (const ReportPart& part : report.lists.parts) {
    if (part.name == kBattenStockPart) report.battenStockLine = shoppingLine(part.list);
  }
  return report;
}

}  // namespace

ShopReport gatherShopReport(const COM_BINREC& record, const BinSpecs& specs,
                            const std::string& projectName, const std::string& dateText,
                            const std::string& versionText, const SheetStock& stock,
                            const GrainRules& grain, std::optional<LengthUnit> shown) {
  const LengthUnit unit = shown.value_or(specs.unit);
  // Shown in the other unit: computed in the project's own, then every size converted and laid
  // out on `stock` (in the unit shown).
  CutListReport lists =
      unit == specs.unit
          ? computeReport(record, specs, stock, grain)
          : reportIn(computeLists(record, specs, sheetStock(defaultSheetSettings(specs.unit))),
                     unit, stock, grain);
  return shopReportOf(std::move(lists), record, specs, projectName, dateText, versionText, unit);
}

ShopReport gatherShopReport(const COM_BINREC& record, const BinSpecs& specs,
                            const std::string& projectName, const std::string& dateText,
                            const std::string& versionText, const SheetStock& stock,
                            const PurchaseSettings& purchase, std::optional<LengthUnit> shown) {
  const LengthUnit unit = shown.value_or(specs.unit);
  CutListReport lists =
      unit == specs.unit
          ? computeReport(record, specs, stock, purchase)
          : withPurchase(
                listsIn(computeLists(record, specs, sheetStock(defaultSheetSettings(specs.unit))),
                        unit, stock),
                purchase);
  return shopReportOf(std::move(lists), record, specs, projectName, dateText, versionText, unit);
}

}  // namespace hm
