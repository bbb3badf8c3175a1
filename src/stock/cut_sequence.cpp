#include "cut_sequence.h"

#include <algorithm>
#include <stdexcept>

namespace hm {
namespace {

// A rectangle of the sheet, [x0, x1) x [y0, y1).
struct Piece {
  std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Lines along the sheet's length (y = c) split a piece by y; lines across it (x = c) by x.
enum Dir { ByY = 0, ByX = 1 };

std::int64_t low(const Piece& p, Dir d) { return d == ByY ? p.y0 : p.x0; }
std::int64_t high(const Piece& p, Dir d) { return d == ByY ? p.y1 : p.x1; }
std::int64_t low(const PlacedPart& p, Dir d) { return d == ByY ? p.y : p.x; }
std::int64_t high(const PlacedPart& p, Dir d) { return d == ByY ? p.y + p.width : p.x + p.length; }

// The same piece with its extent in direction `d` replaced by [from, to).
Piece slice(Piece p, Dir d, std::int64_t from, std::int64_t to) {
  if (d == ByY) {
    p.y0 = from;
    p.y1 = to;
  } else {
    p.x0 = from;
    p.x1 = to;
  }
  return p;
}

// Parts whose extents in one direction lie closer than a kerf: no cut can pass between them.
struct Group {
  std::int64_t start = 0;
  std::int64_t reach = 0;
  std::vector<PlacedPart> parts;
};

std::vector<Group> groupsAlong(std::vector<PlacedPart> parts, Dir d, std::int64_t kerf) {
  std::sort(parts.begin(), parts.end(),
            [d](const PlacedPart& a, const PlacedPart& b) { return low(a, d) < low(b, d); });
  std::vector<Group> groups;
  for (const PlacedPart& p : parts) {
    if (!groups.empty() && groups.back().reach + kerf > low(p, d)) {
      groups.back().reach = std::max(groups.back().reach, high(p, d));
    } else {
      groups.push_back(Group{low(p, d), high(p, d), {}});
    }
    groups.back().parts.push_back(p);
  }
  return groups;
}

class Cutter {
 public:
  explicit Cutter(std::int64_t kerf) : kerf_(kerf) {}

  std::vector<SheetCut> cuts;
  std::vector<Piece> waste;

  // One cut across `piece` at `line` in direction `d`; returns the first coordinate after it.
  std::int64_t cut(const Piece& piece, Dir d, std::int64_t line, bool kerfBefore, CutKind kind,
                   int stage, std::size_t strip) {
    SheetCut c;
    c.kind = kind;
    c.stage = stage;
    c.strip = strip;
    c.kerfBefore = kerfBefore;
    c.fence = line - low(piece, d);
    if (d == ByY) {
      c.x1 = piece.x0;
      c.x2 = piece.x1;
      c.y1 = c.y2 = line;
    } else {
      c.y1 = piece.y0;
      c.y2 = piece.y1;
      c.x1 = c.x2 = line;
    }
    cuts.push_back(c);
    return kerfBefore ? line : std::min(line + kerf_, high(piece, d));
  }

  // Takes the material before `start` off `piece` (its extent in `d` beginning at `from`): a cut
  // one kerf before the part leaves a waste piece; a sliver no wider than the kerf is cut away
  // whole with the kerf on its side.
  std::int64_t takeLeading(const Piece& piece, Dir d, std::int64_t from, std::int64_t start,
                           CutKind kind, int stage, std::size_t strip) {
    const Piece rest = slice(piece, d, from, high(piece, d));
    if (start - from > kerf_) {
      const std::int64_t line = start - kerf_;
      waste.push_back(slice(piece, d, from, line));
      cut(rest, d, line, false, kind, stage, strip);
    } else {
      cut(rest, d, start, true, kind, stage, strip);
    }
    return start;
  }

