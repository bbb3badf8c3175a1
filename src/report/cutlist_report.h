#pragma once

#include "core/project_record.h"
#include "parts/cut_lists.h"
#include "stock/stock_sheets.h"

#include <iosfwd>
#include <string>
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
  std::vector<ReportPart> parts;       // Side, Front, Back, Base, Divider, and the three battens
  SheetStock stock;                    // the sheets the bin parts are laid out on
  std::vector<MaterialSheets> sheets;  // per material and thickness of the bin parts
};

// All lists of the record, with its texts as the window's edits get them. The record is assumed
// to pass EditsPass; a text that is not a number throws ConversionError or ArithmeticError
// naming the field.
CutListReport computeReport(const COM_BINREC& record);
// The same with the bin parts laid out on sheets of `stock` (the other uses the default sheets).
CutListReport computeReport(const COM_BINREC& record, const SheetStock& stock);

// "Bins Required" with one "quantity<TAB>width" line per entry, then for each part its two caption
// lines and its lines; every block ends with an empty line. Then "Sheets": per material a heading
// ("1/2 Pine: 2 sheets of 96 x 48") and each sheet's parts.
void writeTextReport(const CutListReport& report, std::ostream& out);

// Everything as one JSON object for scripts: the bins required, every list with its caption and
// lines, the batten stock's board count, and the sheets with every placed part's position and
// size (in units, as decimals).
void writeJsonReport(const CutListReport& report, std::ostream& out);

// RFC 4180: a header line part,quantity,first size,second size,material, then one row per line of
// every list (the bins required with their width as the first size), lines ended by CRLF.
void writeCsvReport(const CutListReport& report, std::ostream& out);

// Reads the record at the start of a project file without ever writing to it. Throws IoError
// naming the file when it cannot be opened or is shorter than one record.
COM_BINREC readProjectRecord(const std::string& path);

// The command line: [--csv|--json] [--sheet LxW] [--kerf K] [--trim T] [--no-rotate]
// PROJECT.dat, or --help; the sheet options override the "Stock" settings. Returns the exit status:
// 0 when the lists were printed, 2 on any failure (told on `err`, nothing printed on `out`).
int runCutListCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The arguments after the program name.
std::vector<std::string> commandArgs(int argc, char** argv);

}  // namespace hm
