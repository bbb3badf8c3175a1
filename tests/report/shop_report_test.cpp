#include "report/shop_report.h"

#include "command_fixture.h"
#include "core/project_file.h"
#include "core/settings_store.h"
#include "report/cutlist_report.h"
#include "report/part_labels.h"
#include "report/report_pages.h"
#include "report/shopping_list.h"
#include "support/example_record.h"
#include "support/temp_folder.h"
#include "support/write_failure.h"

#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace hm {
namespace {

// What a PDF reader shows of the file: its text with every run of blanks made one blank, page by
// page (pdftotext ends each page with a form feed).
// With `raw`, in the order the page draws its texts, so that texts that touch on the page (an
// identifier and a cut's number) stay apart.
QString pdfText(const QString& pdf, bool raw = false) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"),
          {raw ? QStringLiteral("-raw") : QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  EXPECT_TRUE(p.waitForFinished(30000));
  QString text = QString::fromUtf8(p.readAllStandardOutput());
  text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
  return text;
}

QString pdfInfo(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {pdf});
  EXPECT_TRUE(p.waitForFinished(30000));
  return QString::fromUtf8(p.readAllStandardOutput());
}

class ShopReportPdf : public test::CommandFixture {
 protected:
  std::string project(const COM_BINREC& record, const char* name = "Garage wall.dat") {
    return writeProject(record, name);
  }
  std::string pdf(const char* name = "out.pdf") { return folder.file(name).toStdString(); }
};

