#include "stock/pack_command.h"
#include "stock/layout_validator.h"

#include <gtest/gtest.h>

#include <sstream>

namespace hm {
namespace {

struct PackRun {
  int status;
  std::string out, err;
};

PackRun pack(const std::string& instance, std::vector<std::string> args = {}) {
  std::istringstream in(instance);
  std::ostringstream out, err;
  const int status = runPackCommand(args, in, out, err);
  return {status, out.str(), err.str()};
}

TEST(PackCommand, PrintsEveryPlacedPartAsJson) {
  const PackRun run = pack(
      "# two shelves\n"
      "sheet 10 5\n"
      "part 10 2.5 2 Shelf  board  # names may hold blanks\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(
      run.out,
      "{\"sheets\": 1, \"lowerBound\": 1, \"cost\": 50, \"layouts\": [\n"
      "  {\"length\": 10, \"width\": 5, \"parts\": [\n"
      "    {\"name\": \"Shelf  board\", \"x\": 0, \"y\": 0, \"length\": 10, \"width\": 2.5, "
      "\"rotated\": false},\n"
      "    {\"name\": \"Shelf  board\", \"x\": 0, \"y\": 2.5, \"length\": 10, \"width\": 2.5, "
      "\"rotated\": false}],\n"
      "   \"cuts\": [\n"
      "    {\"x1\": 0, \"y1\": 2.5, \"x2\": 10, \"y2\": 2.5}]}]}\n");
  EXPECT_EQ(run.err, "");
}

TEST(PackCommand, SeveralSizesPricesAndPartsThatKeepTheirGrain) {
  const PackRun run = pack(
      "sheet 96 48 50\n"
      "sheet 60 60 39.5\n"
      "oriented 90 20 2 Rail\n"
      "part 29 29 4 Box\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find("\"layouts\"")),
            "{\"sheets\": 2, \"lowerBound\": 2, \"cost\": 89.5, ");
  EXPECT_NE(run.out.find("{\"length\": 96, \"width\": 48, \"parts\": [\n    {\"name\": \"Rail\", "
                         "\"x\": 0, \"y\": 0, \"length\": 90, \"width\": 20, \"rotated\": false}"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("{\"length\": 60, \"width\": 60, \"parts\": [\n    {\"name\": \"Box\""),
            std::string::npos)
      << run.out;

  // Without prices the area is bought, in the instance's units.
  const std::string area = pack("sheet 10 5\nsheet 4 4\npart 3 3 1\n").out;
  EXPECT_EQ(area.substr(0, area.find("\"layouts\"")),
            "{\"sheets\": 1, \"lowerBound\": 1, \"cost\": 16, ");

  // In fine units the area bought passes what a 64-bit count holds; it is still told exactly.
  const std::string fine = pack("sheet 96 48\nkerf 0.000001\npart 96 48 2100\n").out;
  EXPECT_EQ(fine.substr(0, fine.find("\"layouts\"")),
            "{\"sheets\": 2100, \"lowerBound\": 2100, \"cost\": 9676800, ");

  // A kept part that would fit turned is refused by name, and told apart from one too large.
  const PackRun grain = pack("sheet 96 48\noriented 40 90 1 Door\npart 100 100 1 Top\n");
  EXPECT_EQ(grain.status, 2);
  EXPECT_EQ(grain.out, "");
  EXPECT_EQ(grain.err,
            "hollowmere-pack: -: does not fit the sheet: \"Top\"\n"
            "hollowmere-pack: -: fits the sheet only turned, against its grain: \"Door\"\n");
}

TEST(PackCommand, NamesBecomeValidJsonWhateverTheirBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\xAA\x9A", "\"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\xAA\x9A\""},
      {"a\xFF" "b", "\"a\\ufffdb\""},                 // never a UTF-8 byte
      {"\x80x", "\"\\ufffdx\""},                    // a stray continuation byte
      {"cut \xE2\x82", "\"cut \\ufffd\\ufffd\""},    // a sequence cut short
      {"\xC0\xAF", "\"\\ufffd\\ufffd\""},             // an overlong '/'
      {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},   // a surrogate
      {"\xF4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},  // past U+10FFFF
      {"q\"\\\x01", "\"q\\\"\\\\\\u0001\""},
  };
  for (const auto& [name, json] : cases) {
    EXPECT_EQ(jsonString(name), json) << name;
  }
  const PackRun run = pack("sheet 10 5\npart 2 2 1 Sh\xFF\xFElf\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"Sh\\ufffd\\ufffdlf\""), std::string::npos) << run.out;
}

