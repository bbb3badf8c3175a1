#include "sheet_search.h"

#include <algorithm>
#include <random>

namespace hm {
namespace {

__extension__ using Wide = __int128;

Wide areaOf(const LaidItem& item) { return Wide{item.x} * item.y; }

Wide areaOf(const LaidSheet& sheet) {
  Wide sum = 0;
  for (const LaidStrip& strip : sheet.strips) {
    for (const LaidStack& stack : strip.stacks) {
      for (const LaidItem& item : stack.items) sum += areaOf(item);
    }
  }
  return sum;
}

std::size_t itemsOn(const LaidSheet& sheet) {
  std::size_t n = 0;
  for (const LaidStrip& strip : sheet.strips) {
    for (const LaidStack& stack : strip.stacks) n += stack.items.size();
  }
  return n;
}

// Calls `level(first, end, length, height)` for each level of a section: its items [first, end),
// their lengths and its height.
template <typename Level>
void eachLevel(const LaidStack& stack, Level level) {
  std::size_t first = 0;
  while (first < stack.items.size()) {
    std::int64_t length = stack.items[first].x, height = stack.items[first].y;
    std::size_t end = first + 1;
    for (; end < stack.items.size() && stack.items[end].beside; ++end) {
      length += stack.items[end].x;
      height = std::max(height, stack.items[end].y);
    }
    level(first, end, length, height);
    first = end;
  }
}

// Takes item `i` off a section; a part beside it moves into its place in the level.
LaidItem takeOff(LaidStack& stack, std::size_t i) {
  const LaidItem item = stack.items[i];
  if (!item.beside && i + 1 < stack.items.size()) stack.items[i + 1].beside = false;
  stack.items.erase(stack.items.begin() + static_cast<long>(i));
  return item;
}

// After parts are taken off: empty sections and strips go, every section shrinks to its longest
// level and every strip to its highest section, so that the room freed can be used again.
void tidy(LaidSheet& sheet) {
  sheet.used = 0;
  for (LaidStrip& strip : sheet.strips) {
    strip.used = 0;
    strip.height = 0;
    std::erase_if(strip.stacks, [](const LaidStack& s) { return s.items.empty(); });
    for (LaidStack& stack : strip.stacks) {
      stack.items.front().beside = false;
      stack.width = 0;
      stack.used = 0;
      eachLevel(stack, [&](std::size_t, std::size_t, std::int64_t length, std::int64_t height) {
        stack.width = std::max(stack.width, length);
        stack.used += height;
      });
      strip.used += stack.width;
      strip.height = std::max(strip.height, stack.used);
    }
  }
  std::erase_if(sheet.strips, [](const LaidStrip& s) { return s.stacks.empty(); });
  for (const LaidStrip& strip : sheet.strips) sheet.used += strip.height;
}

// The k-1 sheets being filled and the parts left out of them.
struct State {
  std::vector<LaidSheet> sheets;
  std::vector<Wide> filled;  // the parts' area on each sheet
  std::vector<LaidItem> pool;
  Wide left = 0;  // the area left out
};

// Where a part can go, and how much room that wastes (lower is better). Parts go into the room
// of a strip (beside the parts of a level, raising that level, on top of a section, as a new
// section at its end, widening a section or raising the strip into the sheet's free width) before
// a new strip is opened.
struct Spot {
  enum Kind { None, InLevel, OnStack, WidenStack, NewStack, RaiseStrip, NewStrip } kind = None;
  std::size_t sheet = 0, strip = 0, stack = 0;
  std::size_t at = 0;  // InLevel: where in the section's items the part goes
  std::int64_t raise = 0;  // InLevel: how much higher the level gets
  LaidItem item;
  Wide waste = 0;
};

bool better(const Spot& a, const Spot& b) {
  if (b.kind == Spot::None) return true;
  const bool aNew = a.kind == Spot::NewStrip, bNew = b.kind == Spot::NewStrip;
  if (aNew != bNew) return !aNew;
  return a.waste < b.waste;
}

class Search {
 public:
  Search(const SheetRoom& room, std::uint32_t seed) : room_(room), random_(seed) {}

  std::size_t work = 0;
  std::vector<std::size_t> touched;  // the sheets changed since the caller last cleared it

  std::size_t draw(std::size_t n) { return n <= 1 ? 0 : random_() % n; }

  // Takes a few parts, a section or a strip off a few sheets.
  void ruin(State& state) {
    const std::size_t times = 1 + draw(6);
    for (std::size_t t = 0; t < times; ++t) {
      const std::size_t at = draw(state.sheets.size());
      LaidSheet& sheet = state.sheets[at];
      if (sheet.strips.empty()) continue;
      touched.push_back(at);
      const Wide before = state.left;
      const std::size_t kind = draw(10);
      LaidStrip& strip = sheet.strips[draw(sheet.strips.size())];
      if (kind < 3) {
        for (LaidStack& stack : strip.stacks) takeAll(state, stack);
      } else if (kind < 6) {
        takeAll(state, strip.stacks[draw(strip.stacks.size())]);
      } else {
        const std::size_t parts = 1 + draw(std::min<std::size_t>(4, itemsOn(sheet)));
        for (std::size_t p = 0; p < parts; ++p) {
          LaidStrip& in = sheet.strips[draw(sheet.strips.size())];
          LaidStack& stack = in.stacks[draw(in.stacks.size())];
          if (stack.items.empty()) continue;
          const LaidItem item = takeOff(stack, draw(stack.items.size()));
          state.pool.push_back(item);
          state.left += areaOf(item);
        }
      }
      state.filled[at] -= state.left - before;
      tidy(sheet);
    }
  }