TEST_F(ShopReportPdf, HoldsTheProjectTheSpecificationAndEveryListLine) {
  ASSERT_EQ(run({"--pdf", pdf(), "--paper", "a4", project(test::exampleRecord())}), 0) << err.str();
  EXPECT_EQ(out.str(), "");
  const QString text = pdfText(QString::fromStdString(pdf()));
  for (const char* expected :
       {"Hollowmere", "Garage wall", "page 1 of ", "version 4.25", "Bins Required",
        // the bin specification
        "Bin height 4", "Bin depth 6", "Pine, 1/2 thick", "Ply, 1/4 thick", "Oak, 3/4 thick",
        // the drawing: row totals and the wall battens
        "= 20", "= 18", "Wall battens (one above each row): 2 @ 3 x 20",
        // every list, with its material and named columns
        "Material: 1/2 Pine", "Qty Height Depth", "10 @ 4 x 5 1/2", "Qty Height Width", "3 @ 2 x 6",
        "1 @ 2 x 8", "1 @ 2 x 12", "3 @ 4 x 5", "1 @ 4 x 7", "1 @ 4 x 11", "Qty Depth Width",
        "3 @ 5 x 5", "1 @ 5 x 7", "1 @ 5 x 11", "Material: 1/4 Ply", "3 @ 3 3/8 x 5 1/2",
        "1 @ 3 3/8 x 7 1/2", "1 @ 3 3/8 x 11 1/2", "Material: 3/4 Oak", "Boards Width Length",
        "1 @ 4 1/8 x 96", "To buy: 1 board, 4 1/8 wide x 96", "Qty Width Length", "2 @ 3 x 20",
        "3 @ 1 3/4 x 6", "1 @ 1 3/4 x 8", "1 @ 1 3/4 x 12"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                            << text.toStdString();
  }
  // "Bins Required": quantity and width side by side, in the list's order.
  EXPECT_TRUE(
      text.contains(QRegularExpression(QStringLiteral("Qty Width\\n 3 6\\n 1 8\\n 1 12\\n"))))
      << text.toStdString();
}

// A millimetre project prints in millimetres throughout: the wall, the lists, the sheets and
// their labels; an inch project asked for in millimetres too.
TEST_F(ShopReportPdf, AMillimetreProjectPrintsInMillimetres) {
  test::TempFolder settings;
  setSettingsFolder(settings.path());
  const COM_BINREC record = test::metricRecord();
  const std::string path = project(record, "Metric wall.dat");
  const std::string labels = folder.file("labels.pdf").toStdString();
  ASSERT_EQ(run({"--pdf", pdf(), "--labels", labels, "--paper", "a4", path}), 0) << err.str();
  const QString text = pdfText(QString::fromStdString(pdf()));
  for (const char* expected :
       {"250.5", "75 x 250.5", "12 Birch", "Sheet 2440 x 1220, kerf 3, trim 0",
        "12 Birch: 1 sheet of 2440 x 1220", "150 x 188", "Unit millimetres"}) {
    EXPECT_NE(text.indexOf(QString::fromLatin1(expected)), -1) << expected;
  }
  const QRegularExpression fraction(QStringLiteral("\\d/\\d"));
  EXPECT_FALSE(fraction.match(text).hasMatch()) << text.toStdString();
  const QString labelText = pdfText(QString::fromStdString(labels));
  EXPECT_NE(labelText.indexOf(QStringLiteral("150 x 188")), -1) << labelText.toStdString();
  EXPECT_FALSE(fraction.match(labelText).hasMatch());

  ASSERT_EQ(run({"--pdf", pdf("inches.pdf"), "--units", "mm", project(test::exampleRecord())}), 0)
      << err.str();
  const QString shown = pdfText(QString::fromStdString(pdf("inches.pdf")));
  EXPECT_NE(shown.indexOf(QStringLiteral("101.6 x 139.7")), -1);
  EXPECT_NE(shown.indexOf(QStringLiteral("152.4")), -1);        // a bin 6 wide on the wall
  EXPECT_NE(shown.indexOf(QStringLiteral("Unit inches")), -1);  // in the table of bin sizes
  EXPECT_NE(shown.indexOf(QStringLiteral("Lists in millimetres")), -1);
  setSettingsFolder(QString());
}

TEST_F(ShopReportPdf, PaperSizes) {
  const std::string path = project(test::exampleRecord());
  const std::vector<std::pair<const char*, const char*>> cases{
      {"letter", "612 x 792 pts (letter)"}, {"a4", "595 x 842 pts (A4)"}, {"A4", "595 x 842 pts"}};
  for (const auto& [paper, size] : cases) {
    ASSERT_EQ(run({"--paper", paper, "--pdf", pdf(), path}), 0) << err.str();
    EXPECT_TRUE(pdfInfo(QString::fromStdString(pdf())).contains(QString::fromUtf8(size))) << paper;
  }
  const std::vector<std::pair<const char*, Paper>> locales{
      {"en_US", Paper::Letter}, {"en_CA", Paper::Letter}, {"fr_CA", Paper::Letter},
      {"en_GB", Paper::A4},     {"de_DE", Paper::A4},     {"es_MX", Paper::A4}};
  for (const auto& [name, paper] : locales) {
    EXPECT_EQ(defaultPaper(QLocale(QString::fromLatin1(name))), paper) << name;
  }
  EXPECT_EQ(paperFromName(" Letter "), Paper::Letter);
  EXPECT_FALSE(paperFromName("legal"));
}

// The window's paper: the setting Report / Paper when it names one, else the locale's.
TEST(ShopReportPaper, TheSettingOverridesTheLocale) {
  test::TempFolder settings;
  setSettingsFolder(settings.path());
  const QLocale us(QStringLiteral("en_US"));
  const QLocale de(QStringLiteral("de_DE"));
  EXPECT_EQ(preferredPaper(us), Paper::Letter);
  EXPECT_EQ(preferredPaper(de), Paper::A4);
  SetRegS(QStringLiteral("Report"), QStringLiteral("Paper"), QStringLiteral("a4"));
  EXPECT_EQ(preferredPaper(us), Paper::A4);
  SetRegS(QStringLiteral("Report"), QStringLiteral("Paper"), QStringLiteral("Letter"));
  EXPECT_EQ(preferredPaper(de), Paper::Letter);
  SetRegS(QStringLiteral("Report"), QStringLiteral("Paper"), QStringLiteral("tabloid"));
  EXPECT_EQ(preferredPaper(de), Paper::A4);
}

// The command line follows the same setting (read, never written), and --paper overrides it.
TEST_F(ShopReportPdf, TheCommandLineReadsThePaperSettingAndTheFlagOverridesIt) {
  test::TempFolder settings;
  setSettingsFolder(settings.path());
  const std::string path = project(test::exampleRecord());
  const struct {
    const char* stored;
    std::vector<std::string> flags;
    const char* size;
  } cases[] = {{"a4", {}, "595 x 842 pts"},
               {"letter", {}, "612 x 792 pts"},
               {"a4", {"--paper", "letter"}, "612 x 792 pts"},
               {"letter", {"--paper", "a4"}, "595 x 842 pts"}};
  for (const auto& c : cases) {
    SetRegS(QStringLiteral("Report"), QStringLiteral("Paper"), QString::fromLatin1(c.stored));
    std::vector<std::string> args = c.flags;
    args.insert(args.end(), {"--pdf", pdf(), path});
    ASSERT_EQ(run(args), 0) << err.str();
    EXPECT_TRUE(pdfInfo(QString::fromStdString(pdf())).contains(QString::fromUtf8(c.size)))
        << c.stored << " " << c.flags.size();
  }
}

TEST_F(ShopReportPdf, BadProjectOrUnwritableTargetLeavesNoFile) {
  COM_BINREC zeroHeight = test::exampleRecord();
  zeroHeight.COM_BINHIGH = "0";
  COM_BINREC notANumber = test::exampleRecord();
  notANumber.COM_BINDEEP = "six";
  folder.write("short.dat", QByteArray(100, '\0'));
  const std::string good = project(test::exampleRecord(), "good.dat");
  folder.write("plain", "a file, not a folder");
  struct Case {
    std::string project;
    std::string target;
    const char* message;
  };
  const std::vector<Case> cases{
      {project(zeroHeight, "zero.dat"), pdf(), "Bin height: Required field (it is 0)"},
      {project(notANumber, "nan.dat"), pdf(),
       "Bin depth: Invalid Tape Measurement! (it is \"six\")"},
      {folder.file("short.dat").toStdString(), pdf(), "shorter than one project record"},
      {folder.file("none.dat").toStdString(), pdf(), "Cannot open"},
      {good, folder.file("plain/out.pdf").toStdString(), "Cannot write"},
      {good, folder.file("missing/out.pdf").toStdString(), "Cannot write"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run({"--pdf", c.target, c.project}), 2) << c.message;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(c.target))) << c.message;
  }
  // An older report is left as it was.
  folder.write("out.pdf", "old report");
  EXPECT_EQ(run({"--pdf", pdf(), project(zeroHeight, "zero.dat")}), 2);
  EXPECT_EQ(folder.read("out.pdf"), QByteArray("old report"));
  {
    test::WritesFail full;
    EXPECT_EQ(run({"--pdf", pdf(), good}), 2);
  }
  EXPECT_EQ(folder.read("out.pdf"), QByteArray("old report"));
  EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.pdf.*")}, QDir::Files).isEmpty());

  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--pdf"},
                                             {good, "--pdf"},
                                             {"--paper", "legal", "--pdf", pdf(), good},
                                             {"--csv", "--pdf", pdf(), good}}) {
    EXPECT_EQ(run(args), 2);
    EXPECT_NE(err.str().find("Usage: "), std::string::npos);
  }
}

