/*
 * Implements the hollowmere-cutlist command. runCutListCommand parses the arguments, reads one
 * fixed-size project record and checks its specs. It then builds a CutListReport, or a ShopReport
 * for PDFs, and writes it as text, CSV, JSON or PDF. computeLists builds the eight part lists. The
 * computeReport overloads add sheet layouts, either planned directly with planSheets or through
 * withPurchase, which replaces them with the sheets bought. listsIn and reportIn show an existing
 * report in another unit. Record texts pass through printable before they reach any stream.
 */
#include "cutlist_report.h"

#include "core/app_version.h"
#include "measure/tape.h"
#include "parts/battens.h"
#include "parts/convert_project.h"
#include "parts/entry_checks.h"
#include "platform/errors.h"
#include "platform/private_files.h"
#include "report/part_labels.h"
#include "report/report_pages.h"
#include "report/shop_report.h"
#include "report/shopping_list.h"
#include "stock/batten_stock.h"
#include "stock/pack_command.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>
#include <string_view>

namespace hm {
namespace {

// Prefix of every message written to standard error.
constexpr std::string_view kProgram = "hollowmere-cutlist";

// Nine columns: csvRow fills the first seven and leaves price and amount empty.
constexpr std::string_view kCsvHeader =
    "part,quantity,first size,first size (decimal),second size,second size (decimal),material,"
    "price,amount";

constexpr std::string_view kUsage =
    "Usage: hollowmere-cutlist [--csv|--json] [--sheet LxW[@PRICE]]... [--board L[@PRICE]]...\n"
    "                          [--kerf K] [--trim T] [--no-rotate] [--grain KIND=keep|turn]...\n"
    "                          [--units in|mm] PROJECT.dat\n"
    "       hollowmere-cutlist [--pdf OUT.pdf] [--labels LABELS.pdf] [--paper letter|a4]\n"
    "                          [--sheet LxW] [--kerf K] [--trim T] [--no-rotate]\n"
    "                          [--units in|mm] PROJECT.dat\n"
    "       hollowmere-cutlist --help\n";

constexpr std::string_view kHelp =
    "\n"
    "Prints the cutting lists of a Hollowmere project file, as the cut-list window shows them\n"
    "after a calculation: the bins required, the sides, fronts, backs, bases and dividers of the\n"
    "bins, the batten stock (boards 96 long, or 2400 mm), the wall battens and the bin\n"
    "battens, the sheet layouts, and the shopping list: what to buy at the prices of the stock\n"
    "catalogue, the total and what is left over. Sizes are in the project's unit.\n"
    "The file is only read, never written.\n"
    "\n"
    "Options:\n"
    "  --csv     print the lists as CSV with the header\n"
    "            part,quantity,first size,first size (decimal),second size,\n"
    "            second size (decimal),material\n"
    "  --pdf OUT.pdf\n"
    "            write the printed shop report (specification, a drawing of the wall and every\n"
    "            list) to OUT.pdf instead; the file is replaced whole or not at all\n"
    "  --labels LABELS.pdf\n"
    "            write one label per part laid out on a sheet (identifier, part, size, material,\n"
    "            project) to LABELS.pdf, on label sheets of 3 x 10 labels of 2 5/8 x 1 (Letter)\n"
    "            or 3 x 8 labels of 70 x 37 mm (A4); replaced whole or not at all\n"
    "  --paper letter|a4\n"
    "            the paper of the PDF and the labels; by default the program's paper setting,\n"
    "            else Letter in the United States and Canada and A4 elsewhere\n"
    "  --json    print everything as JSON: the lists, the batten stock and the sheet layouts\n"
    "            with the position and size of every part\n"
    "  --units in|mm\n"
    "            show every size in inches (to 1/64) or millimetres (to 0.1 mm), whatever\n"
    "            the project's own unit; the stock settings and the options below are then\n"
    "            in that unit too. By default the project's unit.\n"
    "  --sheet LxW[@PRICE], --kerf K, --trim T, --no-rotate\n"
    "            the sheets the bin parts are laid out on, in the unit shown (tape\n"
    "            measurements for inches, e.g. --sheet \"96x48\" --kerf 1/8; millimetres,\n"
    "            e.g. --sheet 2440x1220 --kerf 3); they override the settings of the program.\n"
    "            --sheet may be repeated: the shopping list then buys every material from\n"
    "            these sizes at these prices (--sheet \"60x60@42.50\") instead of the\n"
    "            program's stock catalogue, and the layouts show the sheets it buys\n"
    "  --board L[@PRICE]\n"
    "            a board length of the batten material and its price (--board 96@7.25,\n"
    "            --board 2400@7.25 in millimetres);\n"
    "            may be repeated, and replaces the catalogue's boards\n"
    "  --grain KIND=keep|turn\n"
    "            whether sides, fronts, backs, bases or dividers keep their grain along the\n"
    "            sheet's length or may turn (--grain fronts=keep); may be repeated\n"
    "  --help    show this help and exit\n"
    "\n"
    "Exit status: 0 when the lists were printed; 2 when the command line is wrong, the project\n"
    "file cannot be read, the project has a required field at 0 or empty, a measurement that is\n"
    "not a number or a part that would have no size, or a PDF cannot be written. The message on "
    "standard error then names the\n"
    "file or the field, and no list is printed and no PDF left behind.\n";

// Record texts are not checked when they are read, so a damaged file could hold control
// characters; they must not reach a terminal or break the lines of the report.
std::string printable(std::string_view text) { return printableText(text); }

// Trims the text and makes it printable. Only a field holding a comma, a quote, CR or LF is
// quoted, with inner quotes doubled. Example: a"b,c becomes "a""b,c".
std::string csvField(std::string_view text) {
  const std::string field = printable(trimBlanks(text));
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

// The value of a size text as a plain decimal ("5 1/2" -> 5.5), so that spreadsheets never take
// "3/4" for a date; empty when the text is not a length.
std::string decimalOf(std::string_view size, LengthUnit unit) {
  // Millimetres are first read as tenth steps. Text that fails that falls through to the fraction
  // reader below.
  if (unit == LengthUnit::Millimetres) {
    if (const std::optional<Steps> tenths = readSteps(trimBlanks(size), unit)) {
      return stockDecimal(*tenths, unit);
    }
  }
  float value = 0;
  try {
    // A text that is not a length throws HandlerError here, which yields an empty column rather
    // than an error.
    value = FullFractionToFloat(trimBlanks(size));
  } catch (const HandlerError&) {
    return {};
  }
  if (!std::isfinite(value)) return {};
  std::array<char, 128> buffer{};
  // Fixed notation without a precision gives the shortest digits that round-trip the double.
  // Example: 5.5 gives "5.5". A conversion error yields an empty column.
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                       static_cast<double>(value), std::chars_format::fixed);
  if (ec != std::errc()) return {};
  return std::string(buffer.data(), end);
}

// A size as a spreadsheet takes it for a number: a fraction below one unit gets its "0 " ("0 3/4"),
// since "3/4" alone is read as the 3rd of April. "12 1/2" is read as 12.5 already.
std::string csvSize(std::string_view size) {
  const std::string_view t = trimBlanks(size);
  // Only a text that starts with a digit, holds a slash and has no space is prefixed. "3/4"
  // becomes "0 3/4"; "12 1/2" stays as it is.
  const bool bareFraction = !t.empty() && t.front() >= '0' && t.front() <= '9' &&
                            t.find('/') != std::string_view::npos &&
                            t.find(' ') == std::string_view::npos;
  return csvField(bareFraction ? "0 " + std::string(t) : std::string(t));
}

namespace {

// Each size column is followed by its decimal form. When secondIsSize is false, the second column
// is written as plain text and its decimal column stays empty. Rows end with two empty columns and
// CRLF.
void csvRow(std::ostream& out, LengthUnit unit, std::string_view part, std::string_view quantity,
            std::string_view first, std::string_view second, std::string_view material,
            bool secondIsSize = true) {
  out << csvField(part) << ',' << csvField(quantity) << ',' << csvSize(first) << ','
      << decimalOf(first, unit) << ',' << (secondIsSize ? csvSize(second) : csvField(second)) << ','
      << (secondIsSize ? decimalOf(second, unit) : std::string()) << ',' << csvField(material)
      << ",,\r\n";
}

// Per material its heading, then each sheet with its parts, then the parts too large.
void writeSheetsText(const CutListReport& report, std::ostream& out) {
  // The settings line is printed only when at least one material has sheets.
  out << "Sheets\n";
  if (report.sheets.empty())
    out << "No parts to cut from sheets\n";
  else
    out << printable(sheetSettingsLine(report.stock, report.sheets, report.unit)) << '\n';
  for (const MaterialSheets& m : report.sheets) {
    out << printable(sheetHeading(m, report.stock)) << ", " << materialUseText(m, report.stock)
        << " used\n";
    for (std::size_t s = 0; s < m.plan.sheets.size(); ++s) {
      const std::string size = sheetSizeText(m, s);
      // Sheets are numbered from 1; the size text and its comma are omitted when sheetSizeText is
      // empty.
      out << "Sheet " << s + 1 << ", " << (size.empty() ? "" : size + ", ")
          << sheetUseText(m, s, report.stock) << " used\n";
      for (const std::string& line : sheetPartLines(m, s)) out << printable(line) << '\n';
      // For each sheet: its parts, then the cut steps in order, then one line of offcuts.
      for (const CutStep& step : cutSteps(sheetCuts(m, s, report.stock), report.unit)) {
        out << step.line() << '\n';
      }
      out << offcutsLine(sheetOffcuts(m, s, report.stock), report.unit) << '\n';
    }
    for (const std::string& line : tooLargeLines(m)) {
      out << "Too large for the sheet: " << printable(line) << '\n';
    }
  }
  out << '\n';
}

// Every enumerator is listed; the fallback after the switch covers values outside them.
const char* cutKindName(CutKind kind) {
  switch (kind) {
    case CutKind::Trim:
      return "trim";
    case CutKind::Rip:
      return "rip";
    case CutKind::Crosscut:
      return "crosscut";
    case CutKind::Cut:
      return "cut";
  }
  return "cut";
}

// A count as a JSON number; a quantity text that is not one (never written by the lists) as null.
std::string jsonCount(const std::string& text) {
  // Only a non-empty run of ASCII digits passes. "12" stays 12, while "", "-1" or "1 2" become
  // null.
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                   [](char c) { return c >= '0' && c <= '9'; });
  return digits ? text : "null";
}

void writeCutLinesJson(const CutList& list, std::ostream& out) {
  out << "\"title\": " << jsonString(list.title) << ", \"detail\": " << jsonString(list.detail)
      << ", \"lines\": [";
  for (std::size_t i = 0; i < list.lines.size(); ++i) {
    const CutLine& line = list.lines[i];
    out << (i ? ", " : "") << "{\"quantity\": " << jsonCount(line.quantity)
        << ", \"first\": " << jsonString(line.first) << ", \"second\": " << jsonString(line.second)
        << "}";
  }
  out << "]";
}

}  // namespace

void writeJsonReport(const CutListReport& report, std::ostream& out) {
  // Lengths as JSON numbers of the report's unit: inches to six decimals, which hold 1/64
  // exactly, millimetres to one.
  const auto unitsJson = [&](std::int64_t steps) { return stockDecimal(steps, report.unit); };
  out << "{\n  ";
  // An inch report is what it has always been; a millimetre one says so first.
  if (report.unit != LengthUnit::Inches) {
    out << "\"unit\": " << jsonString(std::string(unitSymbol(report.unit))) << ",\n  ";
  }
  out << "\"bins\": [";
  for (std::size_t i = 0; i < report.bins.size(); ++i) {
    // The bin quantity is written as a bare number, without the jsonCount check.
    out << (i ? ", " : "") << "{\"quantity\": " << report.bins[i].quantity
        << ", \"width\": " << jsonString(report.bins[i].width) << "}";
  }
  out << "],\n  \"lists\": [";
  for (std::size_t i = 0; i < report.parts.size(); ++i) {
    out << (i ? ",\n    " : "\n    ") << "{\"name\": " << jsonString(report.parts[i].name) << ", ";
    writeCutLinesJson(report.parts[i].list, out);
    out << "}";
  }
  out << "],\n  \"battenStock\": ";
  // The batten stock is found by name, and only its first line is used. The key is null when that
  // list is missing or empty.
  const auto batten = std::find_if(report.parts.begin(), report.parts.end(),
                                   [](const ReportPart& p) { return p.name == kBattenStockPart; });
  if (batten == report.parts.end() || batten->list.lines.empty()) {
    out << "null";
  } else {
    const CutLine& line = batten->list.lines.front();
    out << "{\"boards\": " << jsonCount(line.quantity) << ", \"width\": " << jsonString(line.first)
        << ", \"length\": " << jsonString(line.second)
        << ", \"material\": " << jsonString(batten->list.detail) << "}";
  }
  const SheetStock& st = report.stock;
  out << ",\n  \"stock\": {\"sheetLength\": " << unitsJson(st.length)
      << ", \"sheetWidth\": " << unitsJson(st.width) << ", \"kerf\": " << unitsJson(st.kerf)
      << ", \"trim\": " << unitsJson(st.trim) << ", \"rotate\": " << (st.rotate ? "true" : "false")
      << ", \"assumed\": " << jsonString(sheetSettingsLine(st, report.sheets, report.unit))
      << "},\n  \"sheets\": [";
  for (std::size_t m = 0; m < report.sheets.size(); ++m) {
    const MaterialSheets& ms = report.sheets[m];
    out << (m ? ",\n    " : "\n    ") << "{\"material\": " << jsonString(ms.material)
        << ", \"letter\": " << jsonString(ms.letter) << ", \"count\": " << ms.plan.sheets.size()
        << ", \"lowerBound\": " << ms.plan.lowerBound
        << ", \"used\": " << jsonString(materialUseText(ms, report.stock)) << ", \"tooLarge\": [";
    for (std::size_t i = 0; i < ms.plan.tooLarge.size(); ++i) {
      // tooLarge holds indexes into ms.parts, not the parts themselves.
      const SheetPart& sp = ms.parts[ms.plan.tooLarge[i]];
      out << (i ? ", " : "") << "{\"name\": " << jsonString(sp.name)
          << ", \"quantity\": " << sp.quantity << ", \"length\": " << unitsJson(sp.length)
          << ", \"width\": " << unitsJson(sp.width) << "}";
    }
    out << "], \"layouts\": [";
    for (std::size_t s = 0; s < ms.plan.sheets.size(); ++s) {
      // Each layout can be on a different sheet size, so its own stock is looked up per sheet.
      const SheetStock own = sheetStockOf(ms, s, report.stock);
      out << (s ? ",\n      " : "\n      ") << "{\"length\": " << unitsJson(own.length)
          << ", \"width\": " << unitsJson(own.width)
          << ", \"used\": " << jsonString(sheetUseText(ms, s, report.stock)) << ", \"parts\": [";
      const auto& parts = ms.plan.sheets[s].parts;
      // labels is indexed by the same j as parts, so sheetLabels must give at least one label per
      // placed part.
      const std::vector<std::string> labels = sheetLabels(ms, s);
      for (std::size_t j = 0; j < parts.size(); ++j) {
        const PlacedPart& p = parts[j];
        out << (j ? ",\n        " : "\n        ") << "{\"label\": " << jsonString(labels[j])
            << ", \"name\": " << jsonString(ms.parts[p.part].name) << ", \"x\": " << unitsJson(p.x)
            << ", \"y\": " << unitsJson(p.y) << ", \"length\": " << unitsJson(p.length)
            << ", \"width\": " << unitsJson(p.width)
            << ", \"rotated\": " << (p.rotated ? "true" : "false") << "}";
      }
      out << "],\n       \"cuts\": [";
      const std::vector<SheetCut> cuts = sheetCuts(ms, s, report.stock);
      for (std::size_t c = 0; c < cuts.size(); ++c) {
        const SheetCut& cut = cuts[c];
        out << (c ? ",\n        " : "\n        ") << "{\"x1\": " << unitsJson(cut.x1)
            << ", \"y1\": " << unitsJson(cut.y1) << ", \"x2\": " << unitsJson(cut.x2)
            << ", \"y2\": " << unitsJson(cut.y2)
            << ", \"kind\": " << jsonString(cutKindName(cut.kind))
            << ", \"fence\": " << unitsJson(cut.fence) << ", \"strip\": " << cut.strip
            << ", \"kerfBefore\": " << (cut.kerfBefore ? "true" : "false") << "}";
      }
      out << "],\n       \"offcuts\": [";
      const std::vector<Offcut> left = sheetOffcuts(ms, s, report.stock);
      for (std::size_t o = 0; o < left.size(); ++o) {
        out << (o ? ", " : "") << "{\"x\": " << unitsJson(left[o].x)
            << ", \"y\": " << unitsJson(left[o].y) << ", \"length\": " << unitsJson(left[o].length)
            << ", \"width\": " << unitsJson(left[o].width) << "}";
      }
      out << "]}";
    }
    out << "]}";
  }
  out << "]";
  // The shopping list is appended only when a purchase was computed.
  if (report.purchase) {
    out << ",\n  ";
    writeShoppingListJson(*report.purchase, out);
  }
  out << "\n}\n";
}

CutListReport computeReport(const COM_BINREC& record) {
  // The specs come from the record itself.
  return computeReport(record, ShowSpecs(record));
}

CutListReport computeReport(const COM_BINREC& record, const BinSpecs& specs) {
  // With no stock given, the default sheet settings for the project's own unit are used.
  return computeReport(record, specs, sheetStock(defaultSheetSettings(specs.unit)));
}

CutListReport computeLists(const COM_BINREC& record, const BinSpecs& specs,
                           const SheetStock& stock) {
  CutListReport report;
  report.unit = specs.unit;
  // The bins are computed once and every list below is derived from them.
  report.bins = ShowBins(record.COM_BINVALS, specs.unit);
  const BinsRequired& bins = report.bins;
  // The order is relied on elsewhere. The first five entries are the sheet parts, which
  // computeReport and reportIn take by index; the batten stock is found by name.
  report.parts.push_back({"Side", ShowSides(specs, bins)});
  report.parts.push_back({"Front", ShowFronts(specs, bins)});
  report.parts.push_back({"Back", ShowBacks(specs, bins)});
  report.parts.push_back({"Base", ShowBases(specs, bins)});
  report.parts.push_back({"Divider", ShowDividers(specs, bins)});
  report.parts.push_back({kBattenStockPart, ShowBatM(specs, bins)});
  report.parts.push_back({"Batten (Wall)", ShowBatW(specs, record)});
  report.parts.push_back({"Batten (Bin)", ShowBatB(specs, bins)});
  report.stock = stock;
  return report;
}

CutListReport computeReport(const COM_BINREC& record, const BinSpecs& specs,
                            const SheetStock& stock, const GrainRules& grain) {
  CutListReport report = computeLists(record, specs, stock);
  std::vector<NamedCutList> binParts;
  // Only Side to Divider are laid out on sheets; the batten lists are not.
  for (std::size_t i = 0; i < 5; ++i)
    binParts.emplace_back(report.parts[i].name, report.parts[i].list);
  report.sheets = planSheets(binParts, stock, grain, report.unit);
  return report;
}

CutListReport computeReport(const COM_BINREC& record, const BinSpecs& specs,
                            const SheetStock& stock, const PurchaseSettings& purchase) {
  // The lists get no layouts of their own here; withPurchase supplies them.
  return withPurchase(computeLists(record, specs, stock), purchase);
}

CutListReport withPurchase(CutListReport report, const PurchaseSettings& purchase) {
  // One layout per material: the one bought is the one drawn.
  report.purchase = purchaseOf(report, purchase);
  report.sheets = boughtSheets(*report.purchase);
  return report;
}

CutListReport listsIn(const CutListReport& report, LengthUnit unit, const SheetStock& stock) {
  // Only the unit, the stock, the bins and the lists are set; sheets and purchase stay empty, so a
  // caller must plan or buy again.
  CutListReport shown;
  shown.unit = unit;
  shown.stock = stock;
  shown.bins = convertBins(report.bins, report.unit, unit);
  for (const ReportPart& part : report.parts) {
    shown.parts.push_back({part.name, convertCutList(part.list, report.unit, unit)});
  }
  return shown;
}

CutListReport reportIn(const CutListReport& report, LengthUnit unit, const SheetStock& stock,
                       const GrainRules& grain) {
  // When the units already match, the report is returned as it is, and the stock and grain
  // arguments are ignored.
  if (report.unit == unit) return report;
  CutListReport shown = listsIn(report, unit, stock);
  std::vector<NamedCutList> binParts;
  // The size bound guards a report with fewer than five lists.
  for (std::size_t i = 0; i < 5 && i < shown.parts.size(); ++i)
    binParts.emplace_back(shown.parts[i].name, shown.parts[i].list);
  shown.sheets = planSheets(binParts, stock, grain, unit);
  return shown;
}

void writeTextReport(const CutListReport& report, std::ostream& out) {
  // The unit heading appears only for non-inch reports.
  if (report.unit != LengthUnit::Inches) out << "Sizes in " << unitName(report.unit) << "\n\n";
  out << "Bins Required\n";
  for (const BinEntry& e : report.bins) {
    out << e.quantityText() << '\t' << printable(e.width) << '\n';
  }
  out << '\n';
  for (const ReportPart& part : report.parts) {
    out << printable(part.list.title) << '\n' << printable(part.list.detail) << '\n';
    for (const CutLine& line : part.list.lines) out << printable(line.text()) << '\n';
    out << '\n';
  }
  writeSheetsText(report, out);
  if (report.purchase) writeShoppingListText(*report.purchase, out);
}

void writeCsvReport(const CutListReport& report, std::ostream& out) {
  // CSV lines end in CRLF throughout, the header included.
  out << kCsvHeader << "\r\n";
  for (const BinEntry& e : report.bins)
    csvRow(out, report.unit, "Bins Required", e.quantityText(), e.width, "", "", false);
  for (const ReportPart& part : report.parts) {
    for (const CutLine& line : part.list.lines) {
      csvRow(out, report.unit, part.name, line.quantity, line.first, line.second, part.list.detail);
    }
  }
  // The sheets to buy: how many of which size, per material.
  for (const MaterialSheets& m : report.sheets) {
    // A material without a size list gets one row: its sheet count at the report's stock length
    // and width.
    if (m.sizes.empty()) {
      csvRow(out, report.unit, "Sheets", std::to_string(m.plan.sheets.size()),
             stockText(report.stock.length, report.unit),
             stockText(report.stock.width, report.unit), m.material);
      continue;
    }
    for (std::size_t i = 0; i < m.sizes.size(); ++i) {
      // Layouts are counted per size index, and a size with no layouts gets no row. Example:
      // layouts of sizes 0, 0 and 1 give a row of 2 and a row of 1.
      const auto n = std::count_if(m.plan.sheets.begin(), m.plan.sheets.end(),
                                   [i](const SheetLayout& l) { return l.size == i; });
      if (n == 0) continue;
      csvRow(out, report.unit, "Sheets", std::to_string(n), stockText(m.sizes[i].length, report.unit),
             stockText(m.sizes[i].width, report.unit), m.material);
    }
  }
  if (report.purchase) writeShoppingListCsv(*report.purchase, out);
}

COM_BINREC readProjectRecord(const std::string& path) {
  const QString name = QFile::decodeName(path.c_str());
  QFile file;
  // Refusing here does not end the attempt by itself. A path that exists but is not a regular file
  // is rejected; any other path is opened plainly, so the error text is the system's.
  if (!openRegularFile(file, name, true)) {
    // A device or a pipe is no project: /dev/zero would read as a blank one, a pipe could keep
    // the command waiting forever.
    const QFileInfo info(name);
    if (info.exists() && !info.isFile()) throw IoError("Cannot open " + path + ": not a file");
    file.setFileName(name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::ExistingOnly)) {
      throw IoError("Cannot open " + path + ": " + file.errorString().toStdString());
    }
  }
  // At most one record is read, so bytes past kRecordSize are ignored. A shorter file fails with
  // both byte counts in the message.
  RecordBytes bytes{};
  const qint64 got = file.read(reinterpret_cast<char*>(bytes.data()), kRecordSize);
  if (got < 0) throw IoError("Cannot read " + path + ": " + file.errorString().toStdString());
  if (got != static_cast<qint64>(kRecordSize)) {
    throw IoError("Cannot read " + path + ": the file is shorter than one project record (" +
                  std::to_string(got) + " of " + std::to_string(kRecordSize) + " bytes)");
  }
  return deserialiseRecord(bytes);
}

int runCutListCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Flow: parse options, read the record, load settings in the unit shown and apply the options,
  // check the specs and part sizes, build, then write. Each failure returns 2.
  bool csv = false;
  bool json = false;
  std::optional<std::string> pdf;
  std::optional<std::string> labels;
  std::optional<Paper> paper;
  // The unit shown, and the stock options as given: their sizes are read in that unit, which is
  // the project's unless --units says otherwise, so only once the project has been read.
  std::optional<LengthUnit> shownUnit;
  bool noRotate = false;
  std::optional<std::string> kerf;
  std::optional<std::string> trim;
  std::vector<std::string> sheetOptions;
  std::vector<std::string> boardOptions;
  // The saved grain rules are the starting point; each --grain option changes one rule.
  GrainRules grain = loadGrainRules();
  bool optionsEnded = false;
  std::vector<std::string> files;
  const auto usageError = [&err](const std::string& what) {
    err << kProgram << ": " << printable(what) << '\n' << kUsage;
    return 2;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Anything not starting with '-', a lone "-", an empty argument and everything after "--"
    // counts as a file.
    if (optionsEnded || arg.size() < 2 || arg.front() != '-') {
      files.push_back(arg);
      continue;
    }
    // An option that takes the next argument as its value.
    const auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      out << kUsage << kHelp;
      // Help succeeds with 0 only if standard output can be flushed.
      return out.flush() ? 0 : 2;
    }
    if (arg == "--csv") {
      csv = true;
    } else if (arg == "--json") {
      json = true;
    } else if (arg == "--no-rotate") {
      noRotate = true;
    } else if (arg == "--units") {
      const auto symbol = value();
      shownUnit = symbol ? unitFromSymbol(*symbol) : std::nullopt;
      if (!shownUnit) return usageError("--units takes in or mm");
    } else if (arg == "--sheet") {
      const auto given = value();
      // Only the presence of x or X before any '@' is checked here. The sizes are read later,
      // because their unit is not known until the project is read.
      const std::string size = given ? given->substr(0, given->find('@')) : std::string();
      if (!given || size.find_first_of("xX") == std::string::npos) {
        return usageError("--sheet takes LENGTHxWIDTH or LENGTHxWIDTH@PRICE, e.g. 96x48@55.00");
      }
      sheetOptions.push_back(*given);
    } else if (arg == "--board") {
      const auto given = value();
      if (!given) return usageError("--board takes LENGTH or LENGTH@PRICE, e.g. 96@7.25");
      boardOptions.push_back(*given);
    } else if (arg == "--grain") {
      const auto rule = value();
      if (!rule || !setGrainRule(grain, *rule)) {
        return usageError(
            "--grain takes KIND=keep or KIND=turn, KIND one of sides, fronts, "
            "backs, bases, dividers");
      }
    } else if (arg == "--kerf" || arg == "--trim") {
      const auto measurement = value();
      if (!measurement) return usageError(arg + " needs a measurement");
      (arg == "--kerf" ? kerf : trim) = *measurement;
    } else if (arg == "--pdf") {
      pdf = value();
      if (!pdf || pdf->empty()) return usageError("--pdf needs the name of the PDF file");
    } else if (arg == "--labels") {
      labels = value();
      if (!labels || labels->empty()) return usageError("--labels needs the name of the PDF file");
    } else if (arg == "--paper") {
      const auto name = value();
      paper = name ? paperFromName(*name) : std::nullopt;
      if (!paper) return usageError("--paper takes letter or a4");
    } else if (arg == "--") {
      optionsEnded = true;
    } else {
      return usageError("unknown option " + arg);
    }
  }
  // Exactly one project file is accepted.
  if (files.size() != 1) {
    return usageError(files.empty() ? "no project file given" : "give one project file");
  }
  if (csv && (pdf || labels)) return usageError("--csv cannot be used with --pdf or --labels");
  if (paper && !pdf && !labels) return usageError("--paper needs --pdf or --labels");
  const std::string& path = files.front();
  if (json && (csv || pdf || labels)) {
    return usageError("--json cannot be used with --csv, --pdf or --labels");
  }

  COM_BINREC record;
  try {
    record = readProjectRecord(path);
  } catch (const IoError& e) {
    err << kProgram << ": " << printable(e.what()) << '\n';
    return 2;
  }
  // --units wins; otherwise the unit stored in the project record is used.
  const LengthUnit unit = shownUnit.value_or(record.unit);

  // The "Stock" settings and the purchase's in the unit shown, the options on top.
  SheetSettings sheets = loadSheetSettings(unit);
  // The saved settings are loaded in the unit shown, so the options and settings below share that
  // unit.
  PurchaseSettings purchase = loadPurchaseSettings(unit);
  purchase.grain = grain;
  if (noRotate) sheets.rotate = false;
  if (kerf) sheets.kerf = *kerf;
  if (trim) sheets.trim = *trim;
  std::vector<SheetOffer> sheetOffers;
  for (const std::string& given : sheetOptions) {
    const std::string size = given.substr(0, given.find('@'));
    // x is always found here, since the parsing loop rejected any --sheet without an x before '@'.
    const auto x = size.find_first_of("xX");
    const SizeRead length = readSize(kSheetLengthLabel, size.substr(0, x), unit);
    const SizeRead width = readSize(kSheetWidthLabel, size.substr(x + 1), unit);
    const PriceRead price =
        readPrice("Price", given.size() > size.size() ? given.substr(size.size() + 1) : "");
    for (const std::string* fault : {&length.fault, &width.fault, &price.fault}) {
      if (!fault->empty()) return usageError("--sheet " + given + ": " + *fault);
    }
    // An '@' with nothing usable after it is refused. Example: "96x48@" fails with this message.
    if (given.size() > size.size() && price.cents == kNoPrice) {
      return usageError("--sheet " + given + ": give a price after @");
    }
    // The first --sheet also becomes the sheet size of the settings, as the text given, so the
    // layouts and the fault check below use it.
    if (sheetOffers.empty()) {
      sheets.length = size.substr(0, x);
      sheets.width = size.substr(x + 1);
    }
    sheetOffers.push_back({length.value, width.value, price.cents});
  }
  std::vector<BoardOffer> boardOffers;
  for (const std::string& given : boardOptions) {
    const std::string size = given.substr(0, given.find('@'));
    const SizeRead length = readSize("Board length", size, unit);
    const PriceRead price =
        readPrice("Price", given.size() > size.size() ? given.substr(size.size() + 1) : "");
    for (const std::string* fault : {&length.fault, &price.fault}) {
      if (!fault->empty()) return usageError("--board " + given + ": " + *fault);
    }
    if (given.size() > size.size() && price.cents == kNoPrice) {
      return usageError("--board " + given + ": give a price after @");
    }
    boardOffers.push_back({length.value, price.cents});
  }
  // A settings fault is reported without the usage text, since it can come from saved settings as
  // well as options.
  if (const std::string fault = sheetSettingsFault(sheets); !fault.empty()) {
    err << kProgram << ": " << printable(fault) << '\n';
    return 2;
  }
  // The --sheet offers replace the whole catalogue with one unnamed material.
  if (!sheetOffers.empty()) purchase.catalogue.materials = {MaterialOffers{"", sheetOffers}};
  if (!boardOffers.empty()) purchase.catalogue.boards = boardOffers;
  // --no-rotate, or a saved setting without rotation, forces every kind to keep its grain when
  // buying.
  if (!sheets.rotate) purchase.grain = allKeep();
  if (const std::string fault = catalogueFault(purchase.catalogue); !fault.empty()) {
    return usageError(fault);
  }

  ShopReport report;
  try {
    const BinSpecs specs = ShowSpecs(record);
    const SpecCheck check = EditsPass(specs);
    // The message names the field. It adds "(it is empty)" for a blank field, "(it is 0)" for
    // "Required field", and the quoted text otherwise.
    if (!check.passed()) {
      const std::string& text = specFieldText(specs, *check.failed);
      err << kProgram << ": " << printable(path) << ": " << specFieldLabel(*check.failed) << ": "
          << check.message;
      if (trimBlanks(text).empty()) {
        err << " (it is empty)\n";
      } else if (check.message == "Required field") {
        err << " (it is 0)\n";
      } else {
        err << " (it is \"" << printable(text) << "\")\n";
      }
      return 2;
    }
    // A part with no size stops the report as it stops the window's calculation.
    const SpecCheck sizes = partSizesPass(specs, ShowBins(record.COM_BINVALS, specs.unit));
    if (!sizes.passed()) {
      err << kProgram << ": " << printable(path) << ": " << specFieldLabel(*sizes.failed) << ": "
          << printable(sizes.message) << '\n';
      return 2;
    }
    // PDFs and labels need the full shop report, dated with today's ISO date and the program
    // version.
    if (pdf || labels) {
      report =
          gatherShopReport(record, specs, projectNameOf(path),
                           QDate::currentDate().toString(Qt::ISODate).toStdString(),
                           GetAppVersion().toStdString(), sheetStock(sheets), purchase, unit);
    } else if (unit == specs.unit) {
      // Same unit: lists, purchase and bought layouts are computed directly in it.
      report.lists = computeReport(record, specs, sheetStock(sheets), purchase);
    } else {
      // The lists in the project's own unit, then every size in the unit asked for, bought there.
      report.lists = withPurchase(
          listsIn(computeLists(record, specs, sheetStock(defaultSheetSettings(specs.unit))), unit,
                  sheetStock(sheets)),
          purchase);
    }
  } catch (const IoError& e) {
    err << kProgram << ": " << printable(e.what()) << '\n';
    return 2;
  } catch (const HandlerError& e) {
    err << kProgram << ": " << printable(path) << ": " << printable(e.what()) << '\n';
    return 2;
  }

  if (pdf || labels) {
    // --paper wins, then the saved paper or the system locale's default.
    const Paper chosen = paper.value_or(savedPaperOr(QLocale::system()));
    std::optional<std::string> failed;
    if (pdf) failed = writeReportPdf(*pdf, report, chosen);
    // The labels are written only after the report PDF, if one was asked for, has succeeded; the
    // first failure is the one reported.
    if (!failed && labels) {
      failed = writeLabelsPdf(*labels, partLabels(report.lists, projectNameOf(path)), chosen);
    }
    if (failed) {
      err << kProgram << ": " << printable(*failed) << '\n';
      return 2;
    }
    return 0;
  }
  if (csv) {
    writeCsvReport(report.lists, out);
  } else if (json) {
    writeJsonReport(report.lists, out);
  } else {
    writeTextReport(report.lists, out);
  }
  // A failed flush, such as a closed pipe, turns a finished report into status 2.
  if (!out.flush()) {
    err << kProgram << ": cannot write the report\n";
    return 2;
  }
  return 0;
}

std::string projectNameOf(const std::string& path) {
  // completeBaseName drops only the last suffix. Example: "shop.v2.dat" gives "shop.v2".
  return QFileInfo(QFile::decodeName(path.c_str())).completeBaseName().toStdString();
}

std::vector<std::string> commandArgs(int argc, char** argv) {
  std::vector<std::string> args;
  // argv[0] is skipped and a null entry becomes an empty string, which the parser then takes as a
  // file.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  return args;
}

}  // namespace hm