TEST(PackCommand, DecimalsAreKeptExactly) {
  std::istringstream in("sheet 96 48.5\nkerf 0.125\ntrim 0.25\nrotate no\npart 23.875 11.5 30 A\n");
  const PackInstance instance = readPackInstance(in);
  EXPECT_EQ(instance.scale, 1000);
  EXPECT_EQ(instance.stock.width, 48500);
  EXPECT_EQ(instance.stock.kerf, 125);
  EXPECT_FALSE(instance.stock.rotate);
  const SheetPlan plan = packSheets(instance.stock, instance.parts);
  EXPECT_EQ(test::layoutFault(instance.stock, instance.parts, plan), "");
  EXPECT_EQ(scaledText(23875, 1000), "23.875");
  EXPECT_EQ(scaledText(48500, 1000), "48.5");
  EXPECT_EQ(scaledText(7, 1000), "0.007");
  EXPECT_EQ(jsonString("a\"b\\\x01"), "\"a\\\"b\\\\\\u0001\"");
}

TEST(PackCommand, BadInstancesAndOversizedPartsExitTwoAndPrintNothing) {
  const struct {
    const char* instance;
    const char* message;
  } cases[] = {
      {"part 1 1 1\n", "no \"sheet L W\" line"},
      {"sheet 10\n", "line 1: sheet takes 2 values and a price"},
      {"sheet 10 10\nkerf -1\n", "line 2: \"-1\" is not a number"},
      {"sheet 10 10\npart 1 x 1\n", "line 2: \"x\" is not a number"},
      {"sheet 10 10\npart 1 1\n", "line 2: part needs L W QTY [NAME]"},
      {"sheet 10 10\noriented 1 1\n", "line 2: oriented needs L W QTY [NAME]"},
      {"sheet 10 10 1.005\n", "line 1: a price has at most 2 decimals"},
      {"sheet 10 10 1 2\n", "line 1: sheet takes 2 values and a price"},
      {"sheet 10 10\npart 1 1 1.5\n", "line 2: the quantity must be a whole number"},
      {"sheet 10 10\npart 0 1 1\n", "line 2: a part must be longer and wider than 0"},
      {"sheet 10 10\nrotate maybe\n", "line 2: rotate yes or no"},
      {"sheet 10 10\nstack 3\n", "line 2: unknown directive \"stack\""},
      {"sheet 1.0000001 1\n", "more than 6 decimals"},
      {"sheet 0 10\n", "the sheet must be longer and wider than 0"},
      {"sheet 99999999999 10\n", "too large"},
      {"sheet 10 10\npart 11 1 1 Long one\npart 1 1 1\n", "does not fit the sheet: \"Long one\""},
      {"", "no \"sheet L W\" or \"board L\" line"},
      {"sheet 10 10\npiece 1 1\n", "no \"board L\" line"},
      {"board 96\npart 1 1 1\n", "no \"sheet L W\" line"},
      {"board\n", "line 1: board takes 1 value and a price"},
      {"board 96 1 2\n", "line 1: board takes 1 value and a price"},
      {"board 0\n", "a board must be longer than 0"},
      {"board 96\npiece 10\n", "line 2: piece needs L QTY [NAME]"},
      {"board 96\npiece 10 2.5\n", "line 2: the quantity must be a whole number"},
      {"board 96\npiece 0 1\n", "line 2: a piece must be longer than 0"},
      {"board 96\nboard 120\nkerf 0.125\npiece 120 1 Top rail\npiece 10 1\n",
       "does not fit a board: \"Top rail\""},
  };
  for (const auto& c : cases) {
    const PackRun run = pack(c.instance);
    EXPECT_EQ(run.status, 2) << c.instance;
    EXPECT_EQ(run.out, "") << c.instance;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.instance << run.err;
  }
  EXPECT_EQ(pack("", {"--bogus"}).status, 2);
  EXPECT_EQ(pack("", {"/nonexistent/instance"}).err,
            "hollowmere-pack: cannot read /nonexistent/instance\n");
  EXPECT_EQ(pack("", {"--help"}).status, 0);
  EXPECT_EQ(pack("sheet 10 10\n", {"-"}).out,
            "{\"sheets\": 0, \"lowerBound\": 0, \"cost\": 0, \"layouts\": []}\n");
}

