#include "sheet_layout.h"

#include "board_count.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <stdexcept>

namespace hm {
namespace {

// Sizes below are "with kerf": every part grows by one kerf and so does the usable sheet, so that
// parts placed edge to edge end up exactly one kerf apart and the last part still ends inside.
struct Item {
  std::size_t part = 0;
  std::int64_t x = 0;  // size along the sheet's length as placed
  std::int64_t y = 0;
  bool canTurn = false;
  bool rotated = false;

  Item turned() const { return Item{part, y, x, canTurn, !rotated}; }
};

struct Stack {  // a section of a strip: parts one above the other
  std::int64_t width = 0;
  std::int64_t used = 0;
  std::vector<Item> items;
};

struct Strip {  // between two rips: sections side by side
  std::int64_t height = 0;
  std::int64_t used = 0;
  std::vector<Stack> stacks;
};

enum class Orient { Flat, Tall, AsGiven };
enum class Order { Height, Area, Length, LongSide };

struct Strategy {
  Orient orient;
  Order order;
  bool bestFit;
};

struct Region {
  std::int64_t x = 0;
  std::int64_t y = 0;
};

bool fits(const Item& item, const Region& r) { return item.x <= r.x && item.y <= r.y; }

Item oriented(Item item, Orient orient, const Region& r) {
  if (!item.canTurn) return item;
  const Item other = item.turned();
  if (!fits(other, r)) return item;
  if (!fits(item, r)) return other;
  switch (orient) {
    case Orient::Flat:
      return item.y <= item.x ? item : other;
    case Orient::Tall:
      return item.y >= item.x ? item : other;
    case Orient::AsGiven:
      return item;
  }
  return item;
}

std::int64_t orderKey(const Item& item, Order order, int level) {
  switch (order) {
    case Order::Height:
      return level == 0 ? item.y : item.x;
    case Order::Area:
      return level == 0 ? item.x * item.y : item.y;
    case Order::Length:
      return level == 0 ? item.x : item.y;
    case Order::LongSide:
      return level == 0 ? std::max(item.x, item.y) : item.y;
  }
  return 0;
}

// Where an item can go in a strip, and how much room that wastes (lower is better).
struct Spot {
  bool found = false;
  std::size_t stack = 0;  // == stacks.size() for a new section
  Item item;
  std::int64_t waste = 0;
};

Spot spotInStrip(const Strip& strip, const Item& item, std::int64_t sheetLength) {
  Spot best;
  auto consider = [&](const Item& it) {
    for (std::size_t s = 0; s < strip.stacks.size(); ++s) {
      const Stack& stack = strip.stacks[s];
      if (it.x <= stack.width && stack.used + it.y <= strip.height) {
        const std::int64_t waste = (stack.width - it.x) * it.y;
        if (!best.found || best.stack == strip.stacks.size() || waste < best.waste) {
          best = Spot{true, s, it, waste};
        }
      }
    }
    if (strip.used + it.x <= sheetLength && it.y <= strip.height) {
      const std::int64_t waste = (strip.height - it.y) * it.x;
      if (!best.found || (best.stack == strip.stacks.size() && waste < best.waste)) {
        best = Spot{true, strip.stacks.size(), it, waste};
      }
    }
  };
  consider(item);
  if (item.canTurn) consider(item.turned());
  return best;
}

void put(Strip& strip, const Spot& spot) {
  if (spot.stack == strip.stacks.size()) {
    strip.stacks.push_back(Stack{spot.item.x, 0, {}});
    strip.used += spot.item.x;
  }
  Stack& stack = strip.stacks[spot.stack];
  stack.used += spot.item.y;
  stack.items.push_back(spot.item);
}

// The items turned and sorted as the strategy says.
std::vector<Item> ordered(const std::vector<Item>& given, const Strategy& strategy,
                          const Region& region) {
  std::vector<Item> items;
  items.reserve(given.size());
  for (const Item& item : given) items.push_back(oriented(item, strategy.orient, region));
  std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    const auto ka = orderKey(a, strategy.order, 0), kb = orderKey(b, strategy.order, 0);
    if (ka != kb) return ka > kb;
    return orderKey(a, strategy.order, 1) > orderKey(b, strategy.order, 1);
  });
  return items;
}