  // Puts the left-out parts back, the largest first (now and then one blinks and waits for the
  // next), each where it wastes least; what finds no room stays out.
  void recreate(State& state) {
    std::vector<LaidItem> pool = std::move(state.pool);
    state.pool.clear();
    const bool byArea = draw(2) == 0;
    std::stable_sort(pool.begin(), pool.end(), [&](const LaidItem& a, const LaidItem& b) {
      if (byArea) return areaOf(a) > areaOf(b);
      return std::max(a.x, a.y) > std::max(b.x, b.y);
    });
    for (std::size_t i = 0; i + 1 < pool.size(); ++i) {
      if (draw(100) < 8) std::swap(pool[i], pool[i + 1]);
    }
    for (const LaidItem& item : pool) {
      const Spot spot = bestSpot(state, item);
      if (spot.kind == Spot::None) {
        state.pool.push_back(item);
      } else {
        put(state, spot);
        state.left -= areaOf(item);
      }
    }
  }

 private:
  void takeAll(State& state, LaidStack& stack) {
    for (const LaidItem& item : stack.items) {
      state.pool.push_back(item);
      state.left += areaOf(item);
    }
    stack.items.clear();
  }

  Spot bestSpot(const State& state, const LaidItem& given) {
    const Wide room = Wide{room_.x} * room_.y;
    Spot best;
    auto offer = [&](const Spot& spot) {
      if (better(spot, best)) best = spot;
    };
    for (int turn = 0; turn < (given.canTurn ? 2 : 1); ++turn) {
      const LaidItem item = turn == 0 ? given : given.turned();
      if (item.x > room_.x || item.y > room_.y) continue;
      work += state.sheets.size();
      for (std::size_t s = 0; s < state.sheets.size(); ++s) {
        if (room - state.filled[s] < areaOf(given)) continue;
        const LaidSheet& sheet = state.sheets[s];
        const std::int64_t freeY = room_.y - sheet.used;
        for (std::size_t t = 0; t < sheet.strips.size(); ++t) {
          const LaidStrip& strip = sheet.strips[t];
          const std::int64_t freeX = room_.x - strip.used;
          work += strip.stacks.size() + 1;
          for (std::size_t k = 0; k < strip.stacks.size(); ++k) {
            const LaidStack& stack = strip.stacks[k];
            if (item.x < stack.width) {
              // Beside the parts of a level, where the level has the length left; a level may
              // get higher where the strip has the room above the section.
              work += stack.items.size();
              eachLevel(stack, [&](std::size_t, std::size_t end, std::int64_t length,
                                   std::int64_t height) {
                if (length + item.x > stack.width) return;
                const std::int64_t raise = std::max<std::int64_t>(0, item.y - height);
                if (stack.used + raise > strip.height) return;
                const Wide waste = raise > 0 ? Wide{raise} * (stack.width - item.x)
                                             : Wide{height - item.y} * item.x;
                offer(Spot{Spot::InLevel, s, t, k, end, raise, item, waste});
              });
            }
            if (stack.used + item.y > strip.height) continue;
            if (item.x <= stack.width) {
              offer(Spot{Spot::OnStack, s, t, k, 0, 0, item, Wide{stack.width - item.x} * item.y});
            } else if (item.x - stack.width <= freeX) {
              offer(Spot{Spot::WidenStack, s, t, k, 0, 0, item, Wide{item.x - stack.width} * stack.used});
            }
          }
          if (item.x <= freeX) {
            if (item.y <= strip.height) {
              offer(Spot{Spot::NewStack, s, t, 0, 0, 0, item, Wide{strip.height - item.y} * item.x});
            } else if (item.y - strip.height <= freeY) {
              offer(Spot{Spot::RaiseStrip, s, t, 0, 0, 0, item, Wide{item.y - strip.height} * strip.used});
            }
          }
        }
        // A new strip: on the sheet where it leaves the least width free.
        if (item.y <= freeY) offer(Spot{Spot::NewStrip, s, 0, 0, 0, 0, item, Wide{freeY - item.y}});
      }
    }
    return best;
  }

