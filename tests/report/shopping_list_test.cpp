/*
 * Runs the cutlist command through the fixture's run() with price, grain and output-format
 * options, and checks the shopping list it writes as text, CSV, JSON and PDF. The last test calls
 * buyBoards and shoppingListLines directly. The fixture gives each test its own settings folder
 * and sets the default locale to US English, and its destructor undoes both. withPrices puts one
 * shared price list in front of each command line. csvRows pulls the sheet rows out of the CSV, so
 * the sheets laid out can be compared with the sheets bought.
 */
#include "command_fixture.h"
#include "core/settings_store.h"
#include "report/shopping_list.h"
#include "stock/catalogue.h"
#include "support/example_record.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace hm {
namespace {

// Prices given on the command line for the example wall (1/2 Pine bins, 1/4 Ply dividers,
// 3/4 Oak battens): each material's parts fit one 60 x 60, the cheapest sheet, and all batten
// pieces one 96 board. 40.00 + 40.00 + 7.25, whether or not sizes may mix.
const std::vector<std::string> kPrices{"--sheet", "96x48@55", "--sheet", "60x60@40.00",
                                       "--board", "96@7.25",  "--board", "120@8.99"};

class ShoppingListCommand : public test::CommandFixture {
 protected:
  ShoppingListCommand() {
    // Settings are read from and written to a temporary folder, so no settings from an earlier run
    // can change the report.
    setSettingsFolder(settings.path());
    // The PDF writes money in the default locale, which is why the PDF checks below expect a
    // dollar sign, as in $40.00.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  ~ShoppingListCommand() override {
    // Setting an empty folder and the C locale puts both back before the next test runs.
    setSettingsFolder(QString());
    QLocale::setDefault(QLocale::c());
  }
  std::vector<std::string> withPrices(std::vector<std::string> args) {
    // The prices go in front, so the project path the caller passes stays the last argument.
    args.insert(args.begin(), kPrices.begin(), kPrices.end());
    return args;
  }
  test::TempFolder settings;
};

TEST_F(ShoppingListCommand, PricedInEveryOutputWithItsTotal) {
  const std::string path = writeProject(test::exampleRecord(), "wall.dat");
  ASSERT_EQ(run(withPrices({path})), 0) << err.str();
  const std::string text = out.str();
  EXPECT_NE(text.find("Shopping List\n"
                      "1/2 Pine: 1 x 60 x 60 @ 40.00 = 40.00\n"
                      "1/4 Ply: 1 x 60 x 60 @ 40.00 = 40.00\n"
                      "3/4 Oak, boards 4 1/8 wide: 1 x 96 @ 7.25 = 7.25\n"
                      "Total: 87.25\n"),
            std::string::npos)
      << text;

  ASSERT_EQ(run(withPrices({"--csv", path})), 0);
  // The CSV columns are kind, quantity, width as text and as a decimal, length as text and as a
  // decimal, material, price and amount, and each row ends in CRLF.
  EXPECT_NE(out.str().find("Purchase,1,60,60,60,60,1/2 Pine,40.00,40.00\r\n"), std::string::npos)
      << out.str();
  // The batten board is the last purchase row. The total row leaves every column empty except the
  // amount.
  EXPECT_TRUE(
      out.str().ends_with("Purchase,1,4 1/8,4.125,96,96,3/4 Oak,7.25,7.25\r\n"
                          "Purchase total,,,,,,,,87.25\r\n"));

  ASSERT_EQ(run(withPrices({"--json", path})), 0);
  const std::string json = out.str();
  // This checks the exact key order and spacing. Parsing below then checks that the total is a
  // number; 87.25 is exact as a double, so comparing with EXPECT_EQ is sound.
  EXPECT_NE(json.find("\"purchase\": {\"lines\": [\n    {\"material\": \"1/2 Pine\", \"kind\": "
                      "\"sheet\", \"quantity\": 1, \"length\": 60, \"width\": 60, \"price\": "
                      "40.00, \"amount\": 40.00}"),
            std::string::npos)
      << json;
  QJsonParseError parsed{};
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &parsed);
  ASSERT_EQ(parsed.error, QJsonParseError::NoError) << json;
  EXPECT_EQ(doc.object()[QStringLiteral("purchase")][QStringLiteral("total")].toDouble(), 87.25);
  // The JSON also carries the grain setting of each part, here Side turns and Front keeps its
  // grain.
  EXPECT_NE(json.find("\"grain\": {\"Side\": \"turn\", \"Front\": \"keep\""), std::string::npos);