// Packs items, in their order, into strips as long as the sheet (levels of stacked sections).
std::vector<Strip> makeStrips(const std::vector<Item>& items, bool bestFit, const Region& region) {
  std::vector<Strip> strips;
  for (const Item& item : items) {
    Spot chosen;
    std::size_t where = strips.size();
    for (std::size_t s = 0; s < strips.size(); ++s) {
      const Spot spot = spotInStrip(strips[s], item, region.x);
      if (!spot.found) continue;
      if (!bestFit) {
        chosen = spot;
        where = s;
        break;
      }
      if (!chosen.found || spot.waste < chosen.waste) {
        chosen = spot;
        where = s;
      }
    }
    if (!chosen.found) {
      strips.push_back(Strip{item.y, 0, {}});
      chosen = Spot{true, 0, item, 0};
    }
    put(strips[where], chosen);
  }
  return strips;
}

// The strips on sheets: a one-dimensional packing of their heights across the sheet's width.
std::vector<SheetLayout> placeStrips(const std::vector<Strip>& strips, const Region& region,
                                     const SheetStock& stock, std::size_t nodeLimit) {
  std::vector<std::int64_t> heights;
  for (const Strip& s : strips) heights.push_back(s.height);
  const BoardPlan plan = fewestBoards(heights, region.y, nodeLimit);
  std::vector<SheetLayout> sheets;
  for (auto contents : plan) {
    std::stable_sort(contents.begin(), contents.end(),
                     [&](std::size_t a, std::size_t b) { return heights[a] > heights[b]; });
    SheetLayout sheet;
    std::int64_t y = 0;
    for (const std::size_t s : contents) {
      std::int64_t x = 0;
      for (const Stack& stack : strips[s].stacks) {
        std::int64_t yy = y;
        for (const Item& item : stack.items) {
          sheet.parts.push_back(PlacedPart{item.part, stock.trim + x, stock.trim + yy,
                                           item.x - stock.kerf, item.y - stock.kerf, item.rotated});
          yy += item.y;
        }
        x += stack.width;
      }
      y += strips[s].height;
    }
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

void check(bool ok, const char* what) {
  if (!ok) throw std::invalid_argument(what);
}

Region usable(const SheetStock& stock) {
  check(stock.length > 0 && stock.width > 0, "the sheet must be longer and wider than 0");
  check(stock.length <= kLargestSheetSize && stock.width <= kLargestSheetSize,
        "the sheet is too large");
  check(stock.kerf >= 0 && stock.trim >= 0, "kerf and trim cannot be negative");
  check(stock.kerf <= kLargestSheetSize && stock.trim <= kLargestSheetSize,
        "kerf or trim too large");
  return Region{stock.length - 2 * stock.trim + stock.kerf,
                stock.width - 2 * stock.trim + stock.kerf};
}

// Every part that fits, one item each, and the parts that do not.
std::vector<Item> itemsOf(const SheetStock& stock, const std::vector<SheetPart>& parts,
                          const Region& region, std::vector<std::size_t>* tooLarge) {
  std::size_t total = 0;
  for (const SheetPart& p : parts) {
    check(p.length > 0 && p.width > 0, "a part must be longer and wider than 0");
    check(p.quantity >= 0, "a quantity cannot be negative");
    total += static_cast<std::size_t>(p.quantity);
    check(total <= kMostSheetParts, "too many parts");
  }
  std::vector<Item> items;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const SheetPart& p = parts[i];
    // Compared before adding the kerf, so that absurd sizes never overflow.
    const bool straight = p.length <= region.x - stock.kerf && p.width <= region.y - stock.kerf;
    const bool turned =
        stock.rotate && !p.oriented && p.width <= region.x - stock.kerf && p.length <= region.y - stock.kerf;
    if (!straight && !turned) {
      if (tooLarge && p.quantity > 0) tooLarge->push_back(i);
      continue;
    }
    Item item{i, p.length + stock.kerf, p.width + stock.kerf, straight && turned, false};
    if (!straight) item = item.turned();
    item.canTurn = straight && turned;
    items.insert(items.end(), static_cast<std::size_t>(p.quantity), item);
  }
  return items;
}

}  // namespace

