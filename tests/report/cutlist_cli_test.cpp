/*
 * Runs the cut-list command in process through the fixture's run, which clears both captured
 * streams first, so each check sees only the latest run's output and error text. Each test writes
 * a project record into the fixture's temporary folder and checks the exit status and the text,
 * CSV or JSON printed. Status 0 comes with an empty error stream; status 2 comes with nothing on
 * the output and a message naming the option, file or field at fault. Further checks replay the
 * JSON cuts on each sheet, feed random records, and start the built program as a separate process.
 */
#include "command_fixture.h"
#include "core/project_file.h"
#include "report/cutlist_report.h"
#include "stock/cut_replay.h"
#include "support/example_record.h"
#include "support/temp_folder.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <regex>
#include <set>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

#include <sstream>
#include <string>
#include <vector>

namespace hm {
namespace {

class CutListCommand : public test::CommandFixture {
 protected:
  // Every call in one test uses the same default file name unless another is given, so a test that
  // changes the record and calls this again reuses one path.
  std::string project(const COM_BINREC& record, const char* name = "wall.dat") {
    return writeProject(record, name);
  }
};

// The whole text output for test::exampleRecord, compared byte for byte by three tests. Sizes are
// inches with fractions. The sheet section shows the defaults the command assumes: a 96 x 48
// sheet, kerf 1/8, trim 0, and turning allowed for all parts but fronts.
constexpr const char* kExampleText =
    "Bins Required\n"
    "3\t6\n"
    "1\t8\n"
    "1\t12\n"
    "\n"
    "Sides: \n1/2 Pine\n10 @ 4 x 5 1/2\n\n"
    "Front: \n1/2 Pine\n3 @ 2 x 6\n1 @ 2 x 8\n1 @ 2 x 12\n\n"
    "Back: \n1/2 Pine\n3 @ 4 x 5\n1 @ 4 x 7\n1 @ 4 x 11\n\n"
    "Base: \n1/2 Pine\n3 @ 5 x 5\n1 @ 5 x 7\n1 @ 5 x 11\n\n"
    "Dividers: \n1/4 Ply\n3 @ 3 3/8 x 5 1/2\n1 @ 3 3/8 x 7 1/2\n1 @ 3 3/8 x 11 1/2\n\n"
    "Batten Stock:\n3/4 Oak\n1 @ 4 1/8 x 96\n\n"
    "Batten (Wall):\n3/4 Oak\n2 @ 3 x 20\n\n"
    "Batten (Bin):\n3/4 Oak\n3 @ 1 3/4 x 6\n1 @ 1 3/4 x 8\n1 @ 1 3/4 x 12\n\n"
    "Sheets\n"
    "Sheet 96 x 48, kerf 1/8, trim 0; parts may turn across the grain except Front\n"
    "1/2 Pine: 1 sheet of 96 x 48, 12% used\n"
    "Sheet 1, 12% used\n"
    "Side: 10 @ 4 x 5 1/2 - A1, A2, A3, A4, A5, A6, A7, A8, A9, A10\n"
    "Front: 3 @ 2 x 6 - A11, A12, A13\n"
    "Front: 1 @ 2 x 8 - A14\n"
    "Front: 1 @ 2 x 12 - A15\n"
    "Back: 3 @ 4 x 5 - A16, A17, A18\n"
    "Back: 1 @ 4 x 7 - A19\n"
    "Back: 1 @ 4 x 11 - A20\n"
    "Base: 3 @ 5 x 5 - A21, A22, A23\n"
    "Base: 1 @ 5 x 7 - A24\n"
    "Base: 1 @ 5 x 11 - A25\n"
    "Cut 1: Rip 1 strip at 12\n"
    "Cuts 2-6: Crosscut 5 pieces off strip 1 at 2\n"
    "Cuts 7-10: Crosscut 4 pieces off strip 1 at 5\n"
    "Cuts 11-18: Crosscut 8 pieces off strip 1 at 4\n"
    "Cut 19: Cut 1 piece off strip 1 at 8\n"
    "Cuts 20-22: Cut 3 pieces off strip 1 at 6\n"
    "Cut 23: Cut 1 piece off strip 1 at 11\n"
    "Cut 24: Cut 1 piece off strip 1 at 7\n"
    "Cut 25: Cut 1 piece off strip 1 at 4\n"
    "Cuts 26-28: Cut 3 pieces off strip 1 at 5\n"
    "Cut 29: Cut 1 piece off strip 1 at 5 1/2\n"
    "Cut 30: Cut 1 piece off strip 1 at 4\n"
    "Cut 31: Cut 1 piece off strip 1 at 11\n"
    "Cut 32: Cut 1 piece off strip 1 at 7\n"
    "Cuts 33-41: Cut 9 pieces off strip 1 at 5 1/2\n"
    "Cuts 42-43: Cut 2 pieces off strip 1 at 5\n"
    "Offcuts: 96 x 35 7/8, 31 7/8 x 12\n"
    "1/4 Ply: 1 sheet of 96 x 48, 2% used\n"
    "Sheet 1, 2% used\n"
    "Divider: 3 @ 3 3/8 x 5 1/2 - B1, B2, B3\n"
    "Divider: 1 @ 3 3/8 x 7 1/2 - B4\n"
    "Divider: 1 @ 3 3/8 x 11 1/2 - B5\n"
    "Cut 1: Rip 1 strip at 3 3/8\n"
    "Cut 2: Crosscut 1 piece off strip 1 at 11 1/2\n"
    "Cut 3: Crosscut 1 piece off strip 1 at 7 1/2\n"
    "Cuts 4-6: Crosscut 3 pieces off strip 1 at 5 1/2\n"
    "Offcuts: 96 x 44 1/2\n"
    "\n"
    // Without prices in the catalogue: quantities only, and no total.
    "Shopping List\n"
    "1/2 Pine: 1 x 96 x 48\n"
    "1/4 Ply: 1 x 96 x 48\n"
    "3/4 Oak, boards 4 1/8 wide: 1 x 96\n"
    "Left over: 1/2 Pine 96 x 35 7/8, 31 7/8 x 12; 1/4 Ply 96 x 44 1/2; 3/4 Oak board ends 17 1/8\n"
    "Grain: Sides may turn, fronts keep their grain, backs may turn, bases may turn, dividers may "
    "turn\n"
    "\n";

TEST_F(CutListCommand, PrintsTheWorkedExampleAsText) {
  const std::string path = project(test::exampleRecord());
  // A success must leave the error stream empty as well as print the expected text.
  EXPECT_EQ(run({path}), 0);
  EXPECT_EQ(out.str(), kExampleText);
  EXPECT_EQ(err.str(), "");
}

// A blank record with an empty batten material: every section header is still printed, the lists
// without parts are empty or N/A, and the batten section is titled Batten Material instead of
// Batten Stock.
TEST_F(CutListCommand, NewProjectWithoutDividersShowsEmptyLists) {
  COM_BINREC record;
  BlankRecord(record);
  record.COM_BATMAT = "";
  ASSERT_EQ(run({project(record)}), 0);
  EXPECT_EQ(out.str(),
            "Bins Required\n\n"
            "Sides: \n0.5 ?\n0 @ 4 x 5 1/2\n\n"
            "Front: \n0.5 ?\n\n"
            "Back: \n0.5 ?\n\n"
            "Base: \n0.5 ?\n\n"
            "Dividers:\nN/A\n\n"
            "Batten Material:\nN/a\n\n"
            "Batten (Wall):\nN/A\n\n"
            "Batten (Bin):\nN/A\n\n"
            "Sheets\nNo parts to cut from sheets\n\n"
            "Shopping List\nNothing to buy\n\n");
}

TEST_F(CutListCommand, SheetOptionsChangeTheLayoutsAndBadOnesAreRefused) {
  COM_BINREC record = test::exampleRecord();
  record.COM_BINDEEP = "30";  // sides of 4 x 29 1/2: too long for a 24 x 24 sheet
  const std::string path = project(record);
  // With kerf 0 and trim 1/4 a 24 x 24 sheet cannot hold the 29 1/2 long sides either way, so they
  // are reported as too large while the other parts are still laid out on 24 x 24 sheets.
  ASSERT_EQ(run({"--sheet", "24x24", "--kerf", "0", "--trim", "1/4", path}), 0) << err.str();
  EXPECT_NE(out.str().find("1/2 Pine: 1 sheet of 24 x 24, 36% used\nSheet 1, 36% used\n"
                           "Front: 3 @ 2 x 6 - A1, A2, A3\n"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("Too large for the sheet: Side: 10 @ 4 x 29 1/2\n"), std::string::npos);
  // On a 30 x 24 sheet the sides fit only turned, across the grain.
  ASSERT_EQ(run({"--sheet", "30x24", path}), 0);
  EXPECT_EQ(out.str().find("Too large"), std::string::npos);
  // --no-rotate forbids turning, so the 29 1/2 long sides no longer fit across the 24 wide sheet.
  ASSERT_EQ(run({"--sheet", "30x24", "--no-rotate", path}), 0);
  EXPECT_NE(out.str().find("Too large for the sheet: Side: 10 @ 4 x 29 1/2\n"), std::string::npos);

  // Each set is refused: a sheet size without a width, a zero dimension, a kerf of 1/3, a negative
  // trim, a trim of 24, an option left without its value, and two output formats at once.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--sheet", "96", path},
                                             {"--sheet", "0x48", path},
                                             {"--kerf", "1/3", path},
                                             {"--trim", "-1", path},
                                             {"--trim", "24", path},
                                             {"--kerf"},
                                             {"--csv", "--json", path}}) {
    // Refused options exit with 2 before anything is written to the output.
    EXPECT_EQ(run(args), 2) << args[0];
    EXPECT_EQ(out.str(), "");
    EXPECT_FALSE(err.str().empty());
  }
  // The comma operator runs the command first and then reads its error text, which quotes the
  // refused value after the option's name.
  EXPECT_NE((run({"--kerf", "1/3", path}), err.str()).find("Kerf: \"1/3\""), std::string::npos);
}

TEST_F(CutListCommand, JsonHasTheListsTheBattenCountAndEveryPlacedPart) {
  // The 48 x 24 sheet is echoed back in the JSON stock object together with the default kerf and
  // trim.
  ASSERT_EQ(run({"--json", "--sheet", "48x24", project(test::exampleRecord())}), 0) << err.str();
  const std::string json = out.str();
  for (const char* piece :
       {"\"bins\": [{\"quantity\": 3, \"width\": \"6\"}",
        "{\"name\": \"Side\", \"title\": \"Sides: \", \"detail\": \"1/2 Pine\", \"lines\": "
        "[{\"quantity\": 10, \"first\": \"4\", \"second\": \"5 1/2\"}]}",
        "\"battenStock\": {\"boards\": 1, \"width\": \"4 1/8\", \"length\": \"96\"",
        "\"stock\": {\"sheetLength\": 48, \"sheetWidth\": 24, \"kerf\": 0.125, \"trim\": 0, "
        "\"rotate\": true, \"assumed\": \"Sheet 48 x 24, kerf 1/8, trim 0; parts may turn across "
        "the grain except Front\"}",
        "{\"material\": \"1/2 Pine\", \"letter\": \"A\", \"count\": 1, \"lowerBound\": 1, "
        "\"used\": \"",
        "\"tooLarge\": [], \"layouts\": [", "\"x\": 0, \"y\": 0, \"length\": "}) {
    EXPECT_NE(json.find(piece), std::string::npos) << piece << "\n" << json;
  }
  // Each placed part carries one "rotated" key, so counting the keys counts the parts: 10 sides
  // and 5 each of fronts, backs, bases and dividers give 30.
  std::size_t parts = 0;
  for (auto at = json.find("\"rotated\""); at != std::string::npos;
       at = json.find("\"rotated\"", at + 1)) {
    ++parts;
  }
  EXPECT_EQ(parts, 10u + 5 + 5 + 5 + 5);  // sides, fronts, backs, bases, dividers
  // Every placed part has its identifier, each once: A1 to A25 for the pine, B1 to B5 the ply.
  std::set<std::string> labels;
  // The capture group takes the label without its quotes; a failed insert into the set means a
  // label was given twice.
  const std::regex label("\"label\": \"([A-Z]+[0-9]+)\"");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), label);
       it != std::sregex_iterator(); ++it) {
    EXPECT_TRUE(labels.insert((*it)[1]).second) << (*it)[1];
  }
  // As many distinct labels as parts means every placed part has a label.
  EXPECT_EQ(labels.size(), parts);
  EXPECT_TRUE(labels.contains("A25") && labels.contains("B5") && !labels.contains("A26"));
}

