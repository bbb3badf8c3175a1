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
std::vector<WallRow> wallRows(const COM_BINREC& record) {
  std::vector<WallRow> rows;
  for (const auto& cells : record.COM_BINVALS) {
    float total = 0.0f;
    for (const float w : cells) total += w;
    if (!(total > 0.0f)) continue;
    WallRow row;
    for (const float w : cells) {
      if (!(w > 0.0f) || !std::isfinite(w)) continue;
      row.widths.push_back(w);
      row.texts.push_back(sizeText(w));
    }
    row.total = static_cast<double>(total);
    row.totalText = sizeText(row.total);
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
                        const std::string& versionText) {
  ShopReport report;
  report.projectName = printableText(projectName);
  report.dateText = printableText(dateText);
  report.versionText = printableText(versionText);
  report.specs = specs;
  report.lists = std::move(lists);
  report.rows = wallRows(record);
  for (const ReportPart& part : report.lists.parts) {
    if (part.name == kBattenStockPart) report.battenStockLine = shoppingLine(part.list);
  }
  return report;
}

}  // namespace

ShopReport gatherShopReport(const COM_BINREC& record, const BinSpecs& specs,
                            const std::string& projectName, const std::string& dateText,
                            const std::string& versionText, const SheetStock& stock,
                            const GrainRules& grain) {
  return shopReportOf(computeReport(record, specs, stock, grain), record, specs, projectName,
                      dateText, versionText);
}

ShopReport gatherShopReport(const COM_BINREC& record, const BinSpecs& specs,
                            const std::string& projectName, const std::string& dateText,
                            const std::string& versionText, const SheetStock& stock,
                            const PurchaseSettings& purchase) {
  return shopReportOf(computeReport(record, specs, stock, purchase), record, specs, projectName,
                      dateText, versionText);
}

}  // namespace hm
