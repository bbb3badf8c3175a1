#pragma once

#include "report/cutlist_report.h"
#include "report/report_pages.h"
#include "stock/catalogue.h"
#include "stock/purchase.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

class QLocale;

// The shopping list: what to buy, what it costs and what is left over, as the window, the text
// report, CSV, JSON and the printed report show it.
namespace hm {

// Writes an amount in cents: "42.50", or as the locale writes money ("$42.50", "42,50 €").
using MoneyText = std::function<std::string(std::int64_t cents)>;
std::string plainMoney(std::int64_t cents);
MoneyText localeMoney(const QLocale& locale);

// The purchase for the lists of `report` (its sheets' kerf, trim and turning) with `settings`.
Purchase purchaseOf(const CutListReport& report, const PurchaseSettings& settings);

// The list as lines of text:
//   "1/2 Birch ply: 2 x 60 x 60 @ 42.50 = 85.00" (without a price: "1/2 Birch ply: 2 x 60 x 60")
//   "3/4 Oak, boards 4 1/8 wide: 3 x 96 @ 7.25 = 21.75"
//   "Total: 106.75"  (only when every line has a price; "Total: not known, ..." when some have)
//   "Wall battens of 240: 3 pieces joined end to end (80, 80, 80), joints over the studs at 80
//    and 160 from the wall's left end"
//   "Left over: 1/2 Birch ply 60 x 20; 3/4 Oak board ends 15 7/8, 15 7/8"
//   "Too large for every sheet offered: ...", and the grain of each kind of part.
std::vector<std::string> shoppingListLines(const Purchase& purchase, const MoneyText& money);

// "Shopping List" and its lines, then an empty line.
void writeShoppingListText(const Purchase& purchase, std::ostream& out);
// The CSV rows of the purchase (part "Purchase" and "Purchase total"), in the report's columns
// with price and amount.
void writeShoppingListCsv(const Purchase& purchase, std::ostream& out);
// `"purchase": {...}` for the JSON report.
void writeShoppingListJson(const Purchase& purchase, std::ostream& out);

// The printed report's "Shopping List" section, money as the system's locale writes it; none
// when the report has no purchase.
std::optional<ReportSection> shoppingListSection(const ShopReport& report, double width);

}  // namespace hm