// A woodworker making every cut of every layout in the order given, on the sheet: what is left is
// exactly the parts and the waste.
TEST_F(CutListCommand, JsonCutsReplayedOnEverySheetLeaveThePartsAndWaste) {
  COM_BINREC fullWall = test::exampleRecord();
  // Fills a 10 x 10 grid with widths rising in steps of 3/32 from 3 (k = 0) to 12 9/32 (k = 99, 3
  // + 0.375 * 99 / 4), each a whole number of 64ths, so many sheets are needed.
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 10; ++c) {
      fullWall.COM_BINVALS[r][c] = 3.0f + 0.375f * static_cast<float>(r * 10 + c) / 4.0f;
    }
  }
  const struct {
    const char* name;
    COM_BINREC record;
    std::vector<std::string> options;
  } cases[] = {{"example", test::exampleRecord(), {}},
               {"trimmed small sheets",
                test::exampleRecord(),
                {"--sheet", "24x12", "--trim", "1/4", "--kerf", "3/16"}},
               {"no kerf", test::exampleRecord(), {"--kerf", "0", "--no-rotate"}},
               {"full wall", fullWall, {"--trim", "1/16"}}};
  // Converts an inch value from the JSON to whole 64ths, rounded, so that the replay compares
  // integers; for example 5.5 gives 352 and 0.125 gives 8.
  const auto units = [](const QJsonValue& v) {
    return static_cast<std::int64_t>(std::llround(v.toDouble() * 64));
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--json", project(c.record)});
    ASSERT_EQ(run(args), 0) << c.name << err.str();
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
    const QJsonObject st = json["stock"].toObject();
    // The stock is rebuilt from the JSON's own stock object, so the replay uses the same sheet,
    // kerf, trim and turning as the layout.
    const SheetStock stock{units(st["sheetLength"]), units(st["sheetWidth"]), units(st["kerf"]),
                           units(st["trim"]), st["rotate"].toBool()};
    std::size_t sheets = 0;
    for (const QJsonValue& material : json["sheets"].toArray()) {
      const int count = material.toObject()["count"].toInt();
      // A missing lowerBound reads as -1 and fails the check; a bound above the sheet count would
      // mean more sheets than the bound were avoidable.
      const int bound = material.toObject()["lowerBound"].toInt(-1);
      EXPECT_TRUE(bound >= 1 && bound <= count) << c.name << " bound " << bound << " of " << count;
      for (const QJsonValue& value : material.toObject()["layouts"].toArray()) {
        const QJsonObject layout = value.toObject();
        SheetLayout placed;
        for (const QJsonValue& p : layout["parts"].toArray()) {
          const QJsonObject o = p.toObject();
          // Only the position and size of each part are taken from the JSON; the other two fields
          // are given fixed values.
          placed.parts.push_back(
              {0, units(o["x"]), units(o["y"]), units(o["length"]), units(o["width"]), false});
        }
        std::vector<SheetCut> cuts;
        for (const QJsonValue& v : layout["cuts"].toArray()) {
          const QJsonObject o = v.toObject();
          SheetCut cut;
          cut.x1 = units(o["x1"]);
          cut.y1 = units(o["y1"]);
          cut.x2 = units(o["x2"]);
          cut.y2 = units(o["y2"]);
          cut.kerfBefore = o["kerfBefore"].toBool();
          cuts.push_back(cut);
        }
        // A layout with parts must name at least one cut, or the replay would have nothing to
        // check.
        ASSERT_FALSE(cuts.empty()) << c.name;
        std::vector<test::ReplayPiece> left;
        // An empty text from replayCuts means the cuts, made in the given order, left exactly the
        // placed parts and waste; it also fills left with the pieces remaining.
        EXPECT_EQ(test::replayCuts(stock, placed, cuts, &left), "")
            << c.name << " sheet " << sheets;
        // The offcuts named are pieces left by the cuts, each at least 6 x 6.
        for (const QJsonValue& v : layout["offcuts"].toArray()) {
          const QJsonObject o = v.toObject();
          // 6 inches is 384 sixty-fourths, the smallest offcut size the command names.
          EXPECT_GE(units(o["length"]), 6 * 64);
          EXPECT_GE(units(o["width"]), 6 * 64);
          // Each named offcut must match one leftover piece of the replay exactly, in corner
          // position and in size.
          EXPECT_TRUE(std::any_of(left.begin(), left.end(), [&](const test::ReplayPiece& p) {
            return p.x0 == units(o["x"]) && p.y0 == units(o["y"]) &&
                   p.x1 - p.x0 == units(o["length"]) && p.y1 - p.y0 == units(o["width"]);
          })) << c.name;
        }
        ++sheets;
      }
    }
    // sheets counts layouts over all materials, so one case spreads its parts over at least two
    // sheets.
    EXPECT_GT(sheets, 1u) << c.name;
  }
}