TEST_F(ShopReportPdf, TheProgramWritesItWithoutADisplay) {
  const std::string path = project(test::exampleRecord());
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  // As under cron: no runtime folder either, and still nothing but real messages on stderr.
  env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(HM_CUTLIST_PROGRAM),
                {QStringLiteral("--pdf"), QString::fromStdString(pdf()), QStringLiteral("--labels"),
                 folder.file("labels.pdf"), QStringLiteral("--paper"), QStringLiteral("letter"),
                 QString::fromStdString(path)});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_EQ(process.readAllStandardError().toStdString(), "");
  EXPECT_TRUE(pdfText(QString::fromStdString(pdf())).contains(QStringLiteral("10 @ 4 x 5 1/2")));

  // It reads Hollowmere's own settings (paper, sheets), not a store named after itself.
  test::TempFolder home;
  QDir(home.path()).mkpath(QStringLiteral("Quorvale"));
  home.write(QStringLiteral("Quorvale/Hollowmere.json"),
             R"({"Report": {"Paper": "a4"}, "Stock": {"SheetLength": "48", "SheetWidth": "24"}})");
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
  process.setProcessEnvironment(env);
  process.start(
      QStringLiteral(HM_CUTLIST_PROGRAM),
      {QStringLiteral("--pdf"), QString::fromStdString(pdf()), QString::fromStdString(path)});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  EXPECT_TRUE(pdfInfo(QString::fromStdString(pdf())).contains(QStringLiteral("595 x 842 pts")));
  const QString text = pdfText(QString::fromStdString(pdf()));
  EXPECT_TRUE(text.contains(QStringLiteral("of 48 x 24"))) << text.toStdString();
}

