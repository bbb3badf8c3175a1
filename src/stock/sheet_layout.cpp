#include "sheet_layout.h"

#include "board_count.h"
#include "sheet_search.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>
#include <stdexcept>
#include <tuple>

namespace hm {
namespace {

// Sizes below are "with kerf" (see sheet_search.h).
using Item = LaidItem;
using Stack = LaidStack;
using Strip = LaidStrip;
using Region = SheetRoom;

// Mixed: a part stands (its long side across the strip) unless its short side is at most the
// strategy's `thin`, then it lies along the strip.
enum class Orient { Flat, Tall, AsGiven, Mixed };
enum class Order { Height, Area, Length, LongSide };

struct Strategy {
  Orient orient;
  Order order;
  bool bestFit;
  std::int64_t thin = 0;
};

bool fits(const Item& item, const Region& r) { return item.x <= r.x && item.y <= r.y; }

Item oriented(Item item, Orient orient, const Region& r, std::int64_t thin = 0) {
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
    case Orient::Mixed:
      return (std::min(item.x, item.y) <= thin) == (item.y <= item.x) ? item : other;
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

// With many parts, only the last few strips and sections are looked at for room, so that the work
// for each part stays the same however many there are; below that, all of them.
constexpr std::size_t kAllSpotsUpTo = 2000;
constexpr std::size_t kSpotWindow = 24;

// The work that a search may spend, in strips and sections looked at: a fifth of a second or so.
constexpr std::size_t kWorkBudget = 60000000;
// The rounds of the search on the sheets themselves for each round allowed (see packSheets). It
// may spend as much work as the layouts before it; where sheet sizes are compared, each of the many
// layouts made gets a quarter of that, so that the cheapest purchase of a wall stays quick.
constexpr std::size_t kSearchRounds = 40;
constexpr std::size_t kSearchShareOfSizes = 4;

Spot spotInStrip(const Strip& strip, const Item& item, std::int64_t sheetLength, std::size_t window,
                 std::size_t& work) {
  Spot best;
  const std::size_t from = strip.stacks.size() > window ? strip.stacks.size() - window : 0;
  auto consider = [&](const Item& it) {
    work += strip.stacks.size() - from + 1;
    for (std::size_t s = from; s < strip.stacks.size(); ++s) {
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
  for (const Item& item : given) {
    items.push_back(oriented(item, strategy.orient, region, strategy.thin));
  }
  std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    const auto ka = orderKey(a, strategy.order, 0), kb = orderKey(b, strategy.order, 0);
    if (ka != kb) return ka > kb;
    return orderKey(a, strategy.order, 1) > orderKey(b, strategy.order, 1);
  });
  return items;
}

// Packs items, in their order, into strips as long as the sheet (levels of stacked sections).
std::vector<Strip> makeStrips(const std::vector<Item>& items, bool bestFit, const Region& region,
                              std::size_t& work) {
  const std::size_t window = items.size() <= kAllSpotsUpTo ? items.size() + 1 : kSpotWindow;
  std::vector<Strip> strips;
  std::size_t from = 0;  // the first strip looked at
  for (const Item& item : items) {
    Spot chosen;
    std::size_t where = strips.size();
    from = std::max(from, strips.size() > window ? strips.size() - window : 0);
    for (std::size_t s = from; s < strips.size(); ++s) {
      const Spot spot = spotInStrip(strips[s], item, region.x, window, work);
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
      where = strips.size();
      strips.push_back(Strip{item.y, 0, {}});
      chosen = Spot{true, 0, item, 0};
    }
    put(strips[where], chosen);
  }
  return strips;
}

// The strips on sheets: a one-dimensional packing of their heights across the sheet's width.
std::vector<LaidSheet> placeStrips(std::vector<Strip> strips, const Region& region,
                                   std::size_t nodeLimit) {
  std::vector<std::int64_t> heights;
  for (const Strip& s : strips) heights.push_back(s.height);
  const BoardPlan plan = countBoards(heights, region.y, nodeLimit, false).plan;
  std::vector<LaidSheet> sheets;
  for (auto contents : plan) {
    std::stable_sort(contents.begin(), contents.end(),
                     [&](std::size_t a, std::size_t b) { return heights[a] > heights[b]; });
    LaidSheet sheet;
    for (const std::size_t s : contents) {
      sheet.used += strips[s].height;
      sheet.strips.push_back(std::move(strips[s]));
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
    const bool turned = stock.rotate && !p.oriented && p.width <= region.x - stock.kerf &&
                        p.length <= region.y - stock.kerf;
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

__extension__ using Wide = __int128;

// Parts of one size, as the lower bounds see them.
struct ItemType {
  std::int64_t x = 0, y = 0;
  bool canTurn = false;
  std::int64_t count = 0;
};

// A dual-feasible function over one side of the sheet of `capacity` (Fekete & Schepers): sizes
// that fit side by side within the capacity keep fitting in it after the function, scaled to
// `scale`. 0: the size itself; 1: f0 with parameter e (a size above capacity - e counts whole,
// below e not at all); 2: u(k), multiples of capacity / k, scaled by k.
struct Dff {
  int kind = 0;
  std::int64_t e = 0;
  std::int64_t k = 1;

  std::int64_t scale(std::int64_t capacity) const { return kind == 2 ? k * capacity : capacity; }
  std::int64_t operator()(std::int64_t x, std::int64_t capacity) const {
    switch (kind) {
      case 1:
        return x > capacity - e ? capacity : x < e ? 0 : x;
      case 2:
        return (k + 1) * x % capacity == 0 ? k * x : (k + 1) * x / capacity * capacity;
      default:
        return x;
    }
  }
};

std::vector<Dff> dffsFor(std::vector<std::int64_t> sizes, std::int64_t capacity) {
  std::vector<Dff> out{Dff{}};
  for (std::int64_t k = 1; k <= 8; ++k) out.push_back(Dff{2, 0, k});
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  std::vector<std::int64_t> small;
  for (const std::int64_t v : sizes) {
    if (v >= 1 && 2 * v <= capacity) small.push_back(v);
  }
  // At most 40 parameters, spread over the sizes, so that the bound stays cheap with many sizes.
  const std::size_t step = std::max<std::size_t>(1, (small.size() + 39) / 40);
  for (std::size_t i = 0; i < small.size(); i += step) out.push_back(Dff{1, small[i], 1});
  return out;
}

std::size_t lowerBoundOf(const std::vector<ItemType>& types, const Region& region) {
  if (types.empty()) return 0;
  std::vector<std::int64_t> xs, ys;
  for (const ItemType& t : types) {
    xs.push_back(t.x);
    ys.push_back(t.y);
    if (t.canTurn) {
      xs.push_back(t.y);
      ys.push_back(t.x);
    }
  }
  const std::vector<Dff> fs = dffsFor(xs, region.x), gs = dffsFor(ys, region.y);
  // Every function's value of every part's two sides, worked out once: [function][type], the
  // side along the sheet first, then (for a part that may turn and fits turned) the other.
  const std::size_t n = types.size();
  std::vector<bool> turns(n);
  for (std::size_t t = 0; t < n; ++t) {
    turns[t] = types[t].canTurn && types[t].y <= region.x && types[t].x <= region.y;
  }
  auto valuesOf = [&](const std::vector<Dff>& fns, std::int64_t capacity, bool alongX) {
    std::vector<std::int64_t> values(fns.size() * 2 * n, 0);
    for (std::size_t i = 0; i < fns.size(); ++i) {
      for (std::size_t t = 0; t < n; ++t) {
        const std::int64_t side = alongX ? types[t].x : types[t].y;
        const std::int64_t other = alongX ? types[t].y : types[t].x;
        values[(i * 2) * n + t] = fns[i](side, capacity);
        if (turns[t]) values[(i * 2 + 1) * n + t] = fns[i](other, capacity);
      }
    }
    return values;
  };
  const std::vector<std::int64_t> fx = valuesOf(fs, region.x, true), gy = valuesOf(gs, region.y, false);
  std::size_t best = 0;
  for (std::size_t i = 0; i < fs.size(); ++i) {
    const std::int64_t* f = &fx[(i * 2) * n];
    const std::int64_t* fTurned = &fx[(i * 2 + 1) * n];
    for (std::size_t j = 0; j < gs.size(); ++j) {
      const std::int64_t* g = &gy[(j * 2) * n];
      const std::int64_t* gTurned = &gy[(j * 2 + 1) * n];
      const Wide sheet = Wide{fs[i].scale(region.x)} * gs[j].scale(region.y);
      Wide sum = 0;
      for (std::size_t t = 0; t < n; ++t) {
        Wide value = Wide{f[t]} * g[t];
        // Turned it lies the other way round; in any layout it lies one way or the other.
        if (turns[t]) value = std::min(value, Wide{fTurned[t]} * gTurned[t]);
        sum += value * types[t].count;
      }
      best = std::max(best, static_cast<std::size_t>((sum + sheet - 1) / sheet));
    }
  }
  return best;
}

std::vector<ItemType> typesOf(std::vector<Item> items) {
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return std::tie(a.x, a.y, a.canTurn) < std::tie(b.x, b.y, b.canTurn);
  });
  std::vector<ItemType> types;
  for (const Item& it : items) {
    if (types.empty() || types.back().x != it.x || types.back().y != it.y ||
        types.back().canTurn != it.canTurn) {
      types.push_back(ItemType{it.x, it.y, it.canTurn, 0});
    }
    ++types.back().count;
  }
  return types;
}

// The items laid out with a bounded amount of work: the strategies first, then changed orders.
std::vector<LaidSheet> layOut(const SheetStock& stock, const Region& region,
                                const std::vector<Item>& items, std::size_t lower,
                                std::size_t mostRounds, std::size_t budget) {
  // Hybrid first fit (Chung, Garey & Johnson 1982) and finite best strip (Berkey & Wang 1987):
  // parts into strips, then the strips onto sheets, here with an exact count for the second step,
  // tried over several orientations and orders; the fewest sheets win.
  std::vector<LaidSheet> best;
  std::vector<Item> bestOrder;
  bool bestFit = true;
  std::size_t work = 0;
  auto attempt = [&](const std::vector<Item>& order, bool fit, std::size_t nodeLimit) {
    std::vector<LaidSheet> sheets =
        placeStrips(makeStrips(order, fit, region, work), region, nodeLimit);
    work += order.size();
    if (bestOrder.empty() || sheets.size() < best.size()) {
      best = std::move(sheets);
      bestOrder = order;
      bestFit = fit;
    }
    return best.size() <= lower || work >= budget;
  };
  for (const Orient orient : {Orient::Flat, Orient::Tall, Orient::AsGiven}) {
    if (orient != Orient::Flat && !stock.rotate) break;  // one orientation only
    for (const Order order : {Order::Height, Order::Area, Order::Length, Order::LongSide}) {
      const std::vector<Item> sorted = ordered(items, Strategy{orient, order, true}, region);
      for (const bool fit : {true, false}) {
        if (attempt(sorted, fit, 4000)) return best;
      }
    }
  }
  if (stock.rotate) {
    for (const int eighths : {1, 2, 3}) {
      const std::int64_t thin = region.y * eighths / 8;
      const std::vector<Item> sorted =
          ordered(items, Strategy{Orient::Mixed, Order::Height, true, thin}, region);
      for (const bool fit : {true, false}) {
        if (attempt(sorted, fit, 4000)) return best;
      }
    }
  }
  // Then a search over orders, goal-driven (Gardeyn & Wauters): besides fewer sheets it aims at
  // emptying the least-filled sheet, whose parts move ahead in the order; neighbours are swapped
  // and now and then a part turned. A change is kept when it is no worse than the order of some
  // rounds ago (late acceptance, Burke & Bykov), so that the search crosses plateaus. A fixed
  // seed and a bounded number of rounds and amount of work keep the result the same on every run
  // and the time bounded.
  struct Score {
    std::size_t sheets = 0;
    std::int64_t least = 0;  // the area on the least-filled sheet
    bool operator<=(const Score& o) const {
      return sheets < o.sheets || (sheets == o.sheets && least <= o.least);
    }
  };
  auto scoreOf = [](const std::vector<LaidSheet>& sheets, std::size_t* which) {
    Score score{sheets.size(), std::numeric_limits<std::int64_t>::max()};
    for (std::size_t s = 0; s < sheets.size(); ++s) {
      std::int64_t area = 0;
      for (const Strip& strip : sheets[s].strips) {
        for (const Stack& stack : strip.stacks) {
          for (const Item& item : stack.items) area += item.x * item.y;
        }
      }
      if (area < score.least) {
        score.least = area;
        if (which) *which = s;
      }
    }
    return score;
  };
  std::size_t leastSheet = 0;
  std::vector<Item> current = bestOrder;
  bool currentFit = bestFit;
  Score currentScore = scoreOf(best, &leastSheet);
  std::vector<std::size_t> leastParts;
  auto partsOn = [&](const LaidSheet& sheet) {
    leastParts.clear();
    for (const Strip& strip : sheet.strips) {
      for (const Stack& stack : strip.stacks) {
        for (const Item& item : stack.items) leastParts.push_back(item.part);
      }
    }
  };
  partsOn(best[leastSheet]);
  constexpr std::size_t kHistory = 30;
  std::vector<Score> history(kHistory, currentScore);
  std::mt19937 random(1987);
  const std::size_t rounds = std::min<std::size_t>(mostRounds, 400000 / items.size());
  for (std::size_t round = 0; round < rounds; ++round) {
    std::vector<Item> order = current;
    if (round % 2 == 0 && !leastParts.empty() && order.size() > 1) {
      // A part of the least-filled sheet, moved ahead to somewhere in the order before it.
      const std::size_t part = leastParts[random() % leastParts.size()];
      std::vector<std::size_t> at;
      for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i].part == part) at.push_back(i);
      }
      const std::size_t from = at[random() % at.size()];
      if (from > 0) {
        const std::size_t to = random() % from;
        std::rotate(order.begin() + static_cast<long>(to), order.begin() + static_cast<long>(from),
                    order.begin() + static_cast<long>(from) + 1);
        if (order[to].canTurn && random() % 3 == 0) order[to] = order[to].turned();
      }
    } else {
      const std::size_t changes = 1 + random() % std::max<std::size_t>(1, order.size() / 8);
      for (std::size_t c = 0; c < changes && order.size() > 1; ++c) {
        const std::size_t i = random() % order.size();
        const std::size_t j = std::min(order.size() - 1, i + 1 + random() % 4);
        std::swap(order[i], order[j]);
        if (order[i].canTurn && random() % 4 == 0) order[i] = order[i].turned();
      }
    }
    const bool fit = round % 7 == 0 ? !currentFit : currentFit;
    std::vector<LaidSheet> sheets =
        placeStrips(makeStrips(order, fit, region, work), region, 1000);
    work += order.size();
    std::size_t which = 0;
    const Score score = scoreOf(sheets, &which);
    Score& past = history[round % kHistory];
    if (score <= currentScore || score <= past) {
      current = std::move(order);
      currentFit = fit;
      currentScore = score;
      partsOn(sheets[which]);
      if (sheets.size() < best.size()) {
        best = std::move(sheets);
        if (best.size() <= lower) return best;
      }
    }
    if (currentScore <= past) past = currentScore;
    if (work >= budget) break;
  }
  return best;
}

Wide sheetCost(const SheetSize& size) {
  return size.price < 0 ? Wide{size.length} * size.width : Wide{size.price};
}

std::int64_t clampedCost(Wide cost) {
  return cost > std::numeric_limits<std::int64_t>::max() ? std::numeric_limits<std::int64_t>::max()
                                                         : static_cast<std::int64_t>(cost);
}

// `budget` bounds the work of the layouts, `searchBudget` that of the search on the sheets after.
SheetPlan packWithin(const SheetStock& stock, const std::vector<SheetPart>& parts,
                     std::size_t mostRounds, std::size_t budget, std::size_t searchBudget) {
  const Region region = usable(stock);
  SheetPlan plan;
  const std::vector<Item> items = itemsOf(stock, parts, region, &plan.tooLarge);
  if (items.empty()) return plan;
  plan.lowerBound = lowerBoundOf(typesOf(items), region);
  // On a square sheet where every part may turn, the layouts that start across the sheet are the
  // same as those that start along it; otherwise both first cuts are tried, each with half the
  // search, and the layout across the sheet turned back. Quick layouts without a search (those
  // that compare sheet sizes) start along the sheet only.
  bool symmetric = stock.rotate && stock.length == stock.width;
  for (const SheetPart& p : parts) symmetric = symmetric && !(p.oriented && p.quantity > 0);
  std::vector<LaidSheet> sheets, other;  // other: crosscuts first, laid out on the sheet turned
  const Region turnedRegion{region.y, region.x};
  // The search over orders gets a quarter of the rounds; the search on the sheets below does more
  // with the time.
  const std::size_t orderRounds = mostRounds / 4;
  if (symmetric || mostRounds == 0) {
    sheets = layOut(stock, region, items, plan.lowerBound, orderRounds, budget);
  } else {
    sheets = layOut(stock, region, items, plan.lowerBound, (orderRounds + 1) / 2, budget / 2);
    if (sheets.size() > plan.lowerBound) {
      const SheetStock turnedStock{stock.width, stock.length, stock.kerf, stock.trim, stock.rotate};
      std::vector<Item> turned;
      turned.reserve(items.size());
      for (const Item& item : items) {
        turned.push_back(Item{item.part, item.y, item.x, item.canTurn, item.rotated, false});
      }
      other = layOut(turnedStock, turnedRegion, turned, plan.lowerBound, orderRounds / 2, budget / 2);
    }
  }
  bool across = !other.empty() && other.size() < sheets.size();
  if (across) sheets = std::move(other);
  // Then the sheets themselves improved, in the direction that won, with a fixed seed and a
  // bounded amount of work; the quick layouts go without. (Improving both directions, each with
  // half the search, saved no sheets on the standard classes.)
  if (mostRounds > 0 && sheets.size() > plan.lowerBound && items.size() <= kAllSpotsUpTo) {
    sheets = improveSheets(std::move(sheets), across ? turnedRegion : region, plan.lowerBound,
                           mostRounds * kSearchRounds, searchBudget, 1987);
  }
  for (const LaidSheet& laid : sheets) {
    plan.sheets.push_back(placedParts(laid, stock.kerf, stock.trim));
    if (across) {
      for (PlacedPart& p : plan.sheets.back().parts) {
        p = PlacedPart{p.part, p.y, p.x, p.width, p.length, p.rotated};
      }
    }
  }
  plan.cost =
      clampedCost(Wide{stock.length} * stock.width * static_cast<std::int64_t>(plan.sheets.size()));
  return plan;
}

}  // namespace