// Sizes that are no whole number of 64ths, and parts that would have no size.
TEST_F(CutListCommand, EveryListedPartHasASizeAndIsLaidOut) {
  COM_BINREC odd = test::exampleRecord();
  odd.COM_BINHIGH = "5 3/64";  // fronts half of that: 2 35/128, written to the nearest 64th
  ASSERT_EQ(run({project(odd)}), 0) << err.str();
  // Half of 5 3/64 is 2.5234375, halfway between 2 33/64 and 2 34/64; both the Front list and its
  // layout line write 2 34/64, reduced to 2 17/32.
  EXPECT_NE(out.str().find("Front: \n1/2 Pine\n3 @ 2 17/32 x 6\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Front: 3 @ 2 17/32 x 6 - "), std::string::npos) << out.str();
  // No listed part may have a first size of zero.
  EXPECT_EQ(out.str().find(" 0 x"), std::string::npos) << out.str();

  struct Case {
    const char* name;
    std::function<void(COM_BINREC&)> change;
    const char* message;  // after "hollowmere-cutlist: PATH: "
  };
  // With a bin thickness of 1/2, a bin 3/4 wide leaves a back 3/4 - 2 x 1/2 = -1/4 wide, and a
  // depth of 1 leaves a base 1 - 2 x 1/2 = 0 deep; a material of one space counts as empty.
  const std::vector<Case> cases{
      {"narrow bin", [](COM_BINREC& r) { r.COM_BINVALS[1][1] = 0.75f; },
       "Bin thickness: The backs and bases of the bins 3/4 wide would be -1/4 wide: make the bin "
       "thickness (1/2) less than half the bin width, or the bins wider."},
      {"shallow bin", [](COM_BINREC& r) { r.COM_BINDEEP = "1"; },
       "Bin depth: The bases would be 0 deep: make the bin depth (1) more than twice the bin "
       "thickness (1/2)."},
      {"empty material", [](COM_BINREC& r) { r.COM_BINMAT = " "; },
       "Bin material: Required field (it is empty)"},
  };
  for (const Case& c : cases) {
    COM_BINREC record = test::exampleRecord();
    c.change(record);
    const std::string path = project(record);
    // Both machine formats refuse the same record with the same message and write nothing to the
    // output.
    for (const char* format : {"--csv", "--json"}) {
      EXPECT_EQ(run({format, path}), 2) << c.name;
      EXPECT_EQ(out.str(), "") << c.name;
      EXPECT_EQ(err.str(), "hollowmere-cutlist: " + path + ": " + c.message + "\n") << c.name;
    }
  }
}