// A full wall: ten rows of ten bins of different widths. The lists run over several pages and
// every page says which it is.
TEST_F(ShopReportPdf, FullWallRunsOverPagesWithEveryLine) {
  COM_BINREC record = test::exampleRecord();
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 10; ++c) record.COM_BINVALS[r][c] = 3.0f + 0.25f * (r * 10 + c);
  }
  ASSERT_EQ(run({"--pdf", pdf(), "--paper", "letter", project(record)}), 0) << err.str();
  const QString text = pdfText(QString::fromStdString(pdf()));
  const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
  ASSERT_GT(pages.size(), 2);
  for (qsizetype n = 0; n < pages.size(); ++n) {
    EXPECT_TRUE(pages[n].contains(QStringLiteral("page %1 of %2").arg(n + 1).arg(pages.size())))
        << n;
  }
  const CutListReport lists = computeReport(record);
  for (const ReportPart& part : lists.parts) {
    for (const CutLine& line : part.list.lines) {
      EXPECT_TRUE(text.contains(QString::fromStdString(line.text()))) << line.text();
    }
  }
}

// The drawing keeps inside the page whatever the widths: tiny bins beside long rows, one huge bin,
// a negative width that makes the row total shorter than its bins.
TEST(ShopReportLayout, WallDrawingFitsThePageWidth) {
  const std::vector<BinWidths> walls{
      test::widthsOf({{1.0f / 64, 1.0f / 64, 900}, {6, 6, 8}}),
      test::widthsOf({{5000}, {1.0f / 2}}),
      test::widthsOf({{12, -6, 12}, {6}}),  // drawn wider than the row total
      test::widthsOf({{12, 12, 12, 12, 12, 12, 12, 12, 12, 12}}),
  };
  for (const BinWidths& widths : walls) {
    COM_BINREC record = test::exampleRecord();
    record.COM_BINVALS = widths;
    const ShopReport report = gatherShopReport(record, ShowSpecs(record), "p", "d", "v");
    for (const double width : {300.0, 523.0}) {
      for (const ReportSection& section : reportSections(report, width)) {
        if (section.name != "wall") continue;
        for (const ReportBlock& block : section.blocks) {
          QPicture picture;
          QPainter painter(&picture);
          block.paint(painter, QRectF(0, 0, width, block.height));
          painter.end();
          EXPECT_LE(picture.boundingRect().right(), width + 1) << width;
          EXPECT_GE(picture.boundingRect().left(), -1);
        }
      }
    }
  }
}

TEST(ShopReportLayout, PaginationKeepsHeadingsWithTheirFirstLine) {
  const auto block = [](double height, bool keep = false) {
    ReportBlock b;
    b.height = height;
    b.keepWithNext = keep;
    return b;
  };
  std::vector<ReportSection> sections(3);
  sections[0].blocks = {block(20, true), block(50), block(50)};
  sections[1].blocks = {block(20, true), block(10, true), block(30), block(30)};
  sections[2].blocks = {block(250), block(10)};
  // The title and column names again, over the table's rows.
  const auto continued = std::make_shared<ReportBlock>(block(15));
  sections[1].blocks[2].continued = sections[1].blocks[3].continued = continued;
  const ReportPageLayout pages = paginate(sections, 200, 5);
  ASSERT_EQ(pages.size(), 4u);
  // Page 1: the first section (120) and, after the gap, not the second one's heading alone:
  // heading + material + first row (60) would end at 185, which fits.
  ASSERT_EQ(pages[0].size(), 6u);
  EXPECT_EQ(pages[0][3].top, 125);
  EXPECT_EQ(pages[0][3].block, &sections[1].blocks[0]);
  // The last row of section 2 goes on to page 2 under the section's continuation; the block
  // taller than a page has one of its own.
  ASSERT_EQ(pages[1].size(), 2u);
  EXPECT_EQ(pages[1][0].block, continued.get());
  EXPECT_EQ(pages[1][1].block, &sections[1].blocks[3]);
  EXPECT_EQ(pages[1][1].top, 15);
  ASSERT_EQ(pages[2].size(), 1u);
  EXPECT_EQ(pages[2][0].block, &sections[2].blocks[0]);
  EXPECT_EQ(pages[3][0].top, 0);
  // Nothing at all still makes one page.
  EXPECT_EQ(paginate({}, 200, 5).size(), 1u);
}

