#pragma once

#include "stock/cut_sequence.h"
#include "stock/sheet_layout.h"

#include <algorithm>
#include <string>
#include <vector>

// Makes a layout's cuts one after another on its sheet, as a woodworker at the saw would, and
// tells the first thing that goes wrong: a cut that does not run across one piece from edge to
// edge, or pieces at the end that are not exactly the parts and the waste. "" when sound.
namespace hm::test {

struct ReplayPiece {
  std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

inline std::string replayCuts(const SheetStock& stock, const SheetLayout& layout,
                              const std::vector<SheetCut>& cuts,
                              std::vector<ReplayPiece>* left = nullptr) {
  std::vector<ReplayPiece> pieces{{0, 0, stock.length, stock.width}};
  for (std::size_t n = 0; n < cuts.size(); ++n) {
    const SheetCut& c = cuts[n];
    const std::string name = "cut " + std::to_string(n + 1) + ": ";
    if (c.x1 != c.x2 && c.y1 != c.y2) return name + "not straight";
    const bool alongX = c.y1 == c.y2;  // the line runs along the length; it splits by y
    auto across = std::find_if(pieces.begin(), pieces.end(), [&](const ReplayPiece& p) {
      return alongX ? (c.x1 == p.x0 && c.x2 == p.x1 && p.y0 < c.y1 && c.y1 < p.y1)
                    : (c.y1 == p.y0 && c.y2 == p.y1 && p.x0 < c.x1 && c.x1 < p.x1);
    });
    if (across == pieces.end()) return name + "does not run across one piece from edge to edge";
    ReplayPiece before = *across, after = *across;
    const std::int64_t line = alongX ? c.y1 : c.x1;
    const std::int64_t lo = alongX ? across->y0 : across->x0;
    const std::int64_t hi = alongX ? across->y1 : across->x1;
    const std::int64_t end = c.kerfBefore ? std::max(lo, line - stock.kerf) : line;
    const std::int64_t next = c.kerfBefore ? line : std::min(hi, line + stock.kerf);
    (alongX ? before.y1 : before.x1) = end;
    (alongX ? after.y0 : after.x0) = next;
    pieces.erase(across);
    for (const ReplayPiece& p : {before, after}) {
      if (p.x0 < p.x1 && p.y0 < p.y1) pieces.push_back(p);
    }
  }
  std::vector<bool> found(layout.parts.size(), false);
  for (const ReplayPiece& p : pieces) {
    for (std::size_t i = 0; i < layout.parts.size(); ++i) {
      const PlacedPart& q = layout.parts[i];
      const bool same =
          q.x == p.x0 && q.y == p.y0 && q.x + q.length == p.x1 && q.y + q.width == p.y1;
      const bool apart =
          q.x + q.length <= p.x0 || p.x1 <= q.x || q.y + q.width <= p.y0 || p.y1 <= q.y;
      if (same) {
        found[i] = true;
      } else if (!apart) {
        return "a piece of " + std::to_string(p.x1 - p.x0) + " x " + std::to_string(p.y1 - p.y0) +
               " at " + std::to_string(p.x0) + ", " + std::to_string(p.y0) +
               " is neither a part nor waste";
      }
    }
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (!found[i]) return "part " + std::to_string(i + 1) + " was not cut free";
  }
  if (left) *left = pieces;
  return "";
}

}  // namespace hm::test
