#pragma once

#include "stock/sheet_layout.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The order in which a table-saw or track-saw user cuts a sheet laid out with guillotine cuts:
// the edges trimmed, the strips ripped off, then strip by strip its crosscuts and the last cuts of
// its sections. Lengths are whole units like the layout's.
namespace hm {

enum class CutKind {
  Trim,      // takes a trimmed edge off the sheet
  Rip,       // along the sheet's length, first stage
  Crosscut,  // across a strip (or across the sheet when a layout starts that way)
  Cut        // every later cut inside a strip's section
};

// One straight cut across one piece, from edge to edge. x runs along the sheet's length, y across,
// as in PlacedPart. The kerf lies after the line (towards larger x or y) unless `kerfBefore`: then
// it lies before the line, which is how a sliver thinner than a kerf (a narrow trim) is taken off.
struct SheetCut {
  CutKind kind = CutKind::Rip;
  std::int64_t x1 = 0;
  std::int64_t y1 = 0;
  std::int64_t x2 = 0;
  std::int64_t y2 = 0;
  std::int64_t fence = 0;  // distance from the piece's reference edge (its low x or y) to the line
  std::size_t strip = 0;   // the strip the cut frees or cuts up, counted from 1; 0 for trims
  int stage = 0;           // 1 for trims and the first cuts, then 2, 3 ... inside what they free
  bool kerfBefore = false;

  bool alongLength() const { return y1 == y2; }
};

// A piece of the sheet left over once every cut is made.
struct Offcut {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t length = 0;
  std::int64_t width = 0;
};

// The cuts of a layout on a sheet of `stock`'s size, kerf and trim, in the order they are made.
// Throws std::invalid_argument when the layout cannot be freed by edge-to-edge cuts or a part lies
// outside the sheet.
std::vector<SheetCut> cutSequence(const SheetStock& stock, const SheetLayout& layout);

// The waste pieces those cuts leave that are at least `least` long and wide, largest first.
std::vector<Offcut> offcuts(const SheetStock& stock, const SheetLayout& layout, std::int64_t least);

}  // namespace hm