TEST(ShopReportLayout, ATablesHeaderComesBackOverItsOwnRowsOnly) {
  // A sheet's section: its parts table, then its cuts table, then the offcuts line.
  const auto row = [](double height, const std::shared_ptr<const ReportBlock>& continued) {
    ReportBlock b;
    b.height = height;
    b.continued = continued;
    return b;
  };
  const auto parts = std::make_shared<ReportBlock>(row(15, nullptr));
  const auto cuts = std::make_shared<ReportBlock>(row(15, nullptr));
  std::vector<ReportSection> sections(1);
  ReportBlock header = row(10, nullptr);
  header.keepWithNext = true;
  sections[0].blocks = {header,          row(40, parts), row(40, parts), header,
                        row(30, cuts),   row(30, cuts),  row(30, cuts),  row(30, cuts),
                        row(40, nullptr), row(40, nullptr)};
  const ReportPageLayout pages = paginate(sections, 100, 5);
  ASSERT_EQ(pages.size(), 4u);
  // The cuts table starts a page with its own header, not the parts table's.
  EXPECT_EQ(pages[1][0].block, &sections[0].blocks[3]);
  // Its last row goes on under its title and column names again.
  EXPECT_EQ(pages[2][0].block, cuts.get());
  EXPECT_EQ(pages[2][1].block, &sections[0].blocks[7]);
  // The line after the table starts a page alone.
  ASSERT_EQ(pages[3].size(), 1u);
  EXPECT_EQ(pages[3][0].block, &sections[0].blocks[9]);
  EXPECT_EQ(pages[3][0].top, 0);
}

}  // namespace
}  // namespace hm

namespace hm {
namespace {

// Projects whose sheets a woodworker checks against the diagrams: every identifier on every sheet
// is printed at least twice, on the diagram and in the sheet's list.
TEST_F(ShopReportPdf, EveryPartIdentifierIsOnItsDiagramAndInItsList) {
  COM_BINREC fullWall = test::exampleRecord();
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 10; ++c)
      fullWall.COM_BINVALS[r][c] = 3.0f + 0.25f * static_cast<float>(c + r);
  }
  COM_BINREC smallParts = test::exampleRecord();
  smallParts.COM_BINHIGH = "2";
  smallParts.COM_BINDEEP = "3";
  smallParts.COM_BINTHK = "1/4";
  smallParts.COM_BINVALS[2] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  const struct {
    const char* name;
    COM_BINREC record;
    std::vector<std::string> options;
  } cases[] = {{"example", test::exampleRecord(), {}},
               {"small sheets", test::exampleRecord(), {"--sheet", "24x12", "--trim", "1/4"}},
               {"full wall", fullWall, {}},
               {"small parts", smallParts, {"--paper", "a4"}}};
  for (const auto& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--pdf", pdf(), project(c.record)});
    ASSERT_EQ(run(args), 0) << c.name << err.str();
    const QString text = pdfText(QString::fromStdString(pdf()), true);
    std::vector<std::string> jsonArgs = c.options;
    std::erase_if(jsonArgs, [](const std::string& a) { return a == "--paper" || a == "a4"; });
    const CutListReport lists = [&] {
      SheetSettings sheets;
      for (std::size_t i = 0; i + 1 < jsonArgs.size(); i += 2) {
        if (jsonArgs[i] == "--sheet") {
          sheets.length = jsonArgs[i + 1].substr(0, jsonArgs[i + 1].find('x'));
          sheets.width = jsonArgs[i + 1].substr(jsonArgs[i + 1].find('x') + 1);
        }
        if (jsonArgs[i] == "--trim") sheets.trim = jsonArgs[i + 1];
      }
      return computeReport(c.record, ShowSpecs(c.record), sheetStock(sheets));
    }();
    std::size_t labels = 0;
    for (const MaterialSheets& m : lists.sheets) {
      for (std::size_t n = 0; n < m.plan.sheets.size(); ++n) {
        for (const std::string& label : sheetLabels(m, n)) {
          const QRegularExpression word(
              QStringLiteral("(?<![A-Z0-9])%1(?![0-9])").arg(QString::fromStdString(label)));
          EXPECT_GE(text.count(word), 2) << c.name << ": " << label;
          ++labels;
        }
      }
    }
    EXPECT_GT(labels, 20u) << c.name;
    // What the layouts assumed, and how much of each sheet they use.
    EXPECT_TRUE(text.contains(QStringLiteral("kerf 1/8, trim ")) &&
                text.contains(QStringLiteral("parts may turn across the grain")))
        << c.name;
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("sheet 1 of \\d+ . \\d+% used"))))
        << c.name << text.toStdString();
  }
}