SheetPlan packSheets(const SheetStock& stock, const std::vector<SheetPart>& parts,
                     std::size_t mostRounds) {
  return packWithin(stock, parts, mostRounds, kWorkBudget, kWorkBudget);
}

std::size_t sheetLowerBound(const SheetStock& stock, const std::vector<SheetPart>& parts) {
  const Region region = usable(stock);
  return lowerBoundOf(typesOf(itemsOf(stock, parts, region, nullptr)), region);
}

namespace {

// Parts by index into the caller's list, with how many of each.
using Counts = std::vector<int>;

struct SizeChoice {
  const std::vector<SheetSize>& sizes;
  std::vector<SheetStock> stocks;
  const std::vector<SheetPart>& parts;
  std::vector<std::vector<bool>> fits;  // [part][size]
  std::size_t budget = kWorkBudget;     // for each layout

  // The parts of `counts` that fit size `s` laid out on it, as sheets of that size whose part
  // indices are the caller's.
  std::vector<SheetLayout> layOutOn(std::size_t s, const Counts& counts, std::size_t rounds) const {
    std::vector<SheetPart> some;
    std::vector<std::size_t> index;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (counts[i] <= 0 || !fits[i][s]) continue;
      some.push_back(parts[i]);
      some.back().quantity = counts[i];
      index.push_back(i);
    }
    if (some.empty()) return {};
    SheetPlan plan = packWithin(stocks[s], some, rounds, budget, budget / kSearchShareOfSizes);
    for (SheetLayout& sheet : plan.sheets) {
      sheet.size = s;
      for (PlacedPart& p : sheet.parts) p.part = index[p.part];
    }
    return plan.sheets;
  }

