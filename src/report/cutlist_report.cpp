#include "cutlist_report.h"

#include "parts/entry_checks.h"
#include "platform/errors.h"
#include "stock/batten_stock.h"
#include "stock/pack_command.h"

#include <QFile>
#include <QString>

#include <ostream>
#include <string_view>

namespace hm {
namespace {

constexpr std::string_view kProgram = "hollowmere-cutlist";

constexpr std::string_view kUsage =
    "Usage: hollowmere-cutlist [--csv|--json] [--sheet LxW] [--kerf K] [--trim T] [--no-rotate]\n"
    "                          PROJECT.dat\n"
    "       hollowmere-cutlist --help\n";

constexpr std::string_view kHelp =
    "\n"
    "Prints the cutting lists of a Hollowmere project file, as the cut-list window shows them\n"
    "after a calculation: the bins required, the sides, fronts, backs, bases and dividers of the\n"
    "bins, the batten stock (boards 96 long), the wall battens and the bin battens.\n"
    "The file is only read, never written.\n"
    "\n"
    "Options:\n"
    "  --csv     print the lists as CSV with the header\n"
    "            part,quantity,first size,second size,material\n"
    "  --json    print everything as JSON: the lists, the batten stock and the sheet layouts\n"
    "            with the position and size of every part\n"
    "  --sheet LxW, --kerf K, --trim T, --no-rotate\n"
    "            the sheets the bin parts are laid out on (tape measurements, e.g.\n"
    "            --sheet \"96x48\" --kerf 1/8); they override the settings of the program\n"
    "  --help    show this help and exit\n"
    "\n"
    "Exit status: 0 when the lists were printed; 2 when the command line is wrong, the project\n"
    "file cannot be read, or the project has a required field at 0 or a measurement that is\n"
    "not a number. The message on standard error then names the file or the field, and no\n"
    "list is printed.\n";

// Record texts are not checked when they are read, so a damaged file could hold control
// characters; they must not reach a terminal or break the lines of the report.
std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = ' ';
  }
  return out;
}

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

void csvRow(std::ostream& out, std::string_view part, std::string_view quantity,
            std::string_view first, std::string_view second, std::string_view material) {
  out << csvField(part) << ',' << csvField(quantity) << ',' << csvField(first) << ','
      << csvField(second) << ',' << csvField(material) << "\r\n";
}

// Per material its heading, then each sheet with its parts, then the parts too large.
void writeSheetsText(const CutListReport& report, std::ostream& out) {
  out << "Sheets\n";
  if (report.sheets.empty()) out << "No parts to cut from sheets\n";
  for (const MaterialSheets& m : report.sheets) {
    out << printable(sheetHeading(m, report.stock)) << '\n';
    for (std::size_t s = 0; s < m.plan.sheets.size(); ++s) {
      out << "Sheet " << s + 1 << '\n';
      for (const std::string& line : sheetPartLines(m, s)) out << printable(line) << '\n';
    }
    for (const std::string& line : tooLargeLines(m)) {
      out << "Too large for the sheet: " << printable(line) << '\n';
    }
  }
  out << '\n';
}

// A length in 64ths as a JSON number of units: 1/64 is 0.015625, so six decimals are exact.
std::string unitsJson(std::int64_t sixtyFourths) {
  return scaledText(sixtyFourths * 15625, 1000000);
}

void writeCutLinesJson(const CutList& list, std::ostream& out) {
  out << "\"title\": " << jsonString(list.title) << ", \"detail\": " << jsonString(list.detail)
      << ", \"lines\": [";
  for (std::size_t i = 0; i < list.lines.size(); ++i) {
    const CutLine& line = list.lines[i];
    out << (i ? ", " : "") << "{\"quantity\": " << jsonString(line.quantity)
        << ", \"first\": " << jsonString(line.first) << ", \"second\": " << jsonString(line.second)
        << "}";
  }
  out << "]";
}

}  // namespace