// A spreadsheet reads every size as a number, none as a date ("3/4" used to be the 3rd of April).
TEST_F(CutListCommand, CsvReadBySpreadsheetHasNoDates) {
  COM_BINREC record = test::exampleRecord();
  // The second row of bins is replaced by widths below 1, of a half, and of 11 11/16, so that the
  // CSV holds sizes a spreadsheet could take for dates or fractions.
  record.COM_BINVALS[1] = {0.75f, 1.5f, 11.6875f};
  record.COM_BINTHK = "1/8";
  ASSERT_EQ(run({"--csv", project(record)}), 0) << err.str();
  folder.write("lists.csv", QByteArray::fromStdString(out.str()));
  QProcess ssconvert;
  // ssconvert converts the CSV to a text file holding the values as the spreadsheet has read them;
  // the test needs it installed.
  ssconvert.start(QStringLiteral("ssconvert"),
                  {folder.file("lists.csv"), folder.file("lists.txt")});
  ASSERT_TRUE(ssconvert.waitForFinished(60000));
  ASSERT_EQ(ssconvert.exitCode(), 0) << ssconvert.readAllStandardError().toStdString();
  const std::string read = folder.read("lists.txt").toStdString();
  // Each size column comes back as the number of its decimal column.
  std::istringstream rows(read);
  std::string row;
  // The first row is the header and is skipped.
  std::getline(rows, row);
  int checked = 0;
  while (std::getline(rows, row)) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream fields(row);
    while (std::getline(fields, cell, ',')) cells.push_back(cell);
    // Rows too short to have both size pairs, or whose first cell is quoted, are skipped.
    if (cells.size() < 6 || cells[0].front() == '"') continue;
    // Columns 2 and 3 are the first size as a fraction and as a decimal; once read by the
    // spreadsheet they must give the same number.
    EXPECT_EQ(cells[2], cells[3]) << row;
    // Rows without a second size, such as the bins required, leave column 5 empty.
    if (!cells[5].empty()) {
      EXPECT_EQ(cells[4], cells[5]) << row;
    }
    ++checked;
  }
  EXPECT_GT(checked, 20);
  // No "/20" may appear, as a size written back with a year would.
  EXPECT_EQ(read.find("/20"), std::string::npos) << read;
  EXPECT_NE(read.find("Sheets,1,96,96,48,48"), std::string::npos) << read;
}