TEST_F(ShopReportPdf, PartLabelsFillLabelSheetsOfThePaper) {
  COM_BINREC fullWall = test::exampleRecord();
  for (auto& row : fullWall.COM_BINVALS) row.fill(9);
  const struct {
    const char* paper;
    const char* size;
    int perPage;
  } papers[] = {{"letter", "612 x 792 pts", 30}, {"a4", "595 x 842 pts", 24}};
  for (const auto& p : papers) {
    for (const COM_BINREC& record : {test::exampleRecord(), fullWall}) {
      const std::string path = project(record, "Garage wall.dat");
      const std::string labels = pdf("labels.pdf");
      ASSERT_EQ(run({"--labels", labels, "--paper", p.paper, path}), 0) << err.str();
      const CutListReport lists = computeReport(record);
      const std::vector<PartLabelText> expected = partLabels(lists, "Garage wall");
      const int pages = static_cast<int>((expected.size() + p.perPage - 1) / p.perPage);
      const QString info = pdfInfo(QString::fromStdString(labels));
      EXPECT_TRUE(info.contains(QString::fromLatin1(p.size))) << p.paper;
      EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages: +%1\\n").arg(pages))))
          << p.paper << " " << expected.size() << "\n"
          << info.toStdString();
      const QString text = pdfText(QString::fromStdString(labels));
      for (const PartLabelText& l : expected) {
        EXPECT_TRUE(text.contains(QRegularExpression(
            QStringLiteral("(?<![A-Z0-9])%1 %2\\n")
                .arg(QString::fromStdString(l.id), QString::fromStdString(l.part)))))
            << l.id;
      }
      EXPECT_EQ(text.count(QStringLiteral("Garage wall")), static_cast<qsizetype>(expected.size()));
      EXPECT_EQ(text.count(QStringLiteral("1/2 Pine")) + text.count(QStringLiteral("1/4 Ply")),
                static_cast<qsizetype>(expected.size()));
    }
  }
  // A target that cannot be written leaves the old file, or nothing, and says so.
  folder.write("file", "x");
  EXPECT_EQ(run({"--labels", folder.file("file/labels.pdf").toStdString(),
                 project(test::exampleRecord())}),
            2);
  EXPECT_NE(err.str().find("Cannot write"), std::string::npos) << err.str();
  folder.write("labels.pdf", "old labels");
  const std::string good = project(test::exampleRecord());
  {
    test::WritesFail full;
    EXPECT_EQ(run({"--labels", pdf("labels.pdf"), good}), 2);
  }
  EXPECT_EQ(folder.read("labels.pdf"), QByteArray("old labels"));
}

TEST_F(ShopReportPdf, AnEmptyProjectPrintsNoZeroLinesAndALongNameWraps) {
  COM_BINREC empty;
  BlankRecord(empty);
  empty.COM_BATMAT = "Oak";
  const char* name =
      "The long wall of the garage behind the workbench with the drawers for screws and nails.dat";
  ASSERT_EQ(run({"--pdf", pdf(), project(empty, name)}), 0) << err.str();
  const QString text = pdfText(QString::fromStdString(pdf()));
  EXPECT_FALSE(text.contains(QStringLiteral("0 @ "))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("To buy"))) << text.toStdString();
  // The title's last words are on the page, not cut off at its edge.
  EXPECT_TRUE(text.contains(QStringLiteral("screws and nails"))) << text.toStdString();
}