  void put(State& state, const Spot& spot) {
    LaidSheet& sheet = state.sheets[spot.sheet];
    LaidItem item = spot.item;
    item.beside = spot.kind == Spot::InLevel;
    touched.push_back(spot.sheet);
    state.filled[spot.sheet] += areaOf(item);
    if (spot.kind == Spot::NewStrip) {
      sheet.strips.push_back(LaidStrip{item.y, item.x, {LaidStack{item.x, item.y, {item}}}});
      sheet.used += item.y;
      return;
    }
    LaidStrip& strip = sheet.strips[spot.strip];
    if (spot.kind == Spot::NewStack || spot.kind == Spot::RaiseStrip) {
      if (item.y > strip.height) {
        sheet.used += item.y - strip.height;
        strip.height = item.y;
      }
      strip.stacks.push_back(LaidStack{item.x, item.y, {item}});
      strip.used += item.x;
      return;
    }
    LaidStack& stack = strip.stacks[spot.stack];
    if (spot.kind == Spot::InLevel) {
      stack.used += spot.raise;
      stack.items.insert(stack.items.begin() + static_cast<long>(spot.at), item);
      return;
    }
    if (item.x > stack.width) {
      strip.used += item.x - stack.width;
      stack.width = item.x;
    }
    stack.used += item.y;
    stack.items.push_back(item);
  }

  SheetRoom room_;
  std::mt19937 random_;
};

// The goal: the parts of the least-filled sheet left out of the others. (Leaving out another
// sheet's parts when the search is stuck saved no sheets on the standard classes.)
State goalFrom(const std::vector<LaidSheet>& sheets) {
  std::size_t least = 0;
  Wide leastArea = -1;
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    const Wide a = areaOf(sheets[s]);
    if (leastArea < 0 || a < leastArea) {
      leastArea = a;
      least = s;
    }
  }
  State state;
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    if (s == least) {
      for (const LaidStrip& strip : sheets[s].strips) {
        for (const LaidStack& stack : strip.stacks) {
          state.pool.insert(state.pool.end(), stack.items.begin(), stack.items.end());
        }
      }
    } else {
      state.sheets.push_back(sheets[s]);
      state.filled.push_back(areaOf(sheets[s]));
    }
  }
  state.left = leastArea;
  return state;
}

}  // namespace

std::vector<LaidSheet> improveSheets(std::vector<LaidSheet> sheets, const SheetRoom& room,
                                     std::size_t lower, std::size_t rounds, std::size_t budget,
                                     std::uint32_t seed) {
  std::erase_if(sheets, [](const LaidSheet& s) { return s.strips.empty(); });
  if (sheets.size() <= std::max<std::size_t>(lower, 1)) return sheets;
  Search search(room, seed);
  State current = goalFrom(sheets);
  search.recreate(current);
  State next = current;
  constexpr std::size_t kHistory = 40;
  std::vector<Wide> history(kHistory, current.left);
  for (std::size_t round = 0; round < rounds && search.work < budget; ++round) {
    if (current.pool.empty()) {
      // Every part on k-1 sheets: that is the best so far; now aim at one sheet fewer.
      sheets = std::move(current.sheets);
      std::erase_if(sheets, [](const LaidSheet& s) { return s.strips.empty(); });
      if (sheets.size() <= std::max<std::size_t>(lower, 1)) return sheets;
      current = goalFrom(sheets);
      search.recreate(current);
      next = current;
      history.assign(kHistory, current.left);
      continue;
    }
    // The change is made on a copy; only the sheets it touched are copied back or undone.
    search.touched.clear();
    search.ruin(next);
    search.recreate(next);
    std::sort(search.touched.begin(), search.touched.end());
    search.touched.erase(std::unique(search.touched.begin(), search.touched.end()),
                         search.touched.end());
    Wide& past = history[round % kHistory];
    const bool accept = next.left <= current.left || next.left <= past;
    State& from = accept ? next : current;
    State& to = accept ? current : next;
    for (const std::size_t s : search.touched) {
      search.work += itemsOn(from.sheets[s]);
      to.sheets[s] = from.sheets[s];
      to.filled[s] = from.filled[s];
    }
    to.pool = from.pool;
    to.left = from.left;
    if (current.left < past) past = current.left;
  }
  if (current.pool.empty()) {
    sheets = std::move(current.sheets);
    std::erase_if(sheets, [](const LaidSheet& s) { return s.strips.empty(); });
  }
  return sheets;
}

SheetLayout placedParts(const LaidSheet& sheet, std::int64_t kerf, std::int64_t trim) {
  SheetLayout out;
  std::int64_t y = 0;
  for (const LaidStrip& strip : sheet.strips) {
    std::int64_t x = 0;
    for (const LaidStack& stack : strip.stacks) {
      std::int64_t yy = y;
      eachLevel(stack, [&](std::size_t first, std::size_t end, std::int64_t, std::int64_t height) {
        std::int64_t xx = x;
        for (std::size_t i = first; i < end; ++i) {
          const LaidItem& item = stack.items[i];
          out.parts.push_back(
              PlacedPart{item.part, trim + xx, trim + yy, item.x - kerf, item.y - kerf, item.rotated});
          xx += item.x;
        }
        yy += height;
      });
      x += stack.width;
    }
    y += strip.height;
  }
  return out;
}

}  // namespace hm