TEST_F(CutListCommand, PrintsCsvWithQuotedTexts) {
  COM_BINREC record = test::exampleRecord();
  record.COM_BINVALS[1] = {0.75f};
  record.COM_BINTHK = "1/8";  // leaves the bin 3/4 wide a back
  record.COM_BINMAT = "Pine, \"clear\"";
  ASSERT_EQ(run({"--csv", project(record)}), 0);
  const std::string csv = out.str();
  // The output starts with a header row, ends each line with CR LF, writes sizes below 1 as "0
  // 3/4", and quotes a text holding a comma or a quote, doubling the quotes inside.
  EXPECT_EQ(csv.substr(0, csv.find("Back,")),
            "part,quantity,first size,first size (decimal),second size,second size (decimal),"
            "material,price,amount\r\n"
            "Bins Required,1,0 3/4,0.75,,,,,\r\n"
            "Bins Required,2,6,6,,,,,\r\n"
            "Bins Required,1,8,8,,,,,\r\n"
            "Side,8,4,4,5 7/8,5.875,\"1/8 Pine, \"\"clear\"\"\",,\r\n"
            "Front,1,2,2,0 3/4,0.75,\"1/8 Pine, \"\"clear\"\"\",,\r\n"
            "Front,2,2,2,6,6,\"1/8 Pine, \"\"clear\"\"\",,\r\n"
            "Front,1,2,2,8,8,\"1/8 Pine, \"\"clear\"\"\",,\r\n");
  // The back of the 3/4 bin is 3/4 - 2 x 1/8 = 1/2 wide.
  EXPECT_NE(csv.find("\r\nBack,1,4,4,0 1/2,0.5,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\nDivider,1,3 3/4,3.75,1,1,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\nBatten Stock,1,4 1/8,4.125,96,96,3/4 Oak,,\r\n"), std::string::npos);
  EXPECT_NE(csv.find("\r\nBatten (Wall),2,3,3,20,20,3/4 Oak,,\r\n"), std::string::npos);
  EXPECT_NE(csv.find("\r\nBatten (Bin),1,1 3/4,1.75,8,8,3/4 Oak,,\r\n"), std::string::npos);
  // Then the sheets per material, and the purchase, without prices here: no amounts, no total.
  EXPECT_TRUE(
      csv.ends_with("\r\nSheets,1,96,96,48,48,\"1/8 Pine, \"\"clear\"\"\",,\r\n"
                    "Sheets,1,96,96,48,48,1/4 Ply,,\r\n"
                    "Purchase,1,96,96,48,48,\"1/8 Pine, \"\"clear\"\"\",,\r\n"
                    "Purchase,1,96,96,48,48,1/4 Ply,,\r\n"
                    "Purchase,1,4 1/8,4.125,96,96,3/4 Oak,,\r\n"))
      << csv;
}