TEST_F(ShopReportPdf, EndsWithOneDiagramPerSheetOfTheChosenSize) {
  ASSERT_EQ(
      run({"--pdf", pdf(), "--sheet", "24x12", "--kerf", "0", project(test::exampleRecord())}), 0)
      << err.str();
  const QString text = pdfText(QString::fromStdString(pdf()));
  // The pine parts need more than one 24 x 12 sheet; each sheet gets its diagram and its list.
  const auto heading = QRegularExpression(QStringLiteral("1/2 Pine: (\\d+) sheets of 24 x 12"));
  const QRegularExpressionMatch match = heading.match(text);
  ASSERT_TRUE(match.hasMatch()) << text.toStdString();
  const int sheets = match.captured(1).toInt();
  EXPECT_GE(sheets, 2);
  for (int n = 1; n <= sheets; ++n) {
    EXPECT_TRUE(text.contains(QStringLiteral("1/2 Pine, sheet %1 of %2").arg(n).arg(sheets)));
  }
  EXPECT_TRUE(text.contains(QStringLiteral("1/4 Ply: 1 sheet of 24 x 12")));
  EXPECT_TRUE(text.contains(QStringLiteral("Divider 3 3/8 x 5 1/2 3 B1, B2, B3")))
      << text.toStdString();
}

}  // namespace
}  // namespace hm

namespace hm {
namespace {

// Worked by hand: two 90 x 40 sides fit a 96 x 48 each and no 60 x 60; the 50 x 50 base fits only
// the 60 x 60. Bought 2 + 1, and the report draws, lists and counts those three sheets.
TEST_F(ShopReportPdf, TwoSizesBoughtAreTheSheetsOfTheReport) {
  ShopReport report;
  report.projectName = "Two sizes";
  report.lists.stock = sheetStock(SheetSettings{});
  report.lists.parts = {{"Side", CutList{"Sides:", "1/2 Birch ply", {CutLine{"2", "90", "40"}}}},
                        {"Base", CutList{"Bases:", "1/2 Birch ply", {CutLine{"1", "50", "50"}}}}};
  PurchaseSettings prices;
  prices.catalogue.materials = {{"", {{96 * 64, 48 * 64, 5000}, {60 * 64, 60 * 64, 4250}}}};
  report.lists.purchase = purchaseOf(report.lists, prices);
  report.lists.sheets = boughtSheets(*report.lists.purchase);

  std::ostringstream csv;
  writeCsvReport(report.lists, csv);
  EXPECT_NE(csv.str().find("Sheets,2,96,96,48,48,1/2 Birch ply,,\r\n"
                           "Sheets,1,60,60,60,60,1/2 Birch ply,,\r\n"),
            std::string::npos)
      << csv.str();
  std::ostringstream text;
  writeTextReport(report.lists, text);
  EXPECT_NE(text.str().find("Sheets 96 x 48 and 60 x 60, kerf 1/8, trim 0; parts may turn across "
                            "the grain\n"
                            "1/2 Birch ply: 3 sheets: 2 of 96 x 48, 1 of 60 x 60, 75% used\n"),
            std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find(", 60 x 60, 69% used\nBase: 1 @ 50 x 50 - A"), std::string::npos);
  std::ostringstream json;
  writeJsonReport(report.lists, json);
  EXPECT_NE(json.str().find("{\"length\": 60, \"width\": 60, \"used\": \"69%\""), std::string::npos)
      << json.str();

  ASSERT_EQ(writeReportPdf(pdf(), report, Paper::Letter), std::nullopt);
  if (const QByteArray keep = qgetenv("HOLLOWMERE_SHOT"); !keep.isEmpty()) {
    QFile::copy(QString::fromStdString(pdf()), QString::fromLocal8Bit(keep));  // to look at
  }
  const QString pages = pdfText(QString::fromStdString(pdf()));
  EXPECT_TRUE(pages.contains(QStringLiteral("1/2 Birch ply: 3 sheets: 2 of 96 x 48, 1 of 60 x 60")))
      << pages.toStdString();
  EXPECT_EQ(pages.count(QRegularExpression(QStringLiteral("sheet \\d of 3, 96 x 48 . 78% used"))),
            2);
  EXPECT_EQ(pages.count(QRegularExpression(QStringLiteral("sheet \\d of 3, 60 x 60 . 69% used"))),
            1);
  EXPECT_TRUE(pages.contains(QStringLiteral("cuts: 60 x 9 7/8, 9 7/8 x 50")));  // "Offcuts"
  EXPECT_TRUE(pages.contains(QStringLiteral("1/2 Birch ply: 2 x 96 x 48 @ ")));
}

}  // namespace
}  // namespace hm
