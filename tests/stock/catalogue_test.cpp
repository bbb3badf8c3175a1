/*
 * Tests the stock catalogue: exact reading and writing of prices, the fallback from an unknown
 * material to the unnamed default entry, a text form that round-trips and names the failing line,
 * and saving and loading through the settings folder and through files. The fixture points the
 * settings store at a temporary folder before each stored test and clears it afterwards. Grain
 * rules are also checked, including the older Rotate switch.
 */
#include "stock/catalogue.h"
#include "core/settings_store.h"
#include "stock/grain.h"
#include "support/temp_folder.h"
#include "support/write_failure.h"

#include <gtest/gtest.h>

namespace hm {
namespace {

// Multiplies whole inches by 64: in(96) is 6144, and in(120) + 32 adds half of one in() step.
constexpr std::int64_t in(std::int64_t units) { return units * 64; }

// The first material has an empty name and a sheet with no price, and it serves as the default
// entry. The board list mixes a priced board with a priceless one of fractional length, so a round
// trip covers kNoPrice and the half step.
StockCatalogue shopList() {
  return StockCatalogue{{{"", {{in(96), in(48), kNoPrice}}},
                         {"1/2 Birch ply", {{in(60), in(60), 4250}, {in(60), in(30), 2300}}},
                         {"1/4 Hardboard", {{in(96), in(48), 1999}}}},
                        {{in(96), 725}, {in(120) + 32, kNoPrice}}};
}

TEST(Catalogue, PricesAreReadExactlyOrRefusedWithTheReason) {
  struct Case {
    const char* text;
    std::int64_t cents;
    const char* fault;  // part of the message, "" for none
  };
  // An empty text is "no price" without a fault, while "0" is a real price of 0 cents. A third
  // decimal is refused rather than rounded, and twenty digits overflow into "too high".
  for (const Case c :
       {Case{"42.50", 4250, ""}, Case{" 42 ", 4200, ""}, Case{"0.5", 50, ""},
        Case{"", kNoPrice, ""}, Case{"0", 0, ""}, Case{"42,50", kNoPrice, "not a price"},
        Case{"-3", kNoPrice, "not a price"}, Case{"1.234", kNoPrice, "two decimals"},
        Case{"1.2.3", kNoPrice, "not a price"}, Case{".", kNoPrice, "not a price"},
        Case{"99999999999999999999", kNoPrice, "too high"}, Case{"$5", kNoPrice, "not a price"}}) {
    const PriceRead read = readPrice("Price", c.text);
    EXPECT_EQ(read.cents, c.cents) << c.text;
    // A non-empty expected fault must appear somewhere in the message. The message must also begin
    // with the label and an opening quote, which is what rfind at position 0 tests.
    if (*c.fault) {
      EXPECT_NE(read.fault.find(c.fault), std::string::npos) << c.text << ": " << read.fault;
      EXPECT_EQ(read.fault.rfind("Price: \"", 0), 0u) << read.fault;
    } else {
      EXPECT_EQ(read.fault, "") << c.text;
    }
  }
  EXPECT_EQ(readPrice("Price", "42,50", ',').cents, 4250);  // the locale's decimal comma
  // Cents are padded to two digits, so 4205 gives "42.05" and not "42.5".
  EXPECT_EQ(priceText(4205), "42.05");
  EXPECT_EQ(priceText(kNoPrice), "");
}

TEST(Catalogue, MaterialsFallBackToTheDefaultEntry) {
  const StockCatalogue c = shopList();
  // The lookup trims the name's surrounding spaces, and "3/4 Pine", which is not listed, gets the
  // default entry's 96 x 48 sheet.
  EXPECT_EQ(sheetsFor(c, " 1/2 Birch ply ").size(), 2u);
  EXPECT_EQ(sheetsFor(c, "3/4 Pine").front().length, in(96));
  StockCatalogue noDefault = c;
  // The unnamed entry is the first, so erasing it leaves unknown materials with no sheets at all.
  noDefault.materials.erase(noDefault.materials.begin());
  EXPECT_TRUE(sheetsFor(noDefault, "3/4 Pine").empty());
}

TEST(Catalogue, TextRoundTripAndFaultsNameTheLine) {
  const StockCatalogue c = shopList();
  const CatalogueRead back = readCatalogueText(catalogueText(c));
  EXPECT_EQ(back.fault, "");
  EXPECT_EQ(back.catalogue, c);

  struct Case {
    const char* text;
    const char* fault;
  };
  for (const Case bad :
       {Case{"", "empty"}, Case{"sheet\tx\t96\t48\t\n", "line 1: not a Hollowmere stock catalogue"},
        Case{"Hollowmere stock catalogue\nsheet\tx\t96\t4x8\t1\nboard\t96\t\n",
             "line 2: Sheet width"},
        Case{"Hollowmere stock catalogue\nboard\t96\tcheap\n", "line 2: Price"},
        Case{"Hollowmere stock catalogue\n# a note\nboard\t0\t1\n", "line 3: Board length"},
        Case{"Hollowmere stock catalogue\nplank\t96\n", "line 2: expected"},
        Case{"Hollowmere stock catalogue\nsheet\tx\t96\t48\t\n", "give at least one board"},
        Case{"Hollowmere stock catalogue\nboard\t96\t1\nboard\t96\t2\n", "listed twice"}}) {
    const CatalogueRead read = readCatalogueText(bad.text);
    EXPECT_NE(read.fault.find(bad.fault), std::string::npos) << bad.text << " -> " << read.fault;
    // Any fault yields an empty catalogue, never a partly read one.
    EXPECT_EQ(read.catalogue, StockCatalogue{});
  }
}

class CatalogueStore : public ::testing::Test {
 protected:
  void SetUp() override { setSettingsFolder(settings.path()); }
  void TearDown() override { setSettingsFolder(QString()); }
  test::TempFolder settings;
  test::TempFolder files;
};

TEST_F(CatalogueStore, SettingsAndFileRoundTrip) {
  // With nothing stored yet, loading gives the default catalogue.
  EXPECT_EQ(loadCatalogue(), defaultCatalogue());
  saveCatalogue(shopList());
  EXPECT_EQ(loadCatalogue(), shopList());

  const std::string path = files.file(QStringLiteral("prices.txt")).toStdString();
  EXPECT_EQ(exportCatalogue(path, shopList()), std::nullopt);
  const CatalogueRead read = importCatalogue(path);
  EXPECT_EQ(read.fault, "");
  EXPECT_EQ(read.catalogue, shopList());
}

TEST_F(CatalogueStore, AFailedExportLeavesTheOldFileAndABadImportSaysWhy) {
  const std::string path = files.file(QStringLiteral("prices.txt")).toStdString();
  files.write(QStringLiteral("prices.txt"), "old");
  {
    // While this object lives, writes fail. The message must name the path, and the existing file
    // must keep its content.
    test::WritesFail full;
    const auto failed = exportCatalogue(path, shopList());
    ASSERT_TRUE(failed.has_value());
    EXPECT_NE(failed->find(path), std::string::npos);
  }
  EXPECT_EQ(files.read(QStringLiteral("prices.txt")), "old");
  // A path below a regular file cannot be written.
  EXPECT_TRUE(exportCatalogue(path + "/under-a-file.txt", shopList()).has_value());

  const CatalogueRead read = importCatalogue(path);
  EXPECT_NE(read.fault.find(path + ": line 1"), std::string::npos) << read.fault;
  EXPECT_NE(importCatalogue(files.path().toStdString()).fault, "");  // a folder
}

TEST_F(CatalogueStore, GrainRulesDefaultKeepFrontsAndReadTheOldSwitch) {
  const GrainRules defaults;
  EXPECT_TRUE(defaults.keeps("Front"));
  EXPECT_FALSE(defaults.keeps("Side"));
  EXPECT_FALSE(defaults.keeps("Base"));
  EXPECT_EQ(loadGrainRules(), defaults);
  // With the old Rotate switch stored as false, every part keeps its grain.
  SetRegB(QStringLiteral("Stock"), QStringLiteral("Rotate"), false);  // nothing turned, once
  EXPECT_EQ(loadGrainRules(), allKeep());
  GrainRules mine;
  // Plural lower-case names ("bases") and singular names ("Front") are both accepted. An unknown
  // part ("Lid") or an unknown setting ("sideways") returns false.
  ASSERT_TRUE(setGrainRule(mine, "bases=keep"));
  ASSERT_TRUE(setGrainRule(mine, "Front=turn"));
  EXPECT_FALSE(setGrainRule(mine, "Lid=keep"));
  EXPECT_FALSE(setGrainRule(mine, "Side=sideways"));
  saveGrainRules(mine);
  EXPECT_EQ(loadGrainRules(), mine);
  EXPECT_EQ(grainText(mine),
            "Sides may turn, fronts may turn, backs may turn, bases keep their grain, "
            "dividers may turn");
}

}  // namespace
}  // namespace hm