TEST_F(CutListCommand, ControlCharactersFromTheFileNeverReachTheOutput) {
  COM_BINREC record = test::exampleRecord();
  // The material holds an escape sequence and a line break that would reach a terminal as control
  // characters.
  record.COM_BINMAT = "Pi\x1b[2Jne\r\nX";
  ASSERT_EQ(run({project(record)}), 0);
  EXPECT_EQ(out.str().find('\x1b'), std::string::npos);
  // Each control character is written as a space: the escape becomes one space and CR LF two.
  EXPECT_NE(out.str().find("\n1/2 Pi [2Jne  X\n10 @ 4"), std::string::npos);
}

struct BadSpecCase {
  // A pointer to the record's text member, so that one loop can set whichever field a case names.
  std::string COM_BINREC::*field;
  const char* text;
  const char* message;  // after "hollowmere-cutlist: PATH: "
};

TEST_F(CutListCommand, BadFieldExitsWithTwoAndNamesTheField) {
  // A leading space still reads as 0, "1/0" has a zero denominator, and "4.3" is no whole number
  // of 64ths; each is reported under its field's name.
  const std::vector<BadSpecCase> cases{
      {&COM_BINREC::COM_BINHIGH, "0", "Bin height: Required field (it is 0)"},
      {&COM_BINREC::COM_DIVTHK, " 0", "Divider thickness: Required field (it is 0)"},
      {&COM_BINREC::COM_BATMAT, "0", "Batten material: Required field (it is 0)"},
      {&COM_BINREC::COM_BINTHK, "abc", "Bin thickness: Invalid Tape Measurement! (it is \"abc\")"},
      {&COM_BINREC::COM_BINDEEP, "6,5", "Bin depth: Invalid Tape Measurement! (it is \"6,5\")"},
      {&COM_BINREC::COM_BATTHK, "x", "Batten thickness: Invalid Tape Measurement! (it is \"x\")"},
      {&COM_BINREC::COM_BINHIGH, "1/0", "Bin height: Invalid Tape Measurement! (it is \"1/0\")"},
      // Not in 64ths: no list is computed from it.
      {&COM_BINREC::COM_BINDEEP, "4.3", "Bin depth: Invalid Tape Measurement! (it is \"4.3\")"},
  };
  for (const BadSpecCase& c : cases) {
    COM_BINREC record = test::exampleRecord();
    record.*c.field = c.text;
    const std::string path = project(record);
    // An empty format string stands for the plain text output, so each case is checked in text and
    // CSV.
    for (const char* csv : {"", "--csv"}) {
      std::vector<std::string> args{path};
      if (*csv) args.insert(args.begin(), csv);
      EXPECT_EQ(run(args), 2) << c.text;
      EXPECT_EQ(out.str(), "") << c.text;
      EXPECT_EQ(err.str(), "hollowmere-cutlist: " + path + ": " + c.message + "\n");
    }
  }
}