void writeJsonReport(const CutListReport& report, std::ostream& out) {
  out << "{\n  \"bins\": [";
  for (std::size_t i = 0; i < report.bins.size(); ++i) {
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
  const auto batten = std::find_if(report.parts.begin(), report.parts.end(),
                                   [](const ReportPart& p) { return p.name == "Batten Material"; });
  if (batten == report.parts.end() || batten->list.lines.empty()) {
    out << "null";
  } else {
    const CutLine& line = batten->list.lines.front();
    out << "{\"boards\": " << line.quantity << ", \"width\": " << jsonString(line.first)
        << ", \"length\": " << jsonString(line.second)
        << ", \"material\": " << jsonString(batten->list.detail) << "}";
  }
  const SheetStock& st = report.stock;
  out << ",\n  \"stock\": {\"sheetLength\": " << unitsJson(st.length)
      << ", \"sheetWidth\": " << unitsJson(st.width) << ", \"kerf\": " << unitsJson(st.kerf)
      << ", \"trim\": " << unitsJson(st.trim) << ", \"rotate\": " << (st.rotate ? "true" : "false")
      << "},\n  \"sheets\": [";
  for (std::size_t m = 0; m < report.sheets.size(); ++m) {
    const MaterialSheets& ms = report.sheets[m];
    out << (m ? ",\n    " : "\n    ") << "{\"material\": " << jsonString(ms.material)
        << ", \"count\": " << ms.plan.sheets.size() << ", \"tooLarge\": [";
    for (std::size_t i = 0; i < ms.plan.tooLarge.size(); ++i) {
      const SheetPart& sp = ms.parts[ms.plan.tooLarge[i]];
      out << (i ? ", " : "") << "{\"name\": " << jsonString(sp.name)
          << ", \"quantity\": " << sp.quantity << ", \"length\": " << unitsJson(sp.length)
          << ", \"width\": " << unitsJson(sp.width) << "}";
    }
    out << "], \"layouts\": [";
    for (std::size_t s = 0; s < ms.plan.sheets.size(); ++s) {
      out << (s ? ",\n      " : "\n      ") << "{\"parts\": [";
      const auto& parts = ms.plan.sheets[s].parts;
      for (std::size_t j = 0; j < parts.size(); ++j) {
        const PlacedPart& p = parts[j];
        out << (j ? ",\n        " : "\n        ")
            << "{\"name\": " << jsonString(ms.parts[p.part].name) << ", \"x\": " << unitsJson(p.x)
            << ", \"y\": " << unitsJson(p.y) << ", \"length\": " << unitsJson(p.length)
            << ", \"width\": " << unitsJson(p.width)
            << ", \"rotated\": " << (p.rotated ? "true" : "false") << "}";
      }
      out << "]}";
    }
    out << "]}";
  }
  out << "]\n}\n";
}

CutListReport computeReport(const COM_BINREC& record) {
  return computeReport(record, sheetStock(SheetSettings{}));
}

CutListReport computeReport(const COM_BINREC& record, const SheetStock& stock) {
  const BinSpecs specs = ShowSpecs(record);
  CutListReport report;
  report.bins = ShowBins(record.COM_BINVALS);
  const BinsRequired& bins = report.bins;
  report.parts.push_back({"Side", ShowSides(specs, bins)});
  report.parts.push_back({"Front", ShowFronts(specs, bins)});
  report.parts.push_back({"Back", ShowBacks(specs, bins)});
  report.parts.push_back({"Base", ShowBases(specs, bins)});
  report.parts.push_back({"Divider", ShowDividers(specs, bins)});
  report.parts.push_back({"Batten Material", ShowBatM(specs, bins)});
  report.parts.push_back({"Batten (Wall)", ShowBatW(specs, record)});
  report.parts.push_back({"Batten (Bin)", ShowBatB(specs, bins)});
  report.stock = stock;
  std::vector<NamedCutList> binParts;
  for (std::size_t i = 0; i < 5; ++i)
    binParts.emplace_back(report.parts[i].name, report.parts[i].list);
  report.sheets = planSheets(binParts, stock);
  return report;
}

void writeTextReport(const CutListReport& report, std::ostream& out) {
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
}

void writeCsvReport(const CutListReport& report, std::ostream& out) {
  out << "part,quantity,first size,second size,material\r\n";
  for (const BinEntry& e : report.bins)
    csvRow(out, "Bins Required", e.quantityText(), e.width, "", "");
  for (const ReportPart& part : report.parts) {
    for (const CutLine& line : part.list.lines) {
      csvRow(out, part.name, line.quantity, line.first, line.second, part.list.detail);
    }
  }
}

COM_BINREC readProjectRecord(const std::string& path) {
  const QString name = QFile::decodeName(path.c_str());
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly | QIODevice::ExistingOnly)) {
    throw IoError("Cannot open " + path + ": " + file.errorString().toStdString());
  }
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
  bool csv = false;
  bool json = false;
  SheetSettings sheets = loadSheetSettings();
  bool optionsEnded = false;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      out << kUsage << kHelp;
      return out.flush() ? 0 : 2;
    }
    const bool takesValue = arg == "--sheet" || arg == "--kerf" || arg == "--trim";
    if (!optionsEnded && takesValue && i + 1 == args.size()) {
      err << kProgram << ": " << arg << " needs a value\n" << kUsage;
      return 2;
    }
    if (!optionsEnded && arg == "--csv") {
      csv = true;
    } else if (!optionsEnded && arg == "--json") {
      json = true;
    } else if (!optionsEnded && arg == "--no-rotate") {
      sheets.rotate = false;
    } else if (!optionsEnded && arg == "--sheet") {
      const std::string& size = args[++i];
      const auto x = size.find_first_of("xX");
      if (x == std::string::npos) {
        err << kProgram << ": --sheet takes LENGTHxWIDTH, not " << printable(size) << '\n';
        return 2;
      }
      sheets.length = size.substr(0, x);
      sheets.width = size.substr(x + 1);
    } else if (!optionsEnded && arg == "--kerf") {
      sheets.kerf = args[++i];
    } else if (!optionsEnded && arg == "--trim") {
      sheets.trim = args[++i];
    } else if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
      err << kProgram << ": unknown option " << printable(arg) << '\n' << kUsage;
      return 2;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 1) {
    err << kProgram << ": " << (files.empty() ? "no project file given" : "give one project file")
        << '\n'
        << kUsage;
    return 2;
  }
  const std::string& path = files.front();
  if (csv && json) {
    err << kProgram << ": give --csv or --json, not both\n" << kUsage;
    return 2;
  }
  if (const std::string fault = sheetSettingsFault(sheets); !fault.empty()) {
    err << kProgram << ": " << printable(fault) << '\n';
    return 2;
  }

  CutListReport report;
  try {
    const COM_BINREC record = readProjectRecord(path);
    const SpecCheck check = EditsPass(ShowSpecs(record));
    if (!check.passed()) {
      err << kProgram << ": " << printable(path) << ": " << specFieldLabel(*check.failed) << ": "
          << check.message << " (it is 0)\n";
      return 2;
    }
    report = computeReport(record, sheetStock(sheets));
  } catch (const IoError& e) {
    err << kProgram << ": " << printable(e.what()) << '\n';
    return 2;
  } catch (const HandlerError& e) {
    err << kProgram << ": " << printable(path) << ": " << printable(e.what()) << '\n';
    return 2;
  }

  if (csv) {
    writeCsvReport(report, out);
  } else if (json) {
    writeJsonReport(report, out);
  } else {
    writeTextReport(report, out);
  }
  if (!out.flush()) {
    err << kProgram << ": cannot write the report\n";
    return 2;
  }
  return 0;
}

std::vector<std::string> commandArgs(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  return args;
}

}  // namespace hm
