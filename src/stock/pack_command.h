#pragma once

#include "stock/board_count.h"
#include "stock/sheet_layout.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// hollowmere-pack: lays out the parts of an instance text on sheets and the pieces on boards, and
// prints the layouts as JSON. Instance lines: "sheet L W [PRICE]" (one line for each size on
// offer), "kerf K", "trim T", "rotate yes|no", "part L W QTY [NAME]", "oriented L W QTY [NAME]"
// (a part that keeps its grain), "board L [PRICE]" (one line for each length on offer),
// "piece L QTY [NAME]"; "#" starts a comment; numbers are decimals.
namespace hm {

// Pieces to cut from boards.
struct PackPiece {
  std::string name;
  std::int64_t length = 0;
  int quantity = 0;
};

struct PackInstance {
  SheetStock stock;  // the first size, with kerf, trim and rotation
  std::vector<SheetSize> sizes;  // every size; prices in cents, -1 where none was given
  std::vector<SheetPart> parts;
  std::vector<BoardSize> boards;  // every board length; prices in cents, -1 where none was given
  std::vector<PackPiece> pieces;
  std::int64_t scale = 1;  // the instance's numbers times this are the whole units above
};

// The boards an instance's pieces are cut from, and the piece each cut is for.
struct PackBoards {
  BoardPurchase purchase;
  std::vector<std::size_t> pieceOf;  // per cut piece (as purchase.boards counts them): its line
  std::vector<std::size_t> tooLong;  // the piece lines no board holds with its kerf
};

// The cheapest boards for the instance's pieces: each piece takes its length and one kerf on its
// board, as the shopping list counts battens. `steps` is the exact count's budget.
PackBoards packBoards(const PackInstance& instance, std::size_t steps = kBoardSearchSteps);

// Reads an instance. Throws std::invalid_argument naming the line for anything else.
PackInstance readPackInstance(std::istream& in);

// {"sheets": N, "lowerBound": M, "cost": C, "layouts": [{"length", "width", "parts": [{"name",
// "x", "y", "length", "width", "rotated"}], "cuts": [{"x1", "y1", "x2", "y2"}]}]}, sizes divided
// back by the instance's scale; the cuts in the order they are made, trims included. The cost is
// in the currency when every size has a price, the area bought when none has (no sheets: 0
// sheets, no layouts). With boards, a "boards" object follows: {"count",
// "lowerBound", "cost", "proven", "optimality", "layouts": [{"length", "pieces": [{"name",
// "length"}]}]}, its cost in the currency or the length bought in the same way.
void writePackJson(const PackInstance& instance, const SheetPlan& plan, const PackBoards* boards,
                   std::ostream& out);

// A whole number of units divided by a power of ten, as a short decimal ("12.5", "3").
std::string scaledText(std::int64_t value, std::int64_t scale);

// A text as a JSON string, quotes included.
std::string jsonString(const std::string& text);

// The command: [INSTANCE|-] or --help. 0 when every part and piece was laid out; 2 (with a
// message on `err` and nothing on `out`) for a wrong command line, an unreadable or bad instance,
// a part that fits no sheet or a piece that fits no board.
int runPackCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err);

}  // namespace hm
