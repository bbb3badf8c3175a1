/*
 * Turns a purchase planned from a cut-list report into a shopping list in four forms: readable
 * lines, CSV rows, a JSON member and blocks for the printed report. purchaseOf plans the Purchase
 * from the report's named part lists. shoppingListLines builds the readable lines, which both the
 * plain text writer and shoppingListSection use. The CSV and JSON writers read purchaseLines
 * directly. Money is formatted by a MoneyText callable passed in: plainMoney for files,
 * localeMoney for the page.
 */
#include "shopping_list.h"

#include "stock/pack_command.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <ostream>

namespace hm {
namespace {

// A board shows only its length, because materialOf already names the board width; a sheet shows
// length x width.
std::string sizeOf(const PurchaseLine& line, LengthUnit unit) {
  return line.board ? stockText(line.length, unit)
                    : stockText(line.length, unit) + " x " + stockText(line.width, unit);
}

std::string materialOf(const PurchaseLine& line) {
  return line.board ? line.material + ", boards " + line.boardWidth + " wide" : line.material;
}

// Lengths joined with ", "; an empty vector gives an empty string.
std::string joined(const std::vector<std::int64_t>& lengths, LengthUnit unit) {
  std::string text;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    text += (i ? ", " : "") + stockText(lengths[i], unit);
  }
  return text;
}

// Indexes past the end of `parts` are skipped rather than read. Entries are joined with "; ", each
// written as "name quantity @ length x width".
std::string partsText(const std::vector<SheetPart>& parts, const std::vector<std::size_t>& which,
                      LengthUnit unit) {
  std::string text;
  for (const std::size_t i : which) {
    if (i >= parts.size()) continue;
    const SheetPart& p = parts[i];
    text += (text.empty() ? "" : "; ") + p.name + " " + std::to_string(p.quantity) + " @ " +
            stockText(p.length, unit) + " x " + stockText(p.width, unit);
  }
  return text;
}

// Control characters become spaces first, so a field can never split a CSV row. A field holding a
// comma or a quote is wrapped in quotes with every inner quote doubled, e.g. 2" ply becomes "2""
// ply".
std::string csvField(const std::string& text) {
  std::string clean = text;
  for (char& c : clean) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  if (clean.find_first_of(",\"") == std::string::npos) return clean;
  std::string quoted = "\"";
  for (const char c : clean) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// An absent sum is written as the JSON literal null; a present one is written unquoted, as
// priceText gives it.
std::string jsonMoney(std::optional<std::int64_t> cents) {
  return cents ? priceText(*cents) : "null";
}

}  // namespace

std::string plainMoney(std::int64_t cents) { return priceText(cents); }

// The locale is captured by value, so the returned function stays usable after the caller's
// QLocale is gone.
MoneyText localeMoney(const QLocale& locale) {
  return [locale](std::int64_t cents) {
    // Only the text is decimal; every sum was made in whole cents.
    return locale.toCurrencyString(static_cast<double>(cents) / 100.0).toStdString();
  };
}

// Each report part's list goes in under its part name, and the report's kerf, trim and rotate
// setting become the saw settings. Planning therefore happens in the report's unit.
Purchase purchaseOf(const CutListReport& report, const PurchaseSettings& settings) {
  std::vector<NamedCutList> lists;
  for (const ReportPart& part : report.parts) lists.emplace_back(part.name, part.list);
  const SawSettings saw{report.stock.kerf, report.stock.trim, report.stock.rotate};
  // Settings of the other unit (a project shown converted) are taken to the nearest step.
  const std::int64_t studs = convertSteps(settings.studSpacing, settings.unit, report.unit);
  return planPurchase(lists, settings.catalogue, saw, settings.grain, studs, report.unit);
}

// Lines come in a fixed order: one per purchase line, then the total, the unproven board count,
// the wall battens, the leftovers, the parts too large or too long, and the grain.
std::vector<std::string> shoppingListLines(const Purchase& purchase, const MoneyText& money) {
  const LengthUnit unit = purchase.unit;
  const auto joined = [unit](const std::vector<std::int64_t>& lengths) {
    return ::hm::joined(lengths, unit);
  };
  std::vector<std::string> out;
  const std::vector<PurchaseLine> lines = purchaseLines(purchase);
  std::size_t unpriced = 0;
  for (const PurchaseLine& line : lines) {
    std::string text =
        materialOf(line) + ": " + std::to_string(line.quantity) + " x " + sizeOf(line, unit);
    // Only priced lines have an amount; the rest are counted so the total line can say how many
    // lack a price.
    if (const auto amount = line.amount()) {
      text += " @ " + money(line.price) + " = " + money(*amount);
    } else {
      ++unpriced;
    }
    out.push_back(std::move(text));
  }
  if (lines.empty()) out.push_back("Nothing to buy");
  // When no total is given and every line lacks a price, no total line appears at all.
  if (const auto total = purchaseTotal(lines)) {
    out.push_back("Total: " + money(*total));
  } else if (unpriced > 0 && unpriced < lines.size()) {
    out.push_back("Total: not known, " + std::to_string(unpriced) +
                  (unpriced == 1 ? " line has no price" : " lines have no price"));
  }
  if (purchase.boards && !purchase.boards->proven) {
    // Never silently: the search ran out of time before it could show that fewer boards fail.
    const BoardBuy& b = *purchase.boards;
    // The count of boards above the proven lower bound, clamped at zero. For example, 7 boards
    // with a bound of 5 gives 2, which reads "at most 2 more than needed (at least 5)".
    const std::size_t above = b.boards.size() - std::min(b.boards.size(), b.lowerBound);
    out.push_back(b.material + " boards: " +
                  (above <= 1 ? std::string("optimal or one more")
                              : "at most " + std::to_string(above) + " more than needed") +
                  " (at least " + std::to_string(b.lowerBound) + ")");
  }
  if (purchase.boards && purchase.boards->wall) {
    const WallSplit& w = *purchase.boards->wall;
    std::vector<std::int64_t> joints;
    std::int64_t at = 0;
    // Joints are running sums of every piece but the last. For example, pieces of 2400, 2400 and
    // 1200 give joints at 2400 and 4800.
    for (std::size_t i = 0; i + 1 < w.pieces.size(); ++i) joints.push_back(at += w.pieces[i]);
    out.push_back("Wall battens of " + stockText(w.length, unit) + ": " +
                  std::to_string(w.pieces.size()) + " pieces joined end to end (" +
                  joined(w.pieces) + "), joints " +
                  (w.onStuds ? "over the studs " : "(not over studs: the boards are too short) ") +
                  "at " + joined(joints) + " from the wall's left end");
  }
  // Sheet offcuts, grouped by material, and then board ends all go into a single "Left over:"
  // line.
  std::string leftover;
  for (const SheetBuy& s : purchase.sheets) {
    if (s.offcuts.empty()) continue;
    std::string pieces;
    for (const SheetLeftover& o : s.offcuts) {
      pieces += (pieces.empty() ? "" : ", ") + stockText(o.length, unit) + " x " +
                stockText(o.width, unit);
    }
    leftover += (leftover.empty() ? "" : "; ") + s.material + " " + pieces;
  }
  if (purchase.boards && !purchase.boards->ends.empty()) {
    leftover += (leftover.empty() ? "" : "; ") + purchase.boards->material + " board ends " +
                joined(purchase.boards->ends);
  }
  if (!leftover.empty()) out.push_back("Left over: " + leftover);
  for (const SheetBuy& s : purchase.sheets) {
    if (!s.plan.tooLarge.empty()) {
      out.push_back("Too large for every sheet of " + s.material +
                    " offered: " + partsText(s.parts, s.plan.tooLarge, unit));
    }
  }
  if (purchase.boards && !purchase.boards->tooLong.empty()) {
    out.push_back("Too long for every board offered: " + purchase.boards->material + " " +
                  joined(purchase.boards->tooLong));
  }
  if (!purchase.sheets.empty()) out.push_back("Grain: " + grainText(purchase.grain));
  return out;
}

// Each line has its control characters replaced before it is written, so no text can break the
// list's layout. A blank line ends the list.
void writeShoppingListText(const Purchase& purchase, std::ostream& out) {
  out << "Shopping List\n";
  for (const std::string& line : shoppingListLines(purchase, plainMoney)) {
    std::string clean = line;
    for (char& c : clean) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    out << clean << '\n';
  }
  out << '\n';
}

// Writes one "Purchase" row per line with CRLF endings and no header. A board gives its width text
// and then its length; a sheet gives length and then width; each size is followed by a decimal
// column. The amount column stays empty for an unpriced line. The total row places the sum in the
// ninth column, under the amounts.
void writeShoppingListCsv(const Purchase& purchase, std::ostream& out) {
  const LengthUnit unit = purchase.unit;
  const auto lengthOf = [unit](std::int64_t steps) { return stockText(steps, unit); };
  const auto decimal = [unit](std::int64_t steps) { return stockDecimal(steps, unit); };
  const std::vector<PurchaseLine> lines = purchaseLines(purchase);
  for (const PurchaseLine& line : lines) {
    // Boards as the batten stock line gives them (width, then length); sheets length by width.
    const std::string first = line.board ? csvSize(line.boardWidth) : lengthOf(line.length);
    const std::string firstDecimal =
        line.board ? decimalOf(line.boardWidth, unit) : decimal(line.length);
    const std::string second = line.board ? lengthOf(line.length) : lengthOf(line.width);
    const std::string secondDecimal = decimal(line.board ? line.length : line.width);
    out << "Purchase," << line.quantity << ',' << (line.board ? first : csvField(first)) << ','
        << firstDecimal << ',' << csvField(second) << ',' << secondDecimal << ','
        << csvField(line.material) << ',' << priceText(line.price) << ','
        << (line.amount() ? priceText(*line.amount()) : "") << "\r\n";
  }
  if (const auto total = purchaseTotal(lines)) {
    out << "Purchase total,,,,,,,," << priceText(*total) << "\r\n";
  }
}

// Writes only the "purchase" key and its object, with no enclosing braces, so the caller can place
// it inside a larger JSON object.
void writeShoppingListJson(const Purchase& purchase, std::ostream& out) {
  const auto decimal = [&](std::int64_t steps) { return stockDecimal(steps, purchase.unit); };
  const std::vector<PurchaseLine> lines = purchaseLines(purchase);
  out << "\"purchase\": {\"lines\": [";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const PurchaseLine& l = lines[i];
    out << (i ? ",\n    " : "\n    ") << "{\"material\": " << jsonString(l.material)
        << ", \"kind\": " << (l.board ? "\"board\"" : "\"sheet\"")
        << ", \"quantity\": " << l.quantity << ", \"length\": " << decimal(l.length);
    if (l.board) {
      out << ", \"width\": " << jsonString(l.boardWidth);
    } else {
      out << ", \"width\": " << decimal(l.width);
    }
    // A negative price marks an unpriced line and is written as null.
    out << ", \"price\": " << jsonMoney(l.price >= 0 ? std::optional(l.price) : std::nullopt)
        << ", \"amount\": " << jsonMoney(l.amount()) << "}";
  }
  out << "],\n    \"total\": " << jsonMoney(purchaseTotal(lines));
  out << ",\n    \"grain\": {";
  // One key per grain kind, each valued "keep" or "turn" from purchase.grain.keep.
  for (std::size_t k = 0; k < kGrainKinds.size(); ++k) {
    out << (k ? ", " : "") << jsonString(kGrainKinds[k]) << ": "
        << (purchase.grain.keep[k] ? "\"keep\"" : "\"turn\"");
  }
  out << "},\n    \"wallBattens\": ";
  if (purchase.boards && purchase.boards->wall) {
    const WallSplit& w = *purchase.boards->wall;
    out << "{\"length\": " << decimal(w.length) << ", \"count\": " << w.count
        << ", \"onStuds\": " << (w.onStuds ? "true" : "false") << ", \"pieces\": [";
    for (std::size_t i = 0; i < w.pieces.size(); ++i)
      out << (i ? ", " : "") << decimal(w.pieces[i]);
    out << "]}";
  } else {
    out << "null";
  }
  out << ",\n    \"offcuts\": [";
  bool first = true;
  for (const SheetBuy& s : purchase.sheets) {
    for (const SheetLeftover& o : s.offcuts) {
      out << (first ? "" : ", ") << "{\"material\": " << jsonString(s.material)
          << ", \"length\": " << decimal(o.length) << ", \"width\": " << decimal(o.width) << "}";
      first = false;
    }
  }
  out << "],\n    \"boardEnds\": [";
  if (purchase.boards) {
    for (std::size_t i = 0; i < purchase.boards->ends.size(); ++i) {
      out << (i ? ", " : "") << decimal(purchase.boards->ends[i]);
    }
  }
  out << "]}";
}

