#include "cutlist/tfm_sheet_layouts.h"
#include "core/settings_store.h"
#include "parts/cut_lists.h"
#include "stock/catalogue.h"
#include "support/example_record.h"
#include "support/fake_services.h"
#include "support/temp_folder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace hm {
namespace {

std::vector<NamedCutList> exampleLists() {
  const COM_BINREC record = test::exampleRecord();
  const BinSpecs specs = ShowSpecs(record);
  const BinsRequired bins = ShowBins(record.COM_BINVALS);
  return {{"Side", ShowSides(specs, bins)},
          {"Front", ShowFronts(specs, bins)},
          {"Back", ShowBacks(specs, bins)},
          {"Base", ShowBases(specs, bins)},
          {"Divider", ShowDividers(specs, bins)}};
}

class SheetLayoutsWindowTest : public ::testing::Test {
 protected:
  SheetLayoutsWindowTest() { setSettingsFolder(settingsFolder.path()); }

  void enter(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->editingFinished();
  }

  test::TempFolder settingsFolder;
  test::FakeServices fakes;
};

// A sheet size kept by an earlier version, before any price list was saved, is still the sheet.
TEST_F(SheetLayoutsWindowTest, ShowsEveryMaterialWithTheStoredSettings) {
  SheetSettings stored;
  stored.length = "48";
  stored.width = "24";
  saveSheetSettings(stored);
  Tfm_SheetLayouts w(exampleLists());
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Sheet Layouts"));
  EXPECT_EQ(w.edKerf->text(), QStringLiteral("1/8"));
  // The fronts keep their grain unless the user says otherwise.
  for (std::size_t k = 0; k < w.cbGrain.size(); ++k) {
    EXPECT_EQ(w.cbGrain[k]->isChecked(), k == 1) << kGrainKinds[k];
  }
  EXPECT_EQ(w.lbSummary->text(),
            QStringLiteral("1/2 Pine: 1 sheet of 48 x 24\n1/4 Ply: 1 sheet of 48 x 24\n"
                           "Sheet 48 x 24, kerf 1/8, trim 0; parts may turn across the grain "
                           "except Front"));
  ASSERT_EQ(w.layouts().size(), 2u);
  EXPECT_EQ(w.edKerf->accessibleName(), QStringLiteral("Kerf"));
  // The drawing is as tall as its sheets need, so that the scroll area reaches every one.
  EXPECT_GT(w.pbSheets->heightForWidth(700), 2 * 700 * 24 / 48 * 2 / 3);
}

TEST_F(SheetLayoutsWindowTest, BadEntriesAreToldAndKeptGoodOnesSavedAndLaidOut) {
  Tfm_SheetLayouts w(exampleLists());
  w.show();
  const struct {
    QLineEdit* edit;
    const char* typed;
    const char* message;
  } bad[] = {
      {w.edKerf, "1/3", "Kerf: \"1/3\" is not a tape measurement"},
      {w.edKerf, "abc", "Kerf: \"abc\" is not a valid number"},
      {w.edTrim, "-1", "Trim: \"-1\" cannot be below 0"},
      {w.edTrim, "24", "Trim: \"24\" leaves nothing of the sheet"},
  };
  for (const auto& b : bad) {
    fakes.dialogs.clear();
    enter(b.edit, QString::fromLatin1(b.typed));
    EXPECT_EQ(fakes.dialogs.texts(QStringLiteral("message")),
              QStringList{QString::fromLatin1(b.message)});
    EXPECT_EQ(b.edit->text(), QString::fromLatin1(b.typed));  // nothing typed is lost
    EXPECT_EQ(loadSheetSettings(), SheetSettings{});          // nor saved
    b.edit->setText(QStringLiteral("0"));
  }
  fakes.dialogs.clear();
  enter(w.edTrim, QStringLiteral("0"));
  enter(w.edKerf, QStringLiteral("0"));
  enter(w.edTrim, QStringLiteral(".25"));
  EXPECT_TRUE(fakes.dialogs.shown.empty());
  EXPECT_EQ(w.edTrim->text(), QStringLiteral("1/4"));  // the tape's own form
  const SheetSettings saved = loadSheetSettings();
  EXPECT_EQ(saved.trim, "1/4");
  EXPECT_EQ(saved.kerf, "0");
  EXPECT_NE(w.lbSummary->text().indexOf(QStringLiteral("kerf 0, trim 1/4")), -1)
      << w.lbSummary->text().toStdString();

  // Every kind keeping its grain: every part has its first size along the sheet's length.
  for (QCheckBox* box : w.cbGrain) {
    if (!box->isChecked()) box->click();
  }
  EXPECT_EQ(loadGrainRules(), allKeep());
  for (const MaterialSheets& m : w.layouts()) {
    for (const SheetLayout& sheet : m.plan.sheets) {
      for (const PlacedPart& p : sheet.parts) EXPECT_FALSE(p.rotated);
    }
  }
  // Only the fronts: they never turn, whatever the others do.
  for (QCheckBox* box : w.cbGrain) {
    if (box != w.cbGrain[1]) box->click();
  }
  GrainRules frontsOnly;
  frontsOnly.keep = {false, true, false, false, false};
  EXPECT_EQ(loadGrainRules(), frontsOnly);
  for (const MaterialSheets& m : w.layouts()) {
    for (const SheetLayout& sheet : m.plan.sheets) {
      for (const PlacedPart& p : sheet.parts) {
        if (m.parts[p.part].name == "Front") {
          EXPECT_FALSE(p.rotated);
        }
      }
    }
  }
}

TEST_F(SheetLayoutsWindowTest, TheOldTurningSwitchOffKeepsEveryGrain) {
  SheetSettings stored;
  stored.rotate = false;
  saveSheetSettings(stored);
  Tfm_SheetLayouts w(exampleLists());
  for (QCheckBox* box : w.cbGrain) EXPECT_TRUE(box->isChecked());
  w.cbGrain[3]->click();  // bases may turn now, and the old switch no longer holds them
  EXPECT_TRUE(loadSheetSettings().rotate);
  EXPECT_FALSE(loadGrainRules().keep[3]);
}

TEST_F(SheetLayoutsWindowTest, PartsTooLargeAreNamedNotDropped) {
  SheetSettings stored;
  stored.length = "5";
  stored.width = "5";
  saveSheetSettings(stored);
  Tfm_SheetLayouts w(exampleLists());
  ASSERT_FALSE(w.layouts().empty());
  std::vector<std::string> named;
  for (const MaterialSheets& m : w.layouts()) {
    for (const std::string& line : tooLargeLines(m)) named.push_back(line);
  }
  EXPECT_NE(std::find(named.begin(), named.end(), "Side: 10 @ 4 x 5 1/2"), named.end());
  EXPECT_NE(std::find(named.begin(), named.end(), "Base: 1 @ 5 x 11"), named.end());
}

// The sheets drawn are the sheets bought: each material on the sizes Stock and Prices offers it,
// and a change made there is laid out once that window closes.
TEST_F(SheetLayoutsWindowTest, LaysOutTheSizesBoughtAndFollowsStockAndPrices) {
  StockCatalogue shop;
  shop.materials = {{"", {{30 * 64, 30 * 64, kNoPrice}}}, {"1/2 Pine", {{60 * 64, 60 * 64, 4000}}}};
  shop.boards = defaultCatalogue().boards;
  saveCatalogue(shop);
  Tfm_SheetLayouts w(exampleLists());
  EXPECT_EQ(w.lbSummary->text(),
            QStringLiteral("1/2 Pine: 1 sheet of 60 x 60\n1/4 Ply: 1 sheet of 30 x 30\n"
                           "Sheets 60 x 60 and 30 x 30, kerf 1/8, trim 0; parts may turn across "
                           "the grain except Front"));
  ASSERT_EQ(w.layouts().size(), 2u);
  EXPECT_EQ(sheetStockOf(w.layouts()[0], 0, sheetStock(SheetSettings{})).length, 60 * 64);

  // Stock and Prices opened from here: a second, cheaper pine size bought and laid out at once.
  fakes.modal.scripts.push_back([&](QWidget& prices) {
    EXPECT_EQ(prices.objectName(), QStringLiteral("Tfm_StockPrices"));
    shop.materials[1].sheets.push_back({24 * 64, 24 * 64, 500});
    saveCatalogue(shop);
    return 0;
  });
  w.btnStockPrices->click();
  EXPECT_EQ(fakes.modal.ran, std::vector<QString>{QStringLiteral("Tfm_StockPrices")});
  const MaterialSheets& pine = w.layouts()[0];
  ASSERT_FALSE(pine.plan.sheets.empty());
  for (std::size_t s = 0; s < pine.plan.sheets.size(); ++s) {
    EXPECT_EQ(sheetStockOf(pine, s, sheetStock(SheetSettings{})).length, 24 * 64);
  }
  EXPECT_TRUE(w.lbSummary->text().startsWith(QStringLiteral("1/2 Pine: ")));
  EXPECT_NE(w.lbSummary->text().indexOf(QStringLiteral(" of 24 x 24")), -1);
}

// The bin parts of a millimetre project: H 150, D 200, T 12, bins 300 and 250.5 wide.
std::vector<NamedCutList> metricLists() {
  return {{"Side", {"Sides: ", "12 Birch", {{"4", "150", "188"}}}},
          {"Front", {"Front: ", "12 Birch", {{"1", "75", "300"}, {"1", "75", "250.5"}}}},
          {"Back", {"Back: ", "12 Birch", {{"1", "150", "276"}, {"1", "150", "226.5"}}}},
          {"Base", {"Base: ", "12 Birch", {{"1", "176", "276"}, {"1", "176", "226.5"}}}},
          {"Divider", {"Dividers:", "N/A", {}}}};
}

TEST_F(SheetLayoutsWindowTest, AMillimetreProjectShowsAndTakesMillimetres) {
  constexpr LengthUnit kMm = LengthUnit::Millimetres;
  Tfm_SheetLayouts w(metricLists(), kMm);
  EXPECT_EQ(w.edKerf->text(), QStringLiteral("3"));
  EXPECT_NE(w.lbSummary->text().indexOf(QStringLiteral("12 Birch: 1 sheet of 2440 x 1220")), -1)
      << w.lbSummary->text().toStdString();
  EXPECT_NE(w.lbSummary->text().indexOf(QStringLiteral("Sheet 2440 x 1220, kerf 3, trim 0")), -1);
  // The unit is named beside the fields.
  const auto labels = w.findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const QLabel* l) {
    return l->buddy() == w.edKerf && l->text() == QStringLiteral("&Kerf (mm):");
  }));

  // A decimal comma or an inch value is taken and written in its normal form, and saved marked.
  enter(w.edKerf, QStringLiteral("3,5"));
  EXPECT_EQ(w.edKerf->text(), QStringLiteral("3.5"));
  enter(w.edTrim, QStringLiteral("1/4\""));
  EXPECT_EQ(w.edTrim->text(), QStringLiteral("6.4"));
  EXPECT_TRUE(fakes.dialogs.shown.empty());
  EXPECT_EQ(loadSheetSettings(kMm).kerf, "3.5");
  EXPECT_EQ(openSettingsStore()->value(QStringLiteral("Stock/Kerf")).toString(),
            QStringLiteral("3.5 mm"));
  EXPECT_EQ(w.layouts().front().unit, kMm);

  // A tape text is no millimetre measurement: told, and the edit keeps it.
  enter(w.edKerf, QStringLiteral("1 1/2"));
  EXPECT_EQ(fakes.dialogs.texts(QStringLiteral("message")).size(), 1);
  EXPECT_EQ(w.edKerf->text(), QStringLiteral("1 1/2"));
  EXPECT_EQ(loadSheetSettings(kMm).kerf, "3.5");
}

// Not a check: the README's picture of the window, taken when scripts/docs-sheet-pictures asks.
TEST_F(SheetLayoutsWindowTest, PictureForTheReadme) {
  const QByteArray shot = qgetenv("HOLLOWMERE_SHOT");
  if (shot.isEmpty()) GTEST_SKIP() << "HOLLOWMERE_SHOT not set";
  // The pine bought in 24 x 24 sheets, everything else in 96 x 48.
  StockCatalogue shop = defaultCatalogue();
  shop.materials.push_back({"1/2 Pine", {{24 * 64, 24 * 64, 800}}});
  saveCatalogue(shop);
  Tfm_SheetLayouts picture(exampleLists());
  picture.resize(900, 700);
  picture.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(picture.grab().save(QString::fromLocal8Bit(shot)));
}

}  // namespace
}  // namespace hm
