#pragma once

#include "stock/sheet_layout.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Sheet layouts as the engine builds them, in stages of guillotine cuts: a sheet is split by rips
// into strips, a strip by crosscuts into sections, a section by cuts along the length into levels
// stacked one above the other, and a level by cuts across into the parts side by side in it
// (mostly one). Sizes are "with kerf": every part and the usable sheet grow by one
// kerf, so that parts edge to edge end up one kerf apart. And the search that improves such
// layouts, sheet by sheet, towards fewer sheets.
namespace hm {

struct LaidItem {
  std::size_t part = 0;
  std::int64_t x = 0;  // size along the sheet's length as placed
  std::int64_t y = 0;
  bool canTurn = false;
  bool rotated = false;
  // Beside the item before it in its section, in the same level; otherwise it starts a level.
  bool beside = false;

  LaidItem turned() const { return LaidItem{part, y, x, canTurn, !rotated, beside}; }
};

// A section of a strip: levels one above the other, each as high as its highest part, its parts
// side by side (their lengths adding up to at most the section's width). The items are in order,
// level by level.
struct LaidStack {
  std::int64_t width = 0;
  std::int64_t used = 0;  // the levels' heights added up
  std::vector<LaidItem> items;
};

struct LaidStrip {  // between two rips: sections side by side
  std::int64_t height = 0;
  std::int64_t used = 0;
  std::vector<LaidStack> stacks;
};

struct LaidSheet {  // strips one below the other
  std::int64_t used = 0;
  std::vector<LaidStrip> strips;
};

// The usable sheet with kerf: its length and width less the trim on both edges, plus one kerf.
struct SheetRoom {
  std::int64_t x = 0;
  std::int64_t y = 0;
};

// Tries to lay the same items out on fewer sheets, never more: with the best layout at k sheets,
// the parts of its least-filled sheet are left out, and the k-1 sheets are ruined (a few parts,
// a section or a strip taken off a few sheets) and recreated (the left-out parts put back largest
// first, each where it wastes least) for as long as that leaves out less area, or no more than
// some rounds ago (late acceptance); once nothing is left out, the same for k-2. It stops at
// `lower` sheets, after `rounds` rounds or at `budget` units of work (sections looked at), with
// the random changes drawn from `seed`, so that the result is the same on every run.
std::vector<LaidSheet> improveSheets(std::vector<LaidSheet> sheets, const SheetRoom& room,
                                     std::size_t lower, std::size_t rounds, std::size_t budget,
                                     std::uint32_t seed);

// The parts of a laid-out sheet where they lie on a sheet with `kerf` and `trim`.
SheetLayout placedParts(const LaidSheet& sheet, std::int64_t kerf, std::int64_t trim);

}  // namespace hm
