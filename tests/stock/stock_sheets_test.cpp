#include "stock/stock_sheets.h"
#include "core/settings_store.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace hm {
namespace {

// Stock values typed into the settings file by hand, without the quotes the program writes.
TEST(SheetSettingsFile, UnquotedValuesAreReadOrReportedNeverReplaced) {
  test::TempFolder dir;
  setSettingsFolder(dir.path());
  const QString file = openSettingsStore()->fileName();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
  const auto load = [&](const QByteArray& stock) {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(R"({"Stock": )" + stock + "}");
    f.close();
    return loadSheetSettings();
  };

  const SheetSettings numbers =
      load(R"({"SheetLength": 60, "SheetWidth": 30, "Kerf": 0.125, "Trim": 0})");
  EXPECT_EQ(numbers.length, "60");
  EXPECT_EQ(numbers.width, "30");
  EXPECT_EQ(numbers.kerf, "0.125");
  EXPECT_EQ(numbers.trim, "0");
  EXPECT_EQ(sheetSettingsFault(numbers), "");
  EXPECT_EQ(sheetStock(numbers).length, 60 * 64);
  EXPECT_EQ(sheetStock(numbers).kerf, 8);

  // What cannot be a length is reported by its name, as a typed text would be.
  const SheetSettings word = load(R"({"SheetLength": true})");
  EXPECT_EQ(word.length, "true");
  EXPECT_NE(sheetSettingsFault(word).find("Sheet length"), std::string::npos)
      << sheetSettingsFault(word);
}

// The heading tells the user when the count may be above the least there is, and by how much.
TEST(SheetHeading, NamesTheLowerBoundOnlyWhenTheCountIsAboveIt) {
  const SheetStock stock{96 * 64, 48 * 64, 8, 0, true};
  const struct {
    std::size_t sheets, bound;
    const char* heading;
  } cases[] = {{7, 6, "1/2 Pine: 7 sheets of 96 x 48 (at least 6)"},
               {2, 2, "1/2 Pine: 2 sheets of 96 x 48"},
               {1, 1, "1/2 Pine: 1 sheet of 96 x 48"},
               {3, 0, "1/2 Pine: 3 sheets of 96 x 48"}};  // no bound known
  for (const auto& c : cases) {
    MaterialSheets m;
    m.material = "1/2 Pine";
    m.plan.sheets.resize(c.sheets);
    m.plan.lowerBound = c.bound;
    EXPECT_EQ(sheetHeading(m, stock), c.heading);
  }
}

}  // namespace
}  // namespace hm