  // The printed report shows it on its first page, money as the locale writes it.
  const std::string pdf = folder.file(QStringLiteral("wall.pdf")).toStdString();
  ASSERT_EQ(run(withPrices({"--pdf", pdf, path})), 0) << err.str();
  // If HOLLOWMERE_SHOT is set, the PDF is copied there for viewing. This has no effect on the
  // result.
  if (const QByteArray keep = qgetenv("HOLLOWMERE_SHOT"); !keep.isEmpty()) {
    QFile::copy(QString::fromStdString(pdf), QString::fromLocal8Bit(keep));  // to look at
  }
  QProcess p;
  // With -l 1, pdftotext extracts only the first page and writes it to standard output ("-"). If
  // pdftotext cannot be run, the wait below fails the test.
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-l"), QStringLiteral("1"),
                                        QString::fromStdString(pdf), QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString page1 = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(page1.contains(QStringLiteral("Shopping List"))) << page1.toStdString();
  EXPECT_TRUE(page1.contains(QStringLiteral("1/2 Pine: 1 x 60 x 60 @ $40.00 = $40.00")));
  EXPECT_TRUE(page1.contains(QStringLiteral("Total: $87.25"))) << page1.toStdString();
}

TEST_F(ShoppingListCommand, WithoutPricesNoTotalAndAMissingPriceIsNeverZero) {
  const std::string path = writeProject(test::exampleRecord(), "wall.dat");
  // One price missing: the lines with prices keep their amounts, the total is not made up.
  ASSERT_EQ(run({"--sheet", "60x60@40", "--board", "96", path}), 0) << err.str();
  EXPECT_NE(out.str().find("3/4 Oak, boards 4 1/8 wide: 1 x 96\n"
                           "Total: not known, 1 line has no price\n"),
            std::string::npos)
      << out.str();
  // No sheet prices are given here either, so the price, amount and total are all null.
  ASSERT_EQ(run({"--json", "--board", "96", path}), 0);
  EXPECT_NE(out.str().find("\"price\": null, \"amount\": null}"), std::string::npos);
  EXPECT_NE(out.str().find("\"total\": null"), std::string::npos);
  // A missing price must never be shown as 0.00 anywhere in the output.
  EXPECT_EQ(out.str().find("0.00"), std::string::npos);
}

TEST_F(ShoppingListCommand, ALongWallIsJoinedOverStudsAndGrainCanBeSet) {
  COM_BINREC record = test::exampleRecord();
  record.COM_BINVALS = {};
  // Ten bins of 24 make a row of 240, longer than either board (96 or 120), so the wall battens
  // have to be joined.
  for (int c = 0; c < 10; ++c) record.COM_BINVALS[0][c] = 24;  // one row of 240
  const std::string path = writeProject(record, "long.dat");
  // Part names are accepted in the plural lowercase ("fronts") and as the JSON key ("Base").
  ASSERT_EQ(run({"--board", "96@10", "--board", "120@14", "--grain", "fronts=turn", "--grain",
                 "Base=keep", path}),
            0)
      << err.str();
  EXPECT_TRUE(QString::fromStdString(out.str()).contains(QRegularExpression(
      QStringLiteral("Wall battens of 240: \\d pieces joined end to end \\([0-9, ]+\\), joints "
                     "over the studs at [0-9, ]+ from the wall's left end\n"))))
      << out.str();
  // The parts that were not named keep their usual setting. Fronts now turn and bases keep their
  // grain, the reverse of the JSON above.
  EXPECT_NE(out.str().find("Grain: Sides may turn, fronts may turn, backs may turn, bases keep "
                           "their grain, dividers may turn\n"),
            std::string::npos);

  // Each of these is refused: a price that is not a number, an empty price, a zero length, a price
  // with three decimals, an unknown part, an unknown grain word, and the same board length given
  // twice.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--sheet", "60x60@cheap", path},
        {"--sheet", "60x60@", path},
        {"--board", "0@5", path},
        {"--board", "96@1.234", path},
        {"--grain", "lids=keep", path},
        {"--grain", "fronts=sideways", path},
        {"--board", "96", "--board", "96", path}}) {
    // Exit code 2 goes with nothing on standard output and an error message prefixed with the
    // program name.
    EXPECT_EQ(run(bad), 2) << bad[1];
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("hollowmere-cutlist: "), std::string::npos);
  }
}

}  // namespace
}  // namespace hm