TEST(PackCommand, CountsTheCheapestBoardsForThePieces) {
  // Boards alone: each piece takes its length and one kerf, so that three pieces of 31.95 fill
  // one board of 96 without a kerf and need two with a kerf of 0.1.
  const PackRun one = pack("board 96\npiece 31.95 3 Rail\n");
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out,
            "{\"sheets\": 0, \"lowerBound\": 0, \"cost\": 0, \"layouts\": [],\n"
            " \"boards\": {\"count\": 1, \"lowerBound\": 1, \"cost\": 96, \"proven\": true, "
            "\"optimality\": \"optimal\", \"layouts\": [\n"
            "  {\"length\": 96, \"pieces\": [{\"name\": \"Rail\", \"length\": 31.95}, {\"name\": "
            "\"Rail\", \"length\": 31.95}, {\"name\": \"Rail\", \"length\": 31.95}]}]}}\n");
  const PackRun kerf = pack("board 96\nkerf 0.1\npiece 31.95 3 Rail\n");
  EXPECT_NE(kerf.out.find("\"boards\": {\"count\": 2, \"lowerBound\": 2, \"cost\": 192, "),
            std::string::npos)
      << kerf.out;

  // Both, in one instance: the sheets first, then the boards.
  const PackRun both = pack("sheet 10 5\npart 10 5 1 Top\nboard 8\npiece 3 3\n");
  ASSERT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(both.out.substr(0, both.out.find("\"layouts\"")),
            "{\"sheets\": 1, \"lowerBound\": 1, \"cost\": 50, ");
  EXPECT_NE(both.out.find("}],\n \"boards\": {\"count\": 2, \"lowerBound\": 2, \"cost\": 16, "),
            std::string::npos)
      << both.out;
  EXPECT_NE(both.out.find("{\"name\": \"piece 1\", \"length\": 3}"), std::string::npos);

  // Several lengths and prices, worked out by hand (8 ft at 7, 12 ft at 10): two 70s share a
  // 12 ft board and the third takes an 8 ft one (17, not 21 or 20); four 46s take two 8 ft
  // boards (14); with the 8 ft unpriced it costs its length, 96, and two 12 ft boards win (20);
  // with no prices at all the least length is bought. Each is proven the cheapest: no boards
  // of the pieces' summed length, as many as the longest length needs, cost less.
  const struct {
    const char* instance;
    const char* head;
  } priced[] = {
      {"board 96 7\nboard 144 10\npiece 70 3\n",
       "\"boards\": {\"count\": 2, \"lowerBound\": 2, \"cost\": 17, "
       "\"proven\": true, \"optimality\": \"optimal\""},
      {"board 144 10\nboard 96 7\npiece 46 4\n",
       "\"boards\": {\"count\": 2, \"lowerBound\": 2, \"cost\": 14, "
       "\"proven\": true, \"optimality\": \"optimal\""},
      {"board 96\nboard 144 10\npiece 70 3\n",
       "\"boards\": {\"count\": 2, \"lowerBound\": 2, \"cost\": 20, "
       "\"proven\": true, \"optimality\": \"optimal\""},
      {"board 96\nboard 144\npiece 70 3\n",
       "\"boards\": {\"count\": 2, \"lowerBound\": 2, \"cost\": 240, "
       "\"proven\": true, \"optimality\": \"optimal\""},
      // Three 70s and four 23.5s with a kerf of 0.125: 70 + 70 on a 12 ft board, 70 + 23.5 and
      // three 23.5s on two 8 ft ones (24.5), not the last 70 with three 23.5s on another 12 ft.
      {"board 96 7.25\nboard 144 10\nkerf 0.125\npiece 70 3\npiece 23.5 4\n",
       "\"boards\": {\"count\": 3, \"lowerBound\": 3, \"cost\": 24.5, "
       "\"proven\": true, \"optimality\": \"optimal\""},
  };
  for (const auto& c : priced) {
    const PackRun run = pack(c.instance);
    ASSERT_EQ(run.status, 0) << c.instance << run.err;
    EXPECT_NE(run.out.find(c.head), std::string::npos) << c.instance << run.out;
  }
  const std::string mixed = pack("board 96 7\nboard 144 10\npiece 70 3 Shelf\n").out;
  EXPECT_NE(mixed.find("{\"length\": 144, \"pieces\": [{\"name\": \"Shelf\", \"length\": 70}, "
                       "{\"name\": \"Shelf\", \"length\": 70}]}"),
            std::string::npos)
      << mixed;
  EXPECT_NE(mixed.find("{\"length\": 96, \"pieces\": [{\"name\": \"Shelf\", \"length\": 70}]}"),
            std::string::npos)
      << mixed;
}

// Pieces that fill three boards of 37 with 2 over in all (24 + 12, 18 + 11 + 8, 17 + 10 + 9):
// first and best fit take four, and only a search finds the three.
constexpr const char* kUnprovenInstance =
    "board 37\n"
    "piece 24 1\npiece 18 1\npiece 17 1\npiece 12 1\npiece 11 1\npiece 10 1\npiece 9 1\n"
    "piece 8 1\n";

TEST(PackCommand, AnUnprovenBoardCountSaysSo) {
  // A count whose search has no time at all cannot show that fewer boards fail; the output then
  // says how far it may be off, never silently.
  std::istringstream in(kUnprovenInstance);
  const PackInstance instance = readPackInstance(in);
  const PackBoards boards = packBoards(instance, 0);
  ASSERT_FALSE(boards.purchase.proven);
  std::ostringstream out;
  writePackJson(instance, SheetPlan{}, &boards, out);
  EXPECT_NE(out.str().find("\"proven\": false, \"optimality\": \"optimal or one more (at least " +
                           std::to_string(boards.purchase.lowerBound) + ")\""),
            std::string::npos)
      << out.str();
  EXPECT_EQ(boards.purchase.boards.size(), boards.purchase.lowerBound + 1);
  // Given its time, the same count proves its optimum.
  EXPECT_TRUE(packBoards(instance).purchase.proven);
}

}  // namespace
}  // namespace hm