  // Frees the parts of `piece`: every cut of this stage first, then each piece they made in turn.
  void free(const Piece& piece, const std::vector<PlacedPart>& parts, Dir d, int stage,
            std::size_t strip, bool turnedAlready = false) {
    if (parts.empty()) {
      waste.push_back(piece);
      return;
    }
    if (parts.size() == 1) {
      const PlacedPart& p = parts[0];
      if (p.x == piece.x0 && p.y == piece.y0 && p.x + p.length == piece.x1 &&
          p.y + p.width == piece.y1) {
        return;
      }
    }
    const std::vector<Group> groups = groupsAlong(parts, d, kerf_);
    const std::int64_t a = low(piece, d);
    const std::int64_t b = high(piece, d);
    if (groups.size() == 1 && groups[0].start == a && groups[0].reach == b) {
      if (turnedAlready) throw std::invalid_argument("the layout cannot be cut edge to edge");
      free(piece, parts, d == ByY ? ByX : ByY, stage, strip, true);
      return;
    }
    const CutKind kind = stage >= 3 ? CutKind::Cut : (d == ByY ? CutKind::Rip : CutKind::Crosscut);
    std::vector<std::pair<Piece, const Group*>> made;
    std::int64_t from = a;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      const Group& g = groups[i];
      const std::size_t number = stage == 1 ? i + 1 : strip;
      if (g.start < from || g.reach > b) {
        throw std::invalid_argument("a part lies outside its piece of the sheet");
      }
      if (g.start > from) from = takeLeading(piece, d, from, g.start, kind, stage, number);
      if (g.reach < b) {
        made.emplace_back(slice(piece, d, from, g.reach), &g);
        from = cut(slice(piece, d, from, b), d, g.reach, false, kind, stage, number);
      } else {
        made.emplace_back(slice(piece, d, from, b), &g);
        from = b;
      }
    }
    if (from < b) waste.push_back(slice(piece, d, from, b));
    const Dir next = d == ByY ? ByX : ByY;
    for (std::size_t i = 0; i < made.size(); ++i) {
      free(made[i].first, made[i].second->parts, next, stage + 1, stage == 1 ? i + 1 : strip);
    }
  }

 private:
  std::int64_t kerf_;
};

Cutter cutUp(const SheetStock& stock, const SheetLayout& layout) {
  if (stock.length <= 0 || stock.width <= 0 || stock.kerf < 0 || stock.trim < 0 ||
      2 * stock.trim >= std::min(stock.length, stock.width)) {
    throw std::invalid_argument("the sheet leaves no room once trimmed");
  }
  Cutter cutter(stock.kerf);
  const std::int64_t t = stock.trim;
  Piece sheet{0, 0, stock.length, stock.width};
  if (t > 0) {
    // The long reference edge first, then the short one, then the far edges.
    sheet.y0 = cutter.takeLeading(sheet, ByY, 0, t, CutKind::Trim, 1, 0);
    sheet.x0 = cutter.takeLeading(sheet, ByX, 0, t, CutKind::Trim, 1, 0);
    const std::int64_t top = cutter.cut(sheet, ByY, stock.width - t, false, CutKind::Trim, 1, 0);
    if (top < stock.width) cutter.waste.push_back(slice(sheet, ByY, top, stock.width));
    sheet.y1 = stock.width - t;
    const std::int64_t end = cutter.cut(sheet, ByX, stock.length - t, false, CutKind::Trim, 1, 0);
    if (end < stock.length) cutter.waste.push_back(slice(sheet, ByX, end, stock.length));
    sheet.x1 = stock.length - t;
  }
  for (const PlacedPart& p : layout.parts) {
    if (p.length <= 0 || p.width <= 0 || p.x < sheet.x0 || p.y < sheet.y0 ||
        p.x + p.length > sheet.x1 || p.y + p.width > sheet.y1) {
      throw std::invalid_argument("a part lies outside the sheet's trimmed edges");
    }
  }
  cutter.free(sheet, layout.parts, ByY, 1, 0);
  return cutter;
}

}  // namespace

std::vector<SheetCut> cutSequence(const SheetStock& stock, const SheetLayout& layout) {
  return cutUp(stock, layout).cuts;
}

std::vector<Offcut> offcuts(const SheetStock& stock, const SheetLayout& layout,
                            std::int64_t least) {
  std::vector<Offcut> result;
  for (const Piece& p : cutUp(stock, layout).waste) {
    const std::int64_t length = p.x1 - p.x0;
    const std::int64_t width = p.y1 - p.y0;
    if (length >= least && width >= least) result.push_back(Offcut{p.x0, p.y0, length, width});
  }
  std::stable_sort(result.begin(), result.end(), [](const Offcut& a, const Offcut& b) {
    return a.length * a.width > b.length * b.width;
  });
  return result;
}

}  // namespace hm
