/*
 * Checks that a millimetre project, or an inch project shown in millimetres, prints in millimetres
 * in the text, CSV and JSON reports, and that converting back to inches gives the same values. A
 * report built by hand goes straight to each writer, and `reportIn` converts between units. The
 * command-line tests write project files and run the program with `--units` and stock options,
 * checking its output and exit codes. The fixture points the settings store at a temporary folder
 * for each test and clears it afterwards, so stored settings never carry from one test to the
 * next.
 */
#include "command_fixture.h"
#include "core/settings_store.h"
#include "report/shopping_list.h"
#include "stock/catalogue.h"
#include "support/example_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace hm {
namespace {

constexpr LengthUnit kMm = LengthUnit::Millimetres;

// The lists of a millimetre project worked out by hand: H 150, D 200, T 12 Birch, one bin 300 and
// one 250.5 wide, battens of 18 Oak.
CutListReport metricReport() {
  CutListReport r;
  r.unit = kMm;
  // The bins are listed narrowest first, and the text report is expected to print them in this
  // order under "Bins Required".
  r.bins = {{1, "250.5"}, {1, "300"}};
  r.parts = {
      {"Side", {"Sides: ", "12 Birch", {{"4", "150", "188"}}}},
      {"Front", {"Front: ", "12 Birch", {{"1", "75", "250.5"}, {"1", "75", "300"}}}},
      {"Back", {"Back: ", "12 Birch", {{"1", "150", "226.5"}, {"1", "150", "276"}}}},
      {"Base", {"Base: ", "12 Birch", {{"1", "176", "226.5"}, {"1", "176", "276"}}}},
      {"Divider", {"Dividers:", "N/A", {}}},
      {kBattenStockPart, {"Batten Stock:", "18 Oak", {{"1", "43", "2400"}}}},
      {"Batten (Wall)", {"Batten (Wall):", "18 Oak", {{"1", "43", "550.5"}}}},
      {"Batten (Bin)", {"Batten (Bin):", "18 Oak", {{"1", "43", "250.5"}, {"1", "43", "300"}}}}};
  // Default metric stock, which the expected text shows as a 2440 x 1220 sheet with kerf 3 and
  // trim 0.
  r.stock = sheetStock(defaultSheetSettings(kMm));
  std::vector<NamedCutList> binParts;
  // Only the first five parts (Side to Divider) are cut from sheets; the three batten entries come
  // from boards, so they stay out of the sheet plan.
  for (std::size_t i = 0; i < 5; ++i) binParts.emplace_back(r.parts[i].name, r.parts[i].list);
  r.sheets = planSheets(binParts, r.stock, GrainRules{}, kMm);
  PurchaseSettings settings = loadPurchaseSettings(kMm);
  // Traced through the expected shopping list, these read as a 2440 x 1220 sheet at 50.00 and a
  // 2400 board at 7.25. So the catalogue holds tenths of a millimetre and hundredths of the price.
  settings.catalogue = StockCatalogue{{{"", {{24400, 12200, 5000}}}}, {{24000, 725}}, kMm};
  r.purchase = purchaseOf(r, settings);
  return r;
}

// Matches a digit, a slash and a digit, which is the shape of any inch fraction such as "5 1/2".
bool hasFraction(const std::string& text) { return std::regex_search(text, std::regex("\\d/\\d")); }

// Runs any of the report writers into a string, so one helper serves the text, CSV and JSON
// checks.
template <typename Write>
std::string written(const CutListReport& report, Write write) {
  std::ostringstream out;
  write(report, out);
  return out.str();
}

class MillimetreReport : public test::CommandFixture {
 protected:
  // Settings are read from an empty temporary folder, so the metric defaults, not stored values,
  // decide the stock.
  MillimetreReport() { setSettingsFolder(settings.path()); }
  ~MillimetreReport() override { setSettingsFolder(QString()); }
  test::TempFolder settings;
};

TEST_F(MillimetreReport, EveryOutputIsInMillimetres) {
  const CutListReport report = metricReport();
  const std::string text = written(report, writeTextReport);
  // `rfind` with position 0 only matches at the start, so this checks that the report opens with
  // exactly these lines.
  EXPECT_EQ(text.rfind("Sizes in millimetres\n\nBins Required\n1\t250.5\n1\t300\n\n", 0), 0u)
      << text;
  for (const char* line :
       {"Back: \n12 Birch\n1 @ 150 x 226.5\n1 @ 150 x 276\n",
        "Sheet 2440 x 1220, kerf 3, trim 0; parts may turn across the grain except Front\n",
        "12 Birch: 1 sheet of 2440 x 1220, ", "Side: 4 @ 150 x 188 - A1, A2, A3, A4\n",
        "Shopping List\n12 Birch: 1 x 2440 x 1220 @ 50.00 = 50.00\n"
        "18 Oak, boards 43 wide: 1 x 2400 @ 7.25 = 7.25\nTotal: 57.25\n",
        // 2400 - (250.5 + 3) - (300 + 3) - (550.5 + 3)
        "18 Oak board ends 1290\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n---\n" << text;
  }
  // Not one inch fraction anywhere: cuts, offcuts and leftovers are millimetres too.
  EXPECT_FALSE(hasFraction(text)) << text;

  const std::string csv = written(report, writeCsvReport);
  for (const char* row :
       {"Bins Required,1,250.5,250.5,,,,,\r\n", "Back,1,150,150,226.5,226.5,12 Birch,,\r\n",
        "Sheets,1,2440,2440,1220,1220,12 Birch,,\r\n",
        "Purchase,1,2440,2440,1220,1220,12 Birch,50.00,50.00\r\n",
        "Purchase,1,43,43,2400,2400,18 Oak,7.25,7.25\r\n"}) {
    EXPECT_NE(csv.find(row), std::string::npos) << row << "\n---\n" << csv;
  }
  EXPECT_FALSE(hasFraction(csv)) << csv;

  const std::string json = written(report, writeJsonReport);
  QJsonParseError error;
  const QJsonObject root =
      QJsonDocument::fromJson(QByteArray::fromStdString(json), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << json;
  EXPECT_EQ(root["unit"].toString(), "mm");
  EXPECT_EQ(root["stock"]["sheetLength"].toDouble(), 2440);
  EXPECT_EQ(root["stock"]["kerf"].toDouble(), 3);
  // The summed area proves every bin part was placed on the first sheet's first layout.
  double area = 0;  // of the parts placed, in mm²
  for (const QJsonValue part : root["sheets"][0]["layouts"][0]["parts"].toArray()) {
    area += part["length"].toDouble() * part["width"].toDouble();
  }
  // 112800 + 41287.5 + 75375 + 88440 = 317902.5 mm². The Divider adds nothing because its list is
  // empty.
  EXPECT_DOUBLE_EQ(area,
                   4 * 150 * 188 + 75 * (250.5 + 300) + 150 * (226.5 + 276) + 176 * (226.5 + 276));
  const QJsonObject purchase = root["purchase"].toObject();
  EXPECT_EQ(purchase["lines"][0]["length"].toDouble(), 2440);
  EXPECT_EQ(purchase["boardEnds"][0].toDouble(), 1290);

  // An inch report says nothing of its unit, as before.
  const std::string inches = written(computeReport(test::exampleRecord()), writeJsonReport);
  // An inch report writes no "unit" key at all, rather than writing "in".
  EXPECT_EQ(inches.find("\"unit\""), std::string::npos);
}

// The shown unit converts every list to the nearest step, thickness in the captions included,
// and lays the parts out again on the stock of that unit.
TEST_F(MillimetreReport, ReportInTheOtherUnit) {
  const CutListReport inches = computeReport(test::exampleRecord());
  const SheetStock metric = sheetStock(defaultSheetSettings(kMm));
  // Each value is rounded to one decimal place. 6 in gives 152.4, 1/2 gives 12.7, 4 gives 101.6
  // and 5 1/2 gives 139.7. For 3 3/8, the exact 85.725 becomes 85.7.
  const CutListReport shown = reportIn(inches, kMm, metric);
  EXPECT_EQ(shown.unit, kMm);
  EXPECT_EQ(shown.bins.front().width, "152.4");
  EXPECT_EQ(shown.parts[0].list.detail, "12.7 Pine");
  EXPECT_EQ(shown.parts[0].list.lines[0], (CutLine{"10", "101.6", "139.7"}));
  EXPECT_EQ(shown.parts[4].list.lines[0], (CutLine{"3", "85.7", "139.7"}));  // 3 3/8 x 5 1/2
  ASSERT_EQ(shown.sheets.size(), 2u);
  EXPECT_EQ(shown.sheets[0].parts[0].length, 1016);

  // And back to inches: to the nearest 64th, so whole 64ths come back as they were.
  const CutListReport again = reportIn(shown, LengthUnit::Inches, sheetStock(SheetSettings{}));
  // 12.7 mm and 139.7 mm are exact 64ths (1/2 and 5 1/2), so the round trip gives the original
  // text back unchanged.
  EXPECT_EQ(again.parts[0].list.detail, "1/2 Pine");
  EXPECT_EQ(again.parts[0].list.lines[0], (CutLine{"10", "4", "5 1/2"}));
  EXPECT_EQ(written(again, writeTextReport), written(inches, writeTextReport));
}

TEST_F(MillimetreReport, TheCommandShowsAProjectInEitherUnit) {
  const std::string inchWall = writeProject(test::exampleRecord(), "wall.dat");
  // The project's own unit asked for: byte for byte what it always printed.
  for (const std::vector<std::string>& plain :
       {std::vector<std::string>{inchWall}, {"--csv", inchWall}, {"--json", inchWall}}) {
    ASSERT_EQ(run(plain), 0) << err.str();
    const std::string before = out.str();
    std::vector<std::string> asked = plain;
    // Asking for the project's own unit must not change a single byte of the output, in any of the
    // three formats.
    asked.insert(asked.begin(), {"--units", "in"});
    ASSERT_EQ(run(asked), 0) << err.str();
    EXPECT_EQ(out.str(), before) << plain.front();
  }

  // Inches shown in millimetres, with the metric stock and options read in millimetres.
  ASSERT_EQ(run({"--units", "mm", "--kerf", "3.5", inchWall}), 0) << err.str();
  // The `--kerf` value 3.5 is taken as millimetres, and the sheet defaults switch to the metric
  // 2440 x 1220.
  EXPECT_EQ(out.str().rfind("Sizes in millimetres\n\nBins Required\n3\t152.4\n", 0), 0u)
      << out.str();
  EXPECT_NE(out.str().find("Sides: \n12.7 Pine\n10 @ 101.6 x 139.7\n"), std::string::npos);
  EXPECT_NE(out.str().find("Sheet 2440 x 1220, kerf 3.5, trim 0;"), std::string::npos);
  // 3/4 in is 19.05, printed 19.1. The 4 1/8 board is 104.775, printed 104.8, and its 96 length is
  // 2438.4.
  EXPECT_NE(out.str().find("Batten Stock:\n19.1 Oak\n1 @ 104.8 x 2438.4\n"), std::string::npos)
      << out.str();
  // The sheet option gives length x width @ price and the board option gives length @ price. Both
  // are read in millimetres, and the prices print as 7.00 and so on.
  ASSERT_EQ(
      run({"--units", "mm", "--sheet", "1220x610@20", "--board", "2400@7", "--csv", inchWall}), 0)
      << err.str();
  EXPECT_NE(out.str().find("Sheets,1,1220,1220,610,610,12.7 Pine,,\r\n"), std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("Purchase,1,104.8,104.8,2400,2400,19.1 Oak,7.00,7.00\r\n"),
            std::string::npos)
      << out.str();
  // A tape text is no millimetre measurement.
  EXPECT_EQ(run({"--units", "mm", "--kerf", "1/8", inchWall}), 2);
  // A fraction is refused once the unit is millimetres: exit code 2 with a message naming the
  // option.
  EXPECT_NE(err.str().find("Kerf: \"1/8\" is not a measurement in millimetres"), std::string::npos)
      << err.str();
  // Only "in" and "mm" are accepted. An unknown unit and an empty one both fail with the usage
  // hint.
  for (const char* bad : {"cm", ""}) {
    EXPECT_EQ(run({"--units", bad, inchWall}), 2) << bad;
    EXPECT_NE(err.str().find("--units takes in or mm"), std::string::npos) << err.str();
  }

  // A millimetre project in its own unit, and shown in inches.
  const COM_BINREC record = test::metricRecord();
  // A project saved in millimetres needs no `--units` flag to print in millimetres.
  const std::string metricWall = writeProject(record, "metric.dat");
  ASSERT_EQ(run({metricWall}), 0) << err.str();
  EXPECT_EQ(out.str().rfind("Sizes in millimetres\n", 0), 0u) << out.str();
  for (const char* list :
       {"Sides: \n12 Birch\n4 @ 150 x 188\n", "Back: \n12 Birch\n1 @ 150 x 226.5\n1 @ 150 x 276\n",
        "Base: \n12 Birch\n1 @ 176 x 226.5\n1 @ 176 x 276\n"}) {
    EXPECT_NE(out.str().find(list), std::string::npos) << list << "\n---\n" << out.str();
  }
  EXPECT_FALSE(hasFraction(out.str())) << out.str();
  EXPECT_NE(out.str().find("Sheet 2440 x 1220, kerf 3, trim 0;"), std::string::npos);
  ASSERT_EQ(run({"--csv", metricWall}), 0) << err.str();
  EXPECT_NE(out.str().find("Back,1,150,150,226.5,226.5,12 Birch,"), std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("Bins Required,1,250.5,250.5,"), std::string::npos) << out.str();
  ASSERT_EQ(run({"--json", metricWall}), 0) << err.str();
  EXPECT_NE(out.str().find("\"unit\": \"mm\""), std::string::npos);
  // Shown in inches, the report has no "Sizes in" header, the same as a project saved in inches.
  ASSERT_EQ(run({"--units", "in", metricWall}), 0) << err.str();
  EXPECT_EQ(out.str().find("Sizes in"), std::string::npos);
  // 150 mm is 5.906 in, 188 mm 7.402 in; 12 mm 0.472 in: to the nearest 64th.
  EXPECT_NE(out.str().find("15/32 Birch\n4 @ 5 29/32 x 7 13/32\n"), std::string::npos) << out.str();
  // 226.5 mm is 8.917 in: 8 59/64.
  EXPECT_NE(out.str().find("1 @ 5 29/32 x 8 59/64\n"), std::string::npos) << out.str();
  // In inches the stock falls back to the inch defaults of 96 x 48 with a 1/8 kerf.
  EXPECT_NE(out.str().find("Sheet 96 x 48, kerf 1/8, trim 0;"), std::string::npos);
}

}  // namespace
}  // namespace hm