SheetPlan packSheets(const SheetStock& stock, const std::vector<SheetPart>& parts,
                     std::size_t mostRounds) {
  const Region region = usable(stock);
  SheetPlan plan;
  const std::vector<Item> items = itemsOf(stock, parts, region, &plan.tooLarge);
  if (items.empty()) return plan;

  // Hybrid first fit (Chung, Garey & Johnson 1982) and finite best strip (Berkey & Wang 1987):
  // parts into strips, then the strips onto sheets, here with an exact count for the second step,
  // tried over several orientations and orders; the fewest sheets win.
  const std::size_t lower = sheetLowerBound(stock, parts);
  std::vector<Item> bestOrder;
  bool bestFit = true;
  auto attempt = [&](const std::vector<Item>& order, bool fit, std::size_t nodeLimit) {
    std::vector<SheetLayout> sheets =
        placeStrips(makeStrips(order, fit, region), region, stock, nodeLimit);
    if (bestOrder.empty() || sheets.size() < plan.sheets.size()) {
      plan.sheets = std::move(sheets);
      bestOrder = order;
      bestFit = fit;
    }
    return plan.sheets.size() <= lower;
  };
  for (const Orient orient : {Orient::Flat, Orient::Tall, Orient::AsGiven}) {
    if (orient != Orient::Flat && !stock.rotate) break;  // one orientation only
    for (const Order order : {Order::Height, Order::Area, Order::Length, Order::LongSide}) {
      const std::vector<Item> sorted = ordered(items, Strategy{orient, order, true}, region);
      for (const bool fit : {true, false}) {
        if (attempt(sorted, fit, 4000)) return plan;
      }
    }
  }
  // Then small changes to the best order so far: neighbours swapped, now and then a part turned,
  // kept when they save a sheet. A fixed seed and a fixed number of rounds (fewer for more parts)
  // keep the result the same on every run and the time bounded.
  std::mt19937 random(1987);
  const std::size_t rounds = std::min<std::size_t>(mostRounds, 80000 / items.size());
  for (std::size_t round = 0; round < rounds; ++round) {
    std::vector<Item> order = bestOrder;
    const std::size_t changes = 1 + random() % std::max<std::size_t>(1, order.size() / 8);
    for (std::size_t c = 0; c < changes && order.size() > 1; ++c) {
      const std::size_t i = random() % order.size();
      const std::size_t j = std::min(order.size() - 1, i + 1 + random() % 4);
      std::swap(order[i], order[j]);
      if (order[i].canTurn && random() % 4 == 0) order[i] = order[i].turned();
    }
    if (attempt(order, round % 3 == 0 ? !bestFit : bestFit, 1000)) return plan;
  }
  return plan;
}

std::size_t sheetLowerBound(const SheetStock& stock, const std::vector<SheetPart>& parts) {
  const Region region = usable(stock);
  const std::vector<Item> items = itemsOf(stock, parts, region, nullptr);
  if (items.empty()) return 0;
  // The area in whole sheets and a remainder, so that many large parts cannot overflow.
  const auto sheetArea =
      static_cast<std::uint64_t>(region.x) * static_cast<std::uint64_t>(region.y);
  std::uint64_t wholeSheets = 0, rest = 0;
  std::size_t large = 0;
  auto big = [&](const Item& it) { return 2 * it.x > region.x && 2 * it.y > region.y; };
  for (const Item& item : items) {
    rest += static_cast<std::uint64_t>(item.x) * static_cast<std::uint64_t>(item.y);
    wholeSheets += rest / sheetArea;
    rest %= sheetArea;
    // More than half the sheet both ways, however it turns: no two share a sheet.
    if (big(item) && (!item.canTurn || big(item.turned()))) ++large;
  }
  return std::max(large, static_cast<std::size_t>(wholeSheets + (rest > 0 ? 1 : 0)));
}

}  // namespace hm
