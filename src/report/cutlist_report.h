#pragma once

#include "core/project_record.h"
#include "parts/cut_lists.h"
#include "stock/purchase.h"
#include "stock/stock_sheets.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The shop's report: what the cut-list window shows after a calculation on a freshly opened window,
// read from a project file and printed as text or CSV.
namespace hm {

// One result control: its design caption ("Side", "Batten (Wall)" ...) and what it shows.
struct ReportPart {
  std::string name;
  CutList list;
};

struct CutListReport {
  BinsRequired bins;
  std::vector<ReportPart> parts;         // Side, Front, Back, Base, Divider, and the three battens
  SheetStock stock;                      // the sheets the bin parts are laid out on
  std::vector<MaterialSheets> sheets;    // per material and thickness of the bin parts
  std::optional<Purchase> purchase;      // what to buy, when the caller asked for it
  LengthUnit unit = LengthUnit::Inches;  // of every size above
};

// All lists of the record, with its texts as the window's edits get them. The record is assumed
// to pass EditsPass; a text that is not a number throws ConversionError or ArithmeticError
// naming the field.
CutListReport computeReport(const COM_BINREC& record);
// The same with the bin specification texts as the window's edits hold them, on the default sheets
// of the project's unit.
CutListReport computeReport(const COM_BINREC& record, const BinSpecs& specs);
// The same with the bin parts laid out on sheets of `stock` (in the unit of `specs`).
CutListReport computeReport(const COM_BINREC& record, const BinSpecs& specs,
                            const SheetStock& stock, const GrainRules& grain = GrainRules{});
// The same with the purchase of `purchase` (its catalogue, grain and stud spacing; the kerf, trim
// and turning of `stock`): the bin parts are laid out on the sheets bought, each of its own size.
CutListReport computeReport(const COM_BINREC& record, const BinSpecs& specs,
                            const SheetStock& stock, const PurchaseSettings& purchase);
// `report` with the purchase of `purchase` worked out on its lists (in its unit, with the kerf and
// trim of its stock), and its sheets laid out as bought.
CutListReport withPurchase(CutListReport report, const PurchaseSettings& purchase);

// The lists of the record as computeReport gives them, with `stock` but nothing laid out yet.
CutListReport computeLists(const COM_BINREC& record, const BinSpecs& specs,
                           const SheetStock& stock);

// The bins and lists of `report` (not its sheets) shown in `unit`, with `stock` (in `unit`).
CutListReport listsIn(const CutListReport& report, LengthUnit unit, const SheetStock& stock);

// The report shown in `unit`: the bins and every list with its sizes (and the thickness of its
// caption) to the nearest step of `unit`, the bin parts laid out again on `stock` (in `unit`).
// The report itself when it is in `unit` already. Any purchase is left out: it is planned anew.
CutListReport reportIn(const CutListReport& report, LengthUnit unit, const SheetStock& stock,
                       const GrainRules& grain = GrainRules{});

// The names of the parts as computeReport lists them.
// The boards bought for the battens are "Batten Stock" in every output.
inline constexpr const char* kBattenStockPart = "Batten Stock";

// "Bins Required" with one "quantity<TAB>width" line per entry, then for each part its two caption
// lines and its lines; every block ends with an empty line. Then "Sheets": what the layouts
// assumed, per material a heading ("1/2 Pine: 2 sheets of 96 x 48, 63% used") and each sheet's
// use, parts with their identifiers, cut sequence and offcuts.
void writeTextReport(const CutListReport& report, std::ostream& out);

// Everything as one JSON object for scripts (a millimetre report begins with "unit": "mm" and
// gives its numbers in millimetres): the bins required, every list with its caption and
// lines, the batten stock's board count, what the layouts assumed, and the sheets with every
// placed part's label, position and size (in units, as decimals), the cuts in the order they are
// made (each a line across one piece from edge to edge, its kind, fence and strip, and on which
// side of the line the kerf falls) and the offcuts of at least 6 x 6.
void writeJsonReport(const CutListReport& report, std::ostream& out);

// RFC 4180: a header line part,quantity,first size,first size (decimal),second size,second size
// (decimal),material, then one row per line of every list (the bins required with their width as
// the first size), then one "Sheets" row per material and sheet size (count, sheet length and
// width), lines ended by CRLF. Each size comes as its text and as a plain decimal in the report's
// unit; a fraction below one inch is written "0 3/4", so that no spreadsheet reads it as a date.
void writeCsvReport(const CutListReport& report, std::ostream& out);
// A size text as the CSV writes it ("3/4" as "0 3/4", quoted where needed), and its plain decimal
// ("0.75", "226.5"; empty when the text is no size).
std::string csvSize(std::string_view size);
std::string decimalOf(std::string_view size, LengthUnit unit = LengthUnit::Inches);

// Reads the record at the start of a project file without ever writing to it. Throws IoError
// naming the file when it cannot be opened or is shorter than one record.
COM_BINREC readProjectRecord(const std::string& path);

// The command line: [--csv|--json] PROJECT.dat, [--pdf OUT.pdf] [--labels LABELS.pdf]
// [--paper letter|a4] PROJECT.dat, or --help; --sheet LxW, --kerf K, --trim T and --no-rotate
// override the "Stock" settings; --units in|mm shows the project in either unit (sizes and
// options then in that unit). Returns the exit status: 0 when the lists were printed or the PDF
// written, 2 on any failure (told on `err`, nothing printed on `out`, no PDF left behind). The PDF
// needs a QGuiApplication.
int runCutListCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The project's name from its file's path: the file name without ".dat".
std::string projectNameOf(const std::string& path);

// The arguments after the program name.
std::vector<std::string> commandArgs(int argc, char** argv);

}  // namespace hm
