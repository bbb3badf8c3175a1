#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Laying out rectangular parts on sheets of one size (plywood, MDF) with guillotine cuts only:
// rips along the sheet's length split it into strips, crosscuts split a strip into sections, and
// a last cut along the length splits a section into parts. Sizes are whole units (64ths in the
// program), so the search adds and compares exactly.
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
};

struct SheetPlan {
  std::vector<SheetLayout> sheets;
  std::vector<std::size_t> tooLarge;  // parts that fit no sheet, by index; none of them placed
};

// Lays out every part that fits on as few sheets as the strategies find. Throws
// std::invalid_argument for a size not above 0 (or above kLargestSheetSize for the sheet), a
// negative kerf or trim, a negative quantity or more than kMostSheetParts parts.
// `mostRounds` bounds the tries at improving the best layout (fewer for many parts).
SheetPlan packSheets(const SheetStock& stock, const std::vector<SheetPart>& parts,
                     std::size_t mostRounds = 800);

// A lower bound on the sheets the parts that fit need: their area with kerf, and the parts that
// cannot share a sheet with each other (Martello & Vigo's large-item count).
std::size_t sheetLowerBound(const SheetStock& stock, const std::vector<SheetPart>& parts);

}  // namespace hm