// With no purchase in the report there is no section. Otherwise every text becomes one block,
// whose height is measured word-wrapped to `width`.
std::optional<ReportSection> shoppingListSection(const ShopReport& report, double width) {
  if (!report.lists.purchase) return std::nullopt;
  ReportSection section{"shopping", {}};
  auto block = [&](const QString& text, int points, bool bold) {
    QFont font = QGuiApplication::font();
    // A pixel size is used because the painter is scaled so that one unit is a point.
    font.setPixelSize(points);  // the painter is scaled to points
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QRectF r = QFontMetricsF(font).boundingRect(
        QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
    ReportBlock b;
    // Each block is at least one line spacing high even if the text is empty. Padding of 4 follows
    // a bold block and 2 follows any other.
    b.height = std::max(r.height(), QFontMetricsF(font).lineSpacing()) + (bold ? 4 : 2);
    // Bold blocks (the heading and the total) keep with the next block, so they do not end a page
    // alone.
    b.keepWithNext = bold;
    b.paint = [font, text](QPainter& p, const QRectF& area) {
      p.setFont(font);
      p.setPen(Qt::black);
      p.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere,
                 text);
    };
    section.blocks.push_back(std::move(b));
  };
  block(QStringLiteral("Shopping List"), 13, true);
  for (const std::string& line :
       shoppingListLines(*report.lists.purchase, localeMoney(QLocale()))) {
    // A line that starts with "Total:" is drawn bold.
    block(QString::fromStdString(printableText(line)), 10, line.rfind("Total:", 0) == 0);
  }
  // The heading is always added, so blocks is never empty here. The last block must not keep with
  // the next, because nothing follows it in this section.
  section.blocks.back().keepWithNext = false;
  return section;
}

}  // namespace hm