  Wide area(const SheetLayout& sheet) const {
    Wide sum = 0;
    for (const PlacedPart& p : sheet.parts) sum += Wide{p.length} * p.width;
    return sum;
  }

  Wide cost(const std::vector<SheetLayout>& sheets) const {
    Wide sum = 0;
    for (const SheetLayout& sheet : sheets) sum += sheetCost(sizes[sheet.size]);
    return sum;
  }

  // Each part on the size where its area costs least, every size laid out on its own.
  std::vector<SheetLayout> byCheapestArea(const Counts& counts, std::size_t rounds) const {
    std::vector<Counts> per(sizes.size(), Counts(parts.size(), 0));
    for (std::size_t i = 0; i < parts.size(); ++i) {
      std::size_t best = sizes.size();
      for (std::size_t s = 0; s < sizes.size(); ++s) {
        if (!fits[i][s]) continue;
        // Cost per area: cost(s) / area(s) < cost(best) / area(best).
        if (best == sizes.size() ||
            sheetCost(sizes[s]) * (Wide{sizes[best].length} * sizes[best].width) <
                sheetCost(sizes[best]) * (Wide{sizes[s].length} * sizes[s].width)) {
          best = s;
        }
      }
      if (best < sizes.size()) per[best][i] = counts[i];
    }
    std::vector<SheetLayout> sheets;
    for (std::size_t s = 0; s < sizes.size(); ++s) {
      for (SheetLayout& sheet : layOutOn(s, per[s], rounds)) sheets.push_back(std::move(sheet));
    }
    return sheets;
  }

