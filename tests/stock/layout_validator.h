#pragma once

#include "stock/sheet_layout.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// Checks a sheet plan the way a woodworker at the saw would find its faults: a part off the sheet
// or in the trim, two parts closer than the kerf, a layout no sequence of edge-to-edge cuts can
// free, a part missing, doubled or of the wrong size. Returns the first fault, or "" when sound.
namespace hm::test {

namespace detail {

// Whether the parts can be freed by cuts across the whole piece: some straight line, in the gap of
// at least one kerf between parts, splits them in two groups that are again cuttable.
inline bool cuttable(std::vector<PlacedPart> parts, std::int64_t kerf) {
  if (parts.size() <= 1) return true;
  for (const bool alongX : {true, false}) {
    auto start = [&](const PlacedPart& p) { return alongX ? p.x : p.y; };
    auto end = [&](const PlacedPart& p) { return alongX ? p.x + p.length : p.y + p.width; };
    std::sort(parts.begin(), parts.end(),
              [&](const PlacedPart& a, const PlacedPart& b) { return start(a) < start(b); });
    std::int64_t reach = end(parts[0]);
    for (std::size_t i = 1; i < parts.size(); ++i) {
      if (reach + kerf <= start(parts[i])) {
        const std::vector<PlacedPart> before(parts.begin(), parts.begin() + static_cast<long>(i));
        const std::vector<PlacedPart> after(parts.begin() + static_cast<long>(i), parts.end());
        return cuttable(before, kerf) && cuttable(after, kerf);
      }
      reach = std::max(reach, end(parts[i]));
    }
  }
  return false;
}

}  // namespace detail

// With several sheet sizes: each layout is checked on its own size, and the plan's cost is the
// sizes' prices (or areas) added up.
inline std::string layoutFault(const std::vector<SheetSize>& sizes, std::int64_t kerf,
                               std::int64_t trim, bool rotate, const std::vector<SheetPart>& parts,
                               const SheetPlan& plan) {
  std::vector<int> placed(parts.size(), 0);
  std::int64_t cost = 0;
  for (std::size_t s = 0; s < plan.sheets.size(); ++s) {
    const std::string sheet = "sheet " + std::to_string(s + 1) + ": ";
    if (plan.sheets[s].size >= sizes.size()) return sheet + "of no size offered";
    const SheetSize& size = sizes[plan.sheets[s].size];
    cost += size.price < 0 ? size.length * size.width : size.price;
    const SheetStock stock{size.length, size.width, kerf, trim, rotate};
    const auto& layout = plan.sheets[s].parts;
    if (layout.empty()) return sheet + "empty";
    for (const PlacedPart& p : layout) {
      if (p.part >= parts.size()) return sheet + "unknown part";
      ++placed[p.part];
      const SheetPart& part = parts[p.part];
      const std::int64_t l = p.rotated ? part.width : part.length;
      const std::int64_t w = p.rotated ? part.length : part.width;
      if (p.length != l || p.width != w) return sheet + part.name + " has the wrong size";
      if (p.rotated && (!stock.rotate || part.oriented)) {
        return sheet + part.name + " turned against the grain";
      }
      if (p.x < stock.trim || p.y < stock.trim || p.x + p.length > stock.length - stock.trim ||
          p.y + p.width > stock.width - stock.trim) {
        return sheet + part.name + " outside the sheet's trimmed edges";
      }
    }
    for (std::size_t a = 0; a < layout.size(); ++a) {
      for (std::size_t b = a + 1; b < layout.size(); ++b) {
        const PlacedPart& p = layout[a];
        const PlacedPart& q = layout[b];
        const bool apart = p.x + p.length + stock.kerf <= q.x ||
                           q.x + q.length + stock.kerf <= p.x ||
                           p.y + p.width + stock.kerf <= q.y || q.y + q.width + stock.kerf <= p.y;
        if (!apart) return sheet + parts[p.part].name + " and " + parts[q.part].name + " overlap";
      }
    }
    if (!detail::cuttable(layout, stock.kerf)) return sheet + "not cuttable edge to edge";
  }
  if (plan.cost != cost) return "the cost is " + std::to_string(plan.cost) + ", not " + std::to_string(cost);
  if (plan.sheets.size() < plan.lowerBound) return "fewer sheets than the lower bound";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool reported =
        std::find(plan.tooLarge.begin(), plan.tooLarge.end(), i) != plan.tooLarge.end();
    const int expected = reported ? 0 : parts[i].quantity;
    if (placed[i] != expected) {
      return parts[i].name + " placed " + std::to_string(placed[i]) + " times, not " +
             std::to_string(expected);
    }
  }
  return "";
}

inline std::string layoutFault(const SheetStock& stock, const std::vector<SheetPart>& parts,
                               const SheetPlan& plan) {
  return layoutFault({SheetSize{stock.length, stock.width, -1}}, stock.kerf, stock.trim,
                     stock.rotate, parts, plan);
}

}  // namespace hm::test
