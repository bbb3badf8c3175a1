#include "core/settings_store.h"
#include "stock/catalogue.h"
#include "stock/purchase.h"
#include "stock/stock_sheets.h"
#include "support/temp_folder.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace hm {
namespace {

constexpr LengthUnit kMm = LengthUnit::Millimetres;
constexpr LengthUnit kIn = LengthUnit::Inches;
constexpr std::int64_t mm(std::int64_t millimetres) { return millimetres * 10; }

class MillimetreSettings : public ::testing::Test {
 protected:
  MillimetreSettings() { setSettingsFolder(folder.path()); }
  ~MillimetreSettings() override { setSettingsFolder(QString()); }
  QString stored(const char* name) {
    return openSettingsStore()->value(QStringLiteral("Stock/") + QLatin1String(name)).toString();
  }
  test::TempFolder folder;
};

TEST(MillimetreStock, SettingsAreReadExactlyInTenthsOrRefusedWithTheReason) {
  struct Case {
    const char* label;
    const char* text;
    std::int64_t tenths;  // when there is no fault
    const char* fault;
  };
  for (const Case c :
       {Case{kSheetLengthLabel, "2440", mm(2440), ""}, Case{kKerfLabel, "3.5", 35, ""},
        Case{kKerfLabel, "3,5", 35, ""},    // a decimal comma in a single value
        Case{kKerfLabel, "1/8\"", 32, ""},  // inches with their mark, converted
        Case{kSheetWidthLabel, "1220 mm", mm(1220), ""},
        Case{kKerfLabel, "3.25", 0, "is not a measurement in millimetres"},
        Case{kKerfLabel, "1/8", 0, "is not a measurement in millimetres"},
        Case{kTrimLabel, "-1", 0, "cannot be below 0"},
        Case{kSheetLengthLabel, "0", 0, "larger than 0"},
        Case{kSheetLengthLabel, "999999999", 0, "too large"},
        Case{kTrimLabel, "", 0, "enter a measurement"}}) {
    SheetSettings s = defaultSheetSettings(kMm);
    (std::string_view(c.label) == kSheetLengthLabel  ? s.length
     : std::string_view(c.label) == kSheetWidthLabel ? s.width
     : std::string_view(c.label) == kKerfLabel       ? s.kerf
                                                     : s.trim) = c.text;
    const std::string fault = sheetSettingsFault(s);
    if (*c.fault) {
      EXPECT_NE(fault.find(c.fault), std::string::npos) << c.text << ": " << fault;
      continue;
    }
    ASSERT_EQ(fault, "") << c.text;
    const SheetStock stock = sheetStock(s);
    const std::int64_t got = std::string_view(c.label) == kSheetLengthLabel  ? stock.length
                             : std::string_view(c.label) == kSheetWidthLabel ? stock.width
                             : std::string_view(c.label) == kKerfLabel       ? stock.kerf
                                                                             : stock.trim;
    EXPECT_EQ(got, c.tenths) << c.text;
  }
  const SheetStock usual = sheetStock(defaultSheetSettings(kMm));
  EXPECT_EQ(usual.length, mm(2440));
  EXPECT_EQ(usual.width, mm(1220));
  EXPECT_EQ(usual.kerf, mm(3));
  EXPECT_EQ(usual.trim, 0);
  // The inch settings are what they always were.
  EXPECT_EQ(defaultSheetSettings(kIn), SheetSettings{});
}

TEST_F(MillimetreSettings, EachStoredValueKeepsItsUnitAndIsConvertedForTheOther) {
  // Nothing stored: the usual sheets of the project's unit.
  EXPECT_EQ(loadSheetSettings(kMm), defaultSheetSettings(kMm));
  EXPECT_EQ(loadStudSpacing(kMm), "400");
  EXPECT_EQ(loadPurchaseSettings(kMm).studSpacing, mm(400));
  EXPECT_EQ(loadCatalogue(kMm), defaultCatalogue(kMm));

  // An inch user's settings are stored exactly as before, and read in millimetres converted.
  SheetSettings inches;
  inches.kerf = "3/16";
  saveSheetSettings(inches);
  saveStudSpacing("16");
  EXPECT_EQ(stored("SheetLength"), "96");
  EXPECT_EQ(stored("Kerf"), "3/16");
  EXPECT_EQ(stored("StudSpacing"), "16");
  EXPECT_EQ(loadSheetSettings(kIn), inches);
  const SheetSettings metric = loadSheetSettings(kMm);
  EXPECT_EQ(metric.length, "2438.4");
  EXPECT_EQ(metric.width, "1219.2");
  EXPECT_EQ(metric.kerf, "4.8");  // 4.7625 to the nearest 0.1
  EXPECT_EQ(metric.unit, kMm);
  EXPECT_EQ(loadStudSpacing(kMm), "406.4");

  // Millimetres are stored marked, read back as typed, and in inches to the nearest 64th.
  SheetSettings typed = defaultSheetSettings(kMm);
  typed.kerf = "3.2";
  typed.rotate = false;
  saveSheetSettings(typed);
  saveStudSpacing("600", kMm);
  EXPECT_EQ(stored("SheetLength"), "2440 mm");
  EXPECT_EQ(stored("Kerf"), "3.2 mm");
  EXPECT_EQ(loadSheetSettings(kMm), typed);
  const SheetSettings back = loadSheetSettings(kIn);
  EXPECT_EQ(back.length, "96 1/16");
  EXPECT_EQ(back.width, "48 1/32");
  EXPECT_EQ(back.kerf, "1/8");
  EXPECT_FALSE(back.rotate);
  EXPECT_EQ(loadStudSpacing(kIn), "23 5/8");
  EXPECT_EQ(loadStudSpacing(kMm), "600");

  // An inch project saving what it read leaves the millimetres stored as they were, so that
  // nothing drifts by going back and forth; what it changed is stored in inches.
  SheetSettings inInches = loadSheetSettings(kIn);
  inInches.kerf = "1/16";
  saveSheetSettings(inInches);
  saveStudSpacing(loadStudSpacing(kIn));
  EXPECT_EQ(stored("SheetLength"), "2440 mm");
  EXPECT_EQ(stored("StudSpacing"), "600 mm");
  EXPECT_EQ(stored("Kerf"), "1/16");

  // A stored text that is no measurement is reported, never replaced unseen.
  openSettingsStore()->setValue(QStringLiteral("Stock/Trim"), QStringLiteral("abc mm"));
  EXPECT_EQ(loadSheetSettings(kMm).trim, "abc");
  EXPECT_NE(sheetSettingsFault(loadSheetSettings(kMm)).find("Trim"), std::string::npos);
}

TEST_F(MillimetreSettings, CatalogueHoldsItsUnitWithEverySize) {
  const StockCatalogue metric{{{"", {{mm(2440), mm(1220), 5500}, {mm(2500), 12505, kNoPrice}}},
                               {"12 Birch ply", {{mm(1525), mm(1525), 4250}}}},
                              {{mm(2400), 725}, {mm(3000), kNoPrice}},
                              kMm};
  const std::string text = catalogueText(metric);
  EXPECT_NE(text.find("sheet\t\t2500 mm\t1250.5 mm\t\n"), std::string::npos) << text;
  EXPECT_NE(text.find("board\t2400 mm\t7.25\n"), std::string::npos) << text;
  const CatalogueRead back = readCatalogueText(text, kMm);
  EXPECT_EQ(back.fault, "");
  EXPECT_EQ(back.catalogue, metric);

  // Each size in its own unit, whatever the unit read into.
  const CatalogueRead mixed = readCatalogueText(
      "Hollowmere stock catalogue\nsheet\t\t96\t48\t\nboard\t2400 mm\t7.25\n", kIn);
  ASSERT_EQ(mixed.fault, "");
  EXPECT_EQ(mixed.catalogue.materials[0].sheets[0].length, 96 * 64);
  EXPECT_EQ(mixed.catalogue.boards[0].length, 6047);  // 94.488 in to the nearest 64th
  const CatalogueRead intoMillimetres =
      readCatalogueText("Hollowmere stock catalogue\nsheet\t\t96\t48\t\nboard\t96\t\n", kMm);
  ASSERT_EQ(intoMillimetres.fault, "");
  EXPECT_EQ(intoMillimetres.catalogue.materials[0].sheets[0].length, 24384);
  // A millimetre size is read exactly: finer than 0.1 mm is refused, naming the line.
  EXPECT_EQ(readCatalogueText("Hollowmere stock catalogue\nboard\t2400.25 mm\t\n", kMm)
                .fault.rfind("line 2: Board length", 0),
            0u);

  // Stored in the settings with its units, loaded in either unit.
  saveCatalogue(metric);
  EXPECT_EQ(loadCatalogue(kMm), metric);
  EXPECT_EQ(loadCatalogue(kIn).boards[0].length, 6047);
  EXPECT_EQ(catalogueIn(metric, kIn), loadCatalogue(kIn));
  EXPECT_EQ(defaultCatalogue(kMm).materials[0].sheets.size(), 2u);
  EXPECT_EQ(defaultCatalogue(kIn), defaultCatalogue());
}

// The lists of a millimetre project (H 150, D 200, T 12, widths 300 and 250.5).
std::vector<NamedCutList> metricLists() {
  return {
      {"Side", {"Sides: ", "12 Birch", {{"4", "150", "188"}}}},
      {"Front", {"Front: ", "12 Birch", {{"1", "75", "300"}, {"1", "75", "250.5"}}}},
      {"Back", {"Back: ", "12 Birch", {{"1", "150", "276"}, {"1", "150", "226.5"}}}},
      {"Base", {"Base: ", "12 Birch", {{"1", "176", "276"}, {"1", "176", "226.5"}}}},
      {"Divider", {"Dividers:", "N/A", {}}},
      {"Batten Material", {"Batten Stock:", "18 Oak", {{"1", "43", "2400"}}}},
      {"Batten (Wall)", {"Batten (Wall):", "18 Oak", {{"1", "43", "3000"}}}},
      {"Batten (Bin)", {"Batten (Bin):", "18 Oak", {{"1", "43", "300"}, {"1", "43", "250.5"}}}}};
}

TEST(MillimetreStock, SheetsAreLaidOutAndNamedInTenths) {
  const SheetStock stock = sheetStock(defaultSheetSettings(kMm));
  std::vector<NamedCutList> binParts = metricLists();
  binParts.resize(5);  // the bin parts, without the battens
  const std::vector<MaterialSheets> sheets = planSheets(binParts, stock, GrainRules{}, kMm);
  ASSERT_EQ(sheets.size(), 1u);
  const MaterialSheets& m = sheets.front();
  EXPECT_EQ(m.unit, kMm);
  EXPECT_EQ(m.parts[2].width, 2505);  // the second front, 75 x 250.5
  EXPECT_EQ(sheetHeading(m, stock), "12 Birch: 1 sheet of 2440 x 1220");
  EXPECT_EQ(sheetSettingsLine(stock, sheets, kMm),
            "Sheet 2440 x 1220, kerf 3, trim 0; parts may turn across the grain except Front");
  const std::vector<std::string> lines = sheetPartLines(m, 0);
  EXPECT_EQ(lines.front(), "Side: 4 @ 150 x 188 - A1, A2, A3, A4");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Back: 1 @ 150 x 226.5 - A8"), lines.end())
      << lines.size();
  for (const CutStep& step : cutSteps(sheetCuts(m, 0, stock), kMm)) {
    EXPECT_EQ(step.text.find('/'), std::string::npos) << step.text;
  }
  EXPECT_EQ(offcutsLine({}, kMm), "Offcuts: none of 150 x 150 or more");
  EXPECT_EQ(offcutsLine({}), "Offcuts: none of 6 x 6 or more");
  EXPECT_EQ(offcutsLine({Offcut{0, 0, 24400, 9455}}, kMm), "Offcuts: 2440 x 945.5");
}

TEST(MillimetreStock, PurchaseCountsMetricKerfLeftoversAndStuds) {
  const StockCatalogue catalogue{{{"", {{mm(2440), mm(1220), 5000}}}}, {{mm(2400), 725}}, kMm};
  const Purchase p = planPurchase(metricLists(), catalogue, SawSettings{mm(3), 0, true},
                                  GrainRules{}, mm(400), kMm);
  EXPECT_EQ(p.unit, kMm);
  ASSERT_TRUE(p.boards);
  // 3000 is longer than a board: two pieces joined over a stud (at 1200 or 1600), each with the
  // saw's 3 mm; and the bin pieces 303 and 253.5.
  ASSERT_TRUE(p.boards->wall);
  EXPECT_TRUE(p.boards->wall->onStuds);
  const std::int64_t joint = p.boards->wall->pieces.front();
  EXPECT_EQ(joint % mm(400), 0) << joint;
  std::vector<std::int64_t> pieces = p.boards->pieces;
  std::sort(pieces.begin(), pieces.end());
  EXPECT_EQ(pieces.front(), 2535);
  EXPECT_EQ(pieces[1], 3030);
  // Board ends of 300 mm or more are kept; less is waste.
  for (const std::int64_t end : p.boards->ends) EXPECT_GE(end, mm(300));
  EXPECT_EQ(usableLeftover(kMm), mm(300));
  EXPECT_EQ(battenKerf(kMm), mm(3));
  EXPECT_EQ(usableLeftover(kIn), kUsableLeftover);

  // A catalogue in inches serves a millimetre purchase, converted.
  const Purchase fromInches = planPurchase(metricLists(), defaultCatalogue(),
                                           SawSettings{30, 0, true}, GrainRules{}, mm(400), kMm);
  ASSERT_FALSE(fromInches.sheets.empty());
  EXPECT_EQ(fromInches.sheets[0].sizes[0].length, 24384);
}

}  // namespace
}  // namespace hm