namespace hm {
namespace {

// Material, quantity and size of each CSV row of `part` ("Sheets", or "Purchase" without the
// example's batten boards).
std::vector<std::string> csvRows(const std::string& csv, const std::string& part) {
  std::vector<std::string> rows;
  std::istringstream in(csv);
  for (std::string line; std::getline(in, line);) {
    // The comma in the match excludes the "Purchase total" row.
    if (!line.starts_with(part + ",")) continue;
    // trimmed() removes the trailing CR of each CRLF row.
    QStringList f = QString::fromStdString(line).trimmed().split(QLatin1Char(','));
    if (f.size() < 7 || f[6] == QStringLiteral("3/4 Oak")) continue;  // the batten boards
    // Builds a row such as "1/2 Pine 1 x 12 x 12" from the material, quantity, width text and
    // length text.
    rows.push_back((f[6] + QLatin1Char(' ') + f[1] + QStringLiteral(" x ") + f[2] +
                    QStringLiteral(" x ") + f[4])
                       .toStdString());
  }
  return rows;
}

// The layouts are of the sheets bought: with small sheets cheapest, every output counts, draws
// and lists those, never the first size offered.
TEST_F(ShoppingListCommand, TheSheetsLaidOutAreTheSheetsBought) {
  const std::string path = writeProject(test::exampleRecord(), "wall.dat");
  // 96 x 48 is offered first. The checks expect only 12 x 12 sheets to be bought, listed and
  // drawn.
  const std::vector<std::string> sizes{"--sheet", "96x48@55", "--sheet", "12x12@3"};
  auto with = [&](std::vector<std::string> args) {
    args.insert(args.begin(), sizes.begin(), sizes.end());
    args.push_back(path);
    return args;
  };
  ASSERT_EQ(run(with({"--csv"})), 0) << err.str();
  const std::vector<std::string> bought = csvRows(out.str(), "Purchase");
  ASSERT_EQ(bought.size(), 2u) << out.str();
  // The Sheets section must list the same rows, in the same order, as the purchase.
  EXPECT_EQ(csvRows(out.str(), "Sheets"), bought);
  EXPECT_NE(bought[0].find(" x 12 x 12"), std::string::npos) << bought[0];

  ASSERT_EQ(run(with({})), 0) << err.str();
  EXPECT_NE(out.str().find("Sheet 12 x 12, kerf 1/8, trim 0;"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("96 x 48"), std::string::npos) << out.str();

  ASSERT_EQ(run(with({"--json"})), 0) << err.str();
  QJsonParseError parsed{};
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out.str()), &parsed);
  ASSERT_EQ(parsed.error, QJsonParseError::NoError);
  // Each JSON layout must be 12 x 12, and there must be one layout for each sheet bought.
  int layouts = 0;
  for (const QJsonValue m : doc.object()[QStringLiteral("sheets")].toArray()) {
    for (const QJsonValue l : m[QStringLiteral("layouts")].toArray()) {
      EXPECT_EQ(l[QStringLiteral("length")].toDouble(), 12);
      EXPECT_EQ(l[QStringLiteral("width")].toDouble(), 12);
      ++layouts;
    }
  }
  int quantity = 0;
  for (const QJsonValue line :
       doc.object()[QStringLiteral("purchase")][QStringLiteral("lines")].toArray()) {
    if (line[QStringLiteral("kind")].toString() == QStringLiteral("sheet")) {
      quantity += line[QStringLiteral("quantity")].toInt();
    }
  }
  EXPECT_EQ(layouts, quantity);
}

// Walls where every bin has a width of its own are where the board search can run out of time
// before it proves its count. The shopping list then says so; a proven count says nothing more.
TEST(ShoppingListBoards, ACountNotProvenIsSaidToBeOptimalOrOneMore) {
  // Walls of bins 12 to 24 wide are counted and proven; of wide bins (30 to 50) in 64ths the
  // count runs out of its budget above its bound.
  std::mt19937 random(7);
  // Widths are in 64ths: 768 to 1536 for narrow bins and 1920 to 3200 for wide ones. The + 8 below
  // adds 1/8.
  std::uniform_int_distribution<std::int64_t> width(12 * 64, 24 * 64), wide(30 * 64, 50 * 64);
  int unproven = 0;
  int proven = 0;
  // The loop stops as soon as both kinds of wall have been seen, and tries 40 walls at most.
  for (int wall = 0; wall < 40 && (unproven == 0 || proven == 0); ++wall) {
    std::vector<std::int64_t> pieces;
    // Even walls use the narrow widths and odd walls the wide ones, 90 bins each.
    for (int bin = 0; bin < 90; ++bin) pieces.push_back((wall % 2 ? wide : width)(random) + 8);
    Purchase purchase;
    // A single 96-inch board length is offered, with no price.
    purchase.boards = buyBoards(pieces, 0, 0, {{96 * 64, kNoPrice}}, 16 * 64, LengthUnit::Inches);
    purchase.boards->material = "3/4 Oak";
    const BoardBuy& b = *purchase.boards;
    ASSERT_GE(b.boards.size(), b.lowerBound);
    const std::vector<std::string> lines = shoppingListLines(purchase, plainMoney);
    // The rfind at position 0 is a prefix test for the line that qualifies the board count.
    const auto said = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.rfind("3/4 Oak boards: ", 0) == 0;
    });
    if (b.proven) {
      ++proven;
      EXPECT_EQ(b.boards.size(), b.lowerBound);
      EXPECT_EQ(said, lines.end());
    } else {
      ++unproven;
      ASSERT_NE(said, lines.end());
      // For example, 12 boards against a bound of 10 should read "at most 2 more than needed (at
      // least 10)".
      EXPECT_EQ(*said, b.boards.size() == b.lowerBound + 1
                           ? "3/4 Oak boards: optimal or one more (at least " +
                                 std::to_string(b.lowerBound) + ")"
                           : "3/4 Oak boards: at most " +
                                 std::to_string(b.boards.size() - b.lowerBound) +
                                 " more than needed (at least " + std::to_string(b.lowerBound) +
                                 ")");
    }
  }
  // Without this check, a run in which every count was proven would pass without testing the
  // unproven wording.
  EXPECT_GT(unproven, 0) << "no wall left its count unproven: the case is not shown";
  EXPECT_GT(proven, 0);
}

}  // namespace
}  // namespace hm
