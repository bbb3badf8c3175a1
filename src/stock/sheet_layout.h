#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Laying out rectangular parts on sheets of one size (plywood, MDF) with guillotine cuts only:
// rips along the sheet's length split it into strips, crosscuts split a strip into sections, cuts
// along the length split a section into levels and cuts across a level into parts; or the same
// turned, crosscuts first, where that saves a sheet. Sizes are whole units (64ths in the program), so the search adds and
// compares exactly.
namespace hm {

// The largest sheet or part size taken; products of two sizes then fit a 64-bit integer.
constexpr std::int64_t kLargestSheetSize = std::int64_t{1} << 30;
// The most parts laid out at once.
constexpr std::size_t kMostSheetParts = 100000;

struct SheetStock {
  std::int64_t length = 0;  // x, along the grain
  std::int64_t width = 0;   // y
  std::int64_t kerf = 0;    // the saw's cut, between parts
  std::int64_t trim = 0;    // taken off every edge of the sheet
  bool rotate = true;       // whether a part may turn 90 degrees
};

// `quantity` parts of `length` x `width`; with rotation off, or for a part that keeps its grain
// (`oriented`), the length runs along the sheet's.
struct SheetPart {
  std::string name;
  std::int64_t length = 0;
  std::int64_t width = 0;
  int quantity = 1;
  bool oriented = false;
};

// One part as placed: it occupies [x, x + length) x [y, y + width) of the sheet.
struct PlacedPart {
  std::size_t part = 0;  // index into the parts laid out
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t length = 0;
  std::int64_t width = 0;
  bool rotated = false;  // the part's width runs along the sheet's length
};

struct SheetLayout {
  std::vector<PlacedPart> parts;
  std::size_t size = 0;  // index into the sheet sizes offered (0 with one size)
};

struct SheetPlan {
  std::vector<SheetLayout> sheets;
  std::vector<std::size_t> tooLarge;  // parts that fit no sheet, by index; none of them placed
  std::size_t lowerBound = 0;         // no plan has fewer sheets
  std::int64_t cost = 0;  // the sheets' prices added up (see SheetSize), at most INT64_MAX
};

// A sheet size on offer. The price is in the currency's smallest unit (cents); -1: no price, the
// sheet then costs its area, so that without prices the least area is bought.
struct SheetSize {
  std::int64_t length = 0;
  std::int64_t width = 0;
  std::int64_t price = -1;
};

// Lays out every part that fits on as few sheets as the strategies find. Throws
// std::invalid_argument for a size not above 0 (or above kLargestSheetSize for the sheet), a
// negative kerf or trim, a negative quantity or more than kMostSheetParts parts.
// `mostRounds` bounds the tries at improving the best layout; the work of all tries together is
// bounded too, so that any number of parts is laid out in about the same time at most. The plan's
// lower bound is sheetLowerBound's, its cost the sheets' area.
SheetPlan packSheets(const SheetStock& stock, const std::vector<SheetPart>& parts,
                     std::size_t mostRounds = 4000);

// The cheapest set of sheets among the sizes offered (mixing sizes where that is cheaper), each
// sheet with `kerf`, `trim` and `rotate` as in SheetStock. A part that fits no size is too large.
// Throws std::invalid_argument as packSheets does, and for no sizes or a price below -1.
SheetPlan packSheetSizes(const std::vector<SheetSize>& sizes, std::int64_t kerf, std::int64_t trim,
                         bool rotate, const std::vector<SheetPart>& parts,
                         std::size_t mostRounds = 4000);

// A lower bound on the sheets the parts that fit need: the best of the bounds by dual-feasible
// functions over both sizes (Fekete & Schepers), which include the area with kerf and the count
// of parts that cannot share a sheet (Martello & Vigo). A part that may turn counts with the
// smaller of its two orientations' values.
std::size_t sheetLowerBound(const SheetStock& stock, const std::vector<SheetPart>& parts);

}  // namespace hm