TEST_F(CutListCommand, UnreadableFilesExitWithTwoAndNameTheFile) {
  // 519 zero bytes are one byte short of the 520 a record needs.
  folder.write("short.dat", QByteArray(519, '\0'));
  const std::string missing = folder.file("missing.dat").toStdString();
  const std::string shortFile = folder.file("short.dat").toStdString();
  const std::string directory = folder.path().toStdString();

  EXPECT_EQ(run({missing}), 2);
  // rfind with position 0 tests that the message starts with this text; the reason that follows
  // comes from the system.
  EXPECT_EQ(err.str().rfind("hollowmere-cutlist: Cannot open " + missing + ": ", 0), 0u)
      << err.str();
  EXPECT_EQ(run({shortFile}), 2);
  EXPECT_EQ(err.str(), "hollowmere-cutlist: Cannot read " + shortFile +
                           ": the file is shorter than one project record (519 of 520 bytes)\n");
  // A folder given as the project is refused, and the message names it.
  EXPECT_EQ(run({"--csv", directory}), 2);
  EXPECT_NE(err.str().find(directory), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), "");
#ifndef Q_OS_WIN
  // A device reads as endless zeros, a pipe may never answer: neither is a project. The pipe is
  // opened by no writer, so a read of it would wait for ever.
  const std::string pipe = folder.file("pipe.dat").toStdString();
  // mkfifo creates a named pipe with no writer; the command must refuse it without opening it for
  // reading, or the test would hang.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& notAFile : {std::string("/dev/zero"), pipe}) {
    SCOPED_TRACE(notAFile);
    EXPECT_EQ(run({notAFile}), 2);
    EXPECT_EQ(err.str(), "hollowmere-cutlist: Cannot open " + notAFile + ": not a file\n");
    EXPECT_EQ(out.str(), "");
  }
#endif
}