  // Sheet by sheet, the sheet that holds the most part area for its cost, among the first sheets
  // of every size laid out with what is left; what is left after `mostSheets` goes by its cheapest
  // area.
  std::vector<SheetLayout> greedy(Counts left, std::size_t mostSheets) const {
    std::vector<SheetLayout> sheets;
    while (sheets.size() < mostSheets) {
      SheetLayout chosen;
      bool found = false;
      Wide chosenArea = 0;
      for (std::size_t s = 0; s < sizes.size(); ++s) {
        for (SheetLayout& sheet : layOutOn(s, left, 0)) {
          const Wide a = area(sheet);
          if (!found || a * sheetCost(sizes[chosen.size]) > chosenArea * sheetCost(sizes[s])) {
            chosen = std::move(sheet);
            chosenArea = a;
            found = true;
          }
        }
      }
      if (!found) return sheets;
      for (const PlacedPart& p : chosen.parts) --left[p.part];
      sheets.push_back(std::move(chosen));
    }
    for (SheetLayout& sheet : byCheapestArea(left, 0)) sheets.push_back(std::move(sheet));
    return sheets;
  }

  // The sheets of each size laid out again together, kept when that saves sheets; then downsized.
  std::vector<SheetLayout> improved(std::vector<SheetLayout> sheets, std::size_t rounds) const {
    std::vector<SheetLayout> out;
    for (std::size_t s = 0; s < sizes.size(); ++s) {
      Counts counts(parts.size(), 0);
      std::size_t had = 0;
      std::vector<SheetLayout> mine;
      for (SheetLayout& sheet : sheets) {
        if (sheet.size != s) continue;
        ++had;
        for (const PlacedPart& p : sheet.parts) ++counts[p.part];
        mine.push_back(std::move(sheet));
      }
      if (had == 0) continue;
      std::vector<SheetLayout> again = layOutOn(s, counts, rounds);
      if (again.size() < had) mine = std::move(again);
      for (SheetLayout& sheet : mine) out.push_back(std::move(sheet));
    }
    return downsized(std::move(out));
  }