TEST_F(CutListCommand, ReadsOnlyTheRecordAndNeverWrites) {
  QByteArray bytes;
  // A record as the program stores it, followed by extra bytes that must be ignored.
  const RecordBytes record = serialiseRecord(test::exampleRecord());
  bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  bytes.append("trailing bytes");
  folder.write("long.dat", bytes);
  EXPECT_EQ(run({folder.file("long.dat").toStdString()}), 0);
  EXPECT_EQ(out.str(), kExampleText);
  // The file is byte for byte unchanged after the run.
  EXPECT_EQ(folder.read("long.dat"), bytes);
}

TEST_F(CutListCommand, AnyRecordIsSafeToReport) {
  // Random bit patterns give NaNs, infinities, huge and tiny widths, and texts of any bytes.
  std::mt19937 random(5);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> digit(0, 15);
  const char* const texts = "0123456789 ./e-";
  for (int trial = 0; trial < 200; ++trial) {
    QByteArray bytes(static_cast<int>(kRecordSize), '\0');
    for (char& b : bytes) b = static_cast<char>(byte(random));
    if (trial % 2 == 0) {
      // Half of them with short measurement-like texts, so that the lists are reached.
      for (const int offset : {421, 432, 443, 475, 507}) {
        bytes[offset] = 3;
        for (int i = 1; i <= 3; ++i) bytes[offset + i] = texts[digit(random) % 15];
      }
    }
    folder.write("random.dat", bytes);
    const int status = run({folder.file("random.dat").toStdString()});
    EXPECT_TRUE(status == 0 || status == 2) << status;
    // Status 0 must come with an empty error stream and status 2 with a message.
    EXPECT_EQ(status == 0, err.str().empty()) << err.str();
  }
}

TEST_F(CutListCommand, CommandLine) {
  EXPECT_EQ(run({"--help"}), 0);
  // rfind with position 0 checks that the usage is the first thing printed.
  EXPECT_EQ(out.str().rfind("Usage: hollowmere-cutlist [--csv|--json]", 0), 0u);
  EXPECT_NE(out.str().find("[--pdf OUT.pdf] [--labels LABELS.pdf] [--paper letter|a4]"),
            std::string::npos);
  EXPECT_EQ(err.str(), "");

  // Refused command lines: no file, a format without a file, two files, an unknown option, --paper
  // without --pdf or --labels, --labels without its file, and a format together with --labels.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{},
                                             {"--csv"},
                                             {"a.dat", "b.dat"},
                                             {"--tsv", "a.dat"},
                                             {"--paper", "a4", "a.dat"},
                                             {"--labels"},
                                             {"--csv", "--labels", "l.pdf", "a.dat"}}) {
    EXPECT_EQ(run(args), 2);
    EXPECT_EQ(out.str(), "");
    // Each refusal prints the usage on the error stream.
    EXPECT_NE(err.str().find("Usage: "), std::string::npos);
    // The usage names every option.
    for (const char* option : {"--csv", "--json", "--pdf", "--labels", "--paper", "--sheet",
                               "--kerf", "--trim", "--no-rotate", "--help"}) {
      EXPECT_NE(err.str().find(option), std::string::npos) << option;
    }
  }
  // The comma operator runs the command and then reads its error text for the specific reason.
  EXPECT_NE((run({"--paper", "a4", "a.dat"}), err.str()).find("--paper needs --pdf or --labels"),
            std::string::npos);
  // After "--" a name that starts with a dash is a file.
  EXPECT_EQ(run({"--", "-wall.dat"}), 2);
  EXPECT_NE(err.str().find("Cannot open -wall.dat"), std::string::npos) << err.str();
}

TEST_F(CutListCommand, TheProgramItself) {
  const std::string path = project(test::exampleRecord());
  QProcess process;
  // HM_CUTLIST_PROGRAM is the built program's path, defined outside these files; this checks the
  // real program's exit status and streams.
  process.start(QStringLiteral(HM_CUTLIST_PROGRAM), {QString::fromStdString(path)});
  // Waits at most 30 seconds; a run that takes longer fails the test instead of hanging it.
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_EQ(process.readAllStandardOutput().toStdString(), kExampleText);

  // A missing file gives status 2, an empty output and a message on the error stream.
  process.start(QStringLiteral(HM_CUTLIST_PROGRAM), {folder.file("none.dat")});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 2);
  EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
  EXPECT_FALSE(process.readAllStandardError().isEmpty());
}

}  // namespace
}  // namespace hm