  // Each sheet cut from a cheaper size where one of that size holds its parts.
  std::vector<SheetLayout> downsized(std::vector<SheetLayout> out) const {
    if (out.size() > 1000) return out;  // enough work already: each change is one more layout
    for (SheetLayout& sheet : out) {
      Counts counts(parts.size(), 0);
      for (const PlacedPart& p : sheet.parts) ++counts[p.part];
      for (std::size_t s = 0; s < sizes.size(); ++s) {
        if (sheetCost(sizes[s]) >= sheetCost(sizes[sheet.size])) continue;
        bool all = true;
        for (std::size_t i = 0; i < parts.size(); ++i) all = all && (counts[i] == 0 || fits[i][s]);
        if (!all) continue;
        std::vector<SheetLayout> one = layOutOn(s, counts, 0);
        if (one.size() == 1) sheet = std::move(one[0]);
      }
    }
    return out;
  }
};

}  // namespace

SheetPlan packSheetSizes(const std::vector<SheetSize>& sizes, std::int64_t kerf, std::int64_t trim,
                         bool rotate, const std::vector<SheetPart>& parts, std::size_t mostRounds) {
  check(!sizes.empty(), "no sheet size offered");
  SizeChoice choice{sizes, {}, parts, {}};
  for (const SheetSize& size : sizes) {
    check(size.price >= -1, "a price cannot be negative");
    choice.stocks.push_back(SheetStock{size.length, size.width, kerf, trim, rotate});
    usable(choice.stocks.back());
  }
  if (sizes.size() == 1) {
    SheetPlan plan = packSheets(choice.stocks[0], parts, mostRounds);
    plan.cost = clampedCost(sheetCost(sizes[0]) * static_cast<std::int64_t>(plan.sheets.size()));
    return plan;
  }

  SheetPlan plan;
  choice.fits.assign(parts.size(), std::vector<bool>(sizes.size(), false));
  std::vector<std::vector<std::size_t>> tooLarge(sizes.size());
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    itemsOf(choice.stocks[s], parts, usable(choice.stocks[s]), &tooLarge[s]);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      choice.fits[i][s] = std::find(tooLarge[s].begin(), tooLarge[s].end(), i) == tooLarge[s].end();
    }
  }
  Counts counts(parts.size(), 0);
  std::size_t total = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (std::find(choice.fits[i].begin(), choice.fits[i].end(), true) == choice.fits[i].end()) {
      if (parts[i].quantity > 0) plan.tooLarge.push_back(i);
    } else {
      counts[i] = parts[i].quantity;
      total += static_cast<std::size_t>(counts[i]);
    }
  }
  if (total == 0) return plan;

  // Candidates: every size alone that takes every part, each part on its cheapest area, and
  // sheet by sheet the best value; each improved, the cheapest kept.
  // Many parts get the one candidate that lays each part out once, so that the work stays that of
  // one layout whatever the number of sizes.
  std::vector<std::vector<SheetLayout>> candidates;
  if (total > kAllSpotsUpTo) {
    choice.budget = kWorkBudget / sizes.size();
    candidates.push_back(choice.byCheapestArea(counts, 0));
  } else {
    // Each size alone, each by its cheapest area, both improved: about 3 layouts a size.
    choice.budget = kWorkBudget / (3 * sizes.size());
    for (std::size_t s = 0; s < sizes.size(); ++s) {
      bool all = true;
      for (std::size_t i = 0; i < parts.size(); ++i) {
        all = all && (counts[i] == 0 || choice.fits[i][s]);
      }
      // The last sheet of a size alone often holds few enough parts for a cheaper size.
      if (all) candidates.push_back(choice.downsized(choice.layOutOn(s, counts, mostRounds)));
    }
    candidates.push_back(choice.improved(choice.byCheapestArea(counts, 0), mostRounds));
    if (total <= 300 && sizes.size() <= 4) {
      // Sheet by sheet: many small layouts, each given a small share.
      choice.budget = kWorkBudget / (4 * sizes.size() * 60);
      std::vector<SheetLayout> greedy = choice.greedy(counts, 60);
      choice.budget = kWorkBudget / (3 * sizes.size());
      candidates.push_back(choice.improved(std::move(greedy), mostRounds));
    }
  }
  std::size_t best = 0;
  for (std::size_t c = 1; c < candidates.size(); ++c) {
    const Wide a = choice.cost(candidates[c]), b = choice.cost(candidates[best]);
    if (a < b || (a == b && candidates[c].size() < candidates[best].size())) best = c;
  }
  plan.sheets = std::move(candidates[best]);
  plan.cost = clampedCost(choice.cost(plan.sheets));

  // However the sizes mix, no plan has fewer sheets than the parts' area over the largest sheet.
  Wide partArea = 0, largest = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    partArea += Wide{parts[i].length} * parts[i].width * counts[i];
  }
  for (const SheetSize& size : sizes) largest = std::max(largest, Wide{size.length} * size.width);
  plan.lowerBound = static_cast<std::size_t>((partArea + largest - 1) / largest);
  return plan;
}

}  // namespace hm
