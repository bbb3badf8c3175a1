#include "board_count.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

namespace hm {
namespace {

__extension__ using Wide = __int128;

// The steps the least cost of a purchase's lengths takes at most (a few milliseconds).
constexpr std::size_t kCoverSteps = 200000;

constexpr std::size_t kMostSearchedLengths = 512;

void checkPieces(const std::vector<std::int64_t>& pieces, std::int64_t board) {
  for (const std::int64_t p : pieces) {
    if (p <= 0 || p > board) {
      throw std::invalid_argument("a piece of " + std::to_string(p) + " does not fit a board of " +
                                  std::to_string(board));
    }
  }
}

std::vector<std::size_t> longestFirst(const std::vector<std::int64_t>& pieces) {
  std::vector<std::size_t> order(pieces.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return pieces[a] > pieces[b]; });
  return order;
}

// Best fit, longest piece first: each piece on the board it leaves the least room on. The boards
// are kept by their room, so that many pieces take n log n.
BoardPlan bestFitDecreasing(const std::vector<std::int64_t>& pieces, std::int64_t board) {
  BoardPlan plan;
  std::multimap<std::int64_t, std::size_t> byRoom;
  for (const std::size_t i : longestFirst(pieces)) {
    auto it = byRoom.lower_bound(pieces[i]);
    std::size_t b = plan.size();
    std::int64_t room = board;
    if (it != byRoom.end()) {
      b = it->second;
      room = it->first;
      byRoom.erase(it);
    } else {
      plan.emplace_back();
    }
    plan[b].push_back(i);
    if (room - pieces[i] > 0) byRoom.emplace(room - pieces[i], b);
  }
  return plan;
}

// L2 over distinct lengths (longest first) and their counts.
std::size_t lowerBoundOf(const std::vector<std::int64_t>& lengths, const std::vector<int>& counts,
                         std::int64_t board) {
  // Martello & Toth (1990), bound L2: pieces over board - k cannot share with any piece of at
  // least k; pieces over half a board each take a board; the rest fill by length. Over the
  // lengths sorted, every k is a few sums of a prefix.
  const std::size_t m = lengths.size();
  std::vector<std::int64_t> count(m + 1, 0), sum(m + 1, 0);  // prefix sums, longest first
  for (std::size_t t = 0; t < m; ++t) {
    count[t + 1] = count[t] + counts[t];
    sum[t + 1] = sum[t] + counts[t] * lengths[t];
  }
  // The first type at most `value` long.
  auto firstAtMost = [&](std::int64_t value) {
    return static_cast<std::size_t>(
        std::lower_bound(lengths.begin(), lengths.end(), value, std::greater<>()) -
        lengths.begin());
  };
  const std::size_t half = firstAtMost(board / 2);  // types from here are at most half a board
  std::size_t best = 0;
  auto consider = [&](std::int64_t k) {
    const std::size_t bigEnd = std::min(half, firstAtMost(board - k));
    const std::size_t smallEnd = k == 0 ? m : firstAtMost(k - 1);  // types of at least k
    const std::int64_t big = count[bigEnd];
    const std::int64_t middle = count[half] - count[bigEnd];
    const std::int64_t middleRoom = middle * board - (sum[half] - sum[bigEnd]);
    const std::int64_t small = smallEnd > half ? sum[smallEnd] - sum[half] : 0;
    const std::int64_t over = std::max<std::int64_t>(0, small - middleRoom);
    best = std::max(best, static_cast<std::size_t>(big + middle + (over + board - 1) / board));
  };
  consider(0);
  for (std::size_t t = half; t < m; ++t) {
    if (counts[t] > 0) consider(lengths[t]);
  }
  return best;
}

// The most units of a board a dynamic programme over its length looks at, in whole steps of the
// lengths' common divisor; beyond, the search by branch and bound below.
constexpr std::int64_t kMostKnapsackUnits = std::int64_t{1} << 13;
constexpr std::size_t kMostKnapsackCells = std::size_t{1} << 21;

// mostValue by a table over the board's length: exact, in time of the length times the pieces
// (each count split in powers of two). None where the table would be too large.
std::optional<std::int64_t> mostValueByLength(const std::vector<std::int64_t>& lengths,
                                              const std::vector<int>& counts,
                                              const std::vector<std::int64_t>& values,
                                              std::int64_t board, std::vector<int>* pattern,
                                              std::size_t* work) {
  std::int64_t step = board;
  for (std::size_t t = 0; t < lengths.size(); ++t) {
    if (counts[t] > 0 && values[t] > 0) step = std::gcd(step, lengths[t]);
  }
  const std::int64_t units = board / step;
  if (units > kMostKnapsackUnits) return std::nullopt;
  struct Lot {
    std::size_t type;
    int pieces;
    std::int64_t units, value;
  };
  std::vector<Lot> lots;
  for (std::size_t t = 0; t < lengths.size(); ++t) {
    if (counts[t] <= 0 || values[t] <= 0 || lengths[t] > board) continue;
    int left = static_cast<int>(std::min<std::int64_t>(counts[t], board / lengths[t]));
    for (int k = 1; left > 0; k *= 2) {
      const int n = std::min(k, left);
      lots.push_back(Lot{t, n, n * (lengths[t] / step), n * values[t]});
      left -= n;
    }
  }
  const auto width = static_cast<std::size_t>(units) + 1;
  if (lots.size() * width > kMostKnapsackCells) return std::nullopt;
  if (work) *work += lots.size() * width;
  std::vector<std::int64_t> best(width, 0);
  std::vector<char> took(lots.size() * width, 0);
  for (std::size_t l = 0; l < lots.size(); ++l) {
    const auto w = static_cast<std::size_t>(lots[l].units);
    for (std::size_t c = width; c-- > w;) {
      if (best[c - w] + lots[l].value > best[c]) {
        best[c] = best[c - w] + lots[l].value;
        took[l * width + c] = 1;
      }
    }
  }
  if (pattern) {
    pattern->assign(lengths.size(), 0);
    std::size_t c = width - 1;
    for (std::size_t l = lots.size(); l-- > 0;) {
      if (took[l * width + c]) {
        (*pattern)[lots[l].type] += lots[l].pieces;
        c -= static_cast<std::size_t>(lots[l].units);
      }
    }
  }
  return best[width - 1];
}

// The most boards' worth of value that one board holds: the largest sum of values[t] over pieces
// fitting the board, at most counts[t] of type t (a knapsack: by a table over the length where
// that is small, else by branch and bound). Values are whole numbers; when the search runs past
// its steps the answer is an upper bound instead. `work` grows by the table's cells or the
// search's steps.
std::int64_t mostValue(const std::vector<std::int64_t>& lengths, const std::vector<int>& counts,
                       const std::vector<std::int64_t>& values, std::int64_t board,
                       std::vector<int>* pattern, std::size_t* work = nullptr) {
  if (const auto exact = mostValueByLength(lengths, counts, values, board, pattern, work)) {
    return *exact;
  }
  std::vector<std::size_t> order;
  for (std::size_t t = 0; t < lengths.size(); ++t) {
    if (counts[t] > 0 && values[t] > 0) order.push_back(t);
  }
  // Densest first: value per length, compared by cross products.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return Wide{values[a]} * lengths[b] > Wide{values[b]} * lengths[a];
  });
  std::int64_t best = 0;
  std::vector<int> taking(lengths.size(), 0);
  std::size_t steps = 0;
  bool complete = true;
  // The fractional filling of what is left: no whole filling beats it.
  auto ceiling = [&](std::size_t from, std::int64_t room) {
    Wide v = 0;
    for (std::size_t i = from; i < order.size() && room > 0; ++i) {
      const std::size_t t = order[i];
      const std::int64_t n = std::min<std::int64_t>(counts[t], room / lengths[t]);
      v += Wide{n} * values[t];
      room -= n * lengths[t];
      if (n < counts[t] && room > 0) {
        v += (Wide{room} * values[t] + lengths[t] - 1) / lengths[t];
        break;
      }
    }
    return v;
  };
  std::function<void(std::size_t, std::int64_t, std::int64_t)> go = [&](std::size_t i,
                                                                         std::int64_t room,
                                                                         std::int64_t value) {
    if (value > best) {
      best = value;
      if (pattern) *pattern = taking;
    }
    if (i == order.size()) return;
    if (++steps > 200000) {
      complete = false;
      return;
    }
    if (value + ceiling(i, room) <= best) return;
    const std::size_t t = order[i];
    const int most = static_cast<int>(std::min<std::int64_t>(counts[t], room / lengths[t]));
    for (int n = most; n >= 0 && complete; --n) {
      taking[t] = n;
      go(i + 1, room - n * lengths[t], value + n * values[t]);
    }
    taking[t] = 0;
  };
  go(0, board, 0);
  if (work) *work += steps * lengths.size();
  if (!complete) best = std::max<std::int64_t>(best, static_cast<std::int64_t>(ceiling(0, board)));
  return best;
}

// The linear relaxation rounded up (Gilmore & Gomory): as few boards as fractions of boards,
// each cut to a filling, could hold the pieces with. Found by column generation, a revised simplex
// in floating point whose fillings are the columns and whose prices (the weights y per length)
// ask the board's most valuable filling whether it lowers the count. The bound itself is taken in
// whole numbers: no board holds more than the best filling's weight, so the pieces' total weight
// over it is a bound whatever the weights, and rounding can never make it too high.
struct Relaxation {
  std::size_t bound = 0;
  std::vector<std::vector<int>> patterns;  // the boards of the relaxed plan
  std::vector<double> uses;                // how many of each, fractions allowed
};

// Beyond this many lengths the simplex's table (lengths squared) costs more than it proves.
constexpr std::size_t kMostRelaxedLengths = 128;
constexpr int kMostRelaxationRounds = 2000;
// The relaxation's work, in knapsack cells, per step of the count's budget, and at most (some
// milliseconds).
constexpr std::size_t kRelaxationCellsPerStep = 512;
constexpr std::size_t kMostRelaxationCells = std::size_t{1} << 24;
constexpr std::int64_t kCoarseUnits = 256;

// `work` bounds the knapsacks' cells and steps: past it the weights found so far give the bound.
Relaxation relaxation(const std::vector<std::int64_t>& lengths, const std::vector<int>& counts,
                      std::int64_t board, std::size_t work) {
  const std::size_t m = lengths.size();
  Relaxation result;
  if (m == 0 || m > kMostRelaxedLengths) return result;
  // The basis: a filling per length, starting with boards of one length each.
  std::vector<std::vector<int>> columns(m, std::vector<int>(m, 0));
  std::vector<std::vector<double>> inverse(m, std::vector<double>(m, 0.0));
  std::vector<double> x(m);
  for (std::size_t t = 0; t < m; ++t) {
    const int k = static_cast<int>(std::min<std::int64_t>(counts[t], board / lengths[t]));
    columns[t][t] = k;
    inverse[t][t] = 1.0 / k;
    x[t] = static_cast<double>(counts[t]) / k;
  }
  std::vector<double> y(m), u(m);
  std::vector<std::int64_t> scaled(m);
  std::vector<int> pattern;
  std::size_t spent = 0;
  // Fillings are first priced on a coarser length (each piece rounded up, the board down, to a
  // step that leaves at most kCoarseUnits), so that the table is small and every filling found
  // still fits; once none is left there, on the exact lengths.
  std::int64_t common = board;
  for (const std::int64_t l : lengths) common = std::gcd(common, l);
  const std::int64_t coarse = std::max(common, (board + kCoarseUnits - 1) / kCoarseUnits);
  std::vector<std::int64_t> coarseLengths(m);
  for (std::size_t t = 0; t < m; ++t) coarseLengths[t] = (lengths[t] + coarse - 1) / coarse * coarse;
  bool exact = coarse == common;
  for (int round = 0; round < kMostRelaxationRounds && (round == 0 || spent < work); ++round) {
    // The prices: every basis column costs one board.
    for (std::size_t j = 0; j < m; ++j) {
      double v = 0;
      for (std::size_t i = 0; i < m; ++i) v += inverse[i][j];
      y[j] = v;
    }
    for (std::size_t t = 0; t < m; ++t) {
      scaled[t] = y[t] > 0 ? static_cast<std::int64_t>(std::min(y[t], 1.0) * 1e9) : 0;
    }
    const std::int64_t most =
        exact ? mostValue(lengths, counts, scaled, board, &pattern, &spent)
              : mostValue(coarseLengths, counts, scaled, board / coarse * coarse, &pattern, &spent);
    if (most <= 1000000000LL + 1000 || pattern.empty()) {
      if (exact) break;
      exact = true;  // and price again on the exact lengths
      continue;
    }
    // The entering filling in the basis's terms, and the column it replaces (the least ratio,
    // the first of equals, so that a degenerate step cannot cycle for long).
    for (std::size_t i = 0; i < m; ++i) {
      double v = 0;
      for (std::size_t t = 0; t < m; ++t) {
        if (pattern[t] != 0) v += inverse[i][t] * pattern[t];
      }
      u[i] = v;
    }
    std::size_t leave = m;
    double ratio = 0;
    for (std::size_t i = 0; i < m; ++i) {
      if (u[i] > 1e-9) {
        const double q = std::max(x[i], 0.0) / u[i];
        if (leave == m || q < ratio - 1e-12) {
          leave = i;
          ratio = q;
        }
      }
    }
    if (leave == m) break;  // cannot happen: the pieces bound every filling
    const double pivot = u[leave];
    for (double& v : inverse[leave]) v /= pivot;
    for (std::size_t i = 0; i < m; ++i) {
      if (i == leave || u[i] == 0.0) continue;
      x[i] -= ratio * u[i];
      const double f = u[i];
      for (std::size_t j = 0; j < m; ++j) inverse[i][j] -= f * inverse[leave][j];
    }
    x[leave] = ratio;
    columns[leave] = pattern;
  }
  for (std::size_t i = 0; i < m; ++i) {
    result.patterns.push_back(columns[i]);
    result.uses.push_back(std::isfinite(x[i]) && x[i] > 0 ? std::min(x[i], 1e9) : 0.0);
  }
  // The bound in whole numbers.
  std::vector<std::int64_t> weights(m);
  for (std::size_t t = 0; t < m; ++t) {
    weights[t] = y[t] > 0 && std::isfinite(y[t])
                     ? static_cast<std::int64_t>(std::min(y[t], 1.0) * (1 << 20))
                     : 0;
  }
  const std::int64_t perBoard = mostValue(lengths, counts, weights, board, nullptr);
  if (perBoard <= 0) return result;
  Wide total = 0;
  for (std::size_t t = 0; t < m; ++t) total += Wide{weights[t]} * counts[t];
  result.bound = static_cast<std::size_t>((total + perBoard - 1) / perBoard);
  return result;
}

// The most board units a least-room filling works over: beyond that the lengths have no common
// step worth counting in (and the plan is left to the other ways).
constexpr std::int64_t kMostFillingUnits = std::int64_t{1} << 20;
// Work of the least-room fillings, in 64-bit words, per step of the exact search's budget (a step
// there looks at a filling and its bound, some dozens of words' worth), and for the first quick
// try: about one pass over a wall of a hundred bins.
constexpr std::size_t kFillingWordsPerStep = 16;
constexpr std::size_t kQuickFillingWords = std::size_t{1} << 15;
// Up to this many different lengths the relaxation comes before the least-room boards.
constexpr std::size_t kFewLengths = 12;

// Boards filled one at a time, each with the longest piece left and those of the others that
// leave the least room beside it (a subset sum over every piece left, exact in whole steps of
// the lengths' common divisor), as long as the room left over stays within what `target` boards
// allow (Gupta & Ho's minimum bin slack, aimed at a number of boards). Among the fillings of the
// same length the order the pieces are offered in decides; tries after the first offer them in
// shuffled orders. Returns a plan of at most `target` boards, or none once `words` (of 64 bits, the
// work of the subset sums) run out.
std::optional<BoardPlan> leastRoomPlan(const std::vector<std::int64_t>& pieces, std::int64_t board,
                                       std::size_t target, std::size_t words) {
  std::int64_t step = board;
  Wide total = 0;
  for (const std::int64_t p : pieces) {
    step = std::gcd(step, p);
    total += p;
  }
  const std::int64_t units = board / step;
  if (units > kMostFillingUnits || Wide{board} * target < total) return std::nullopt;
  const std::size_t n = pieces.size();
  std::vector<std::int64_t> length(n);
  for (std::size_t i = 0; i < n; ++i) length[i] = pieces[i] / step;
  const std::vector<std::size_t> longest = longestFirst(pieces);
  const std::size_t wordCount = static_cast<std::size_t>(units / 64 + 1);
  std::vector<std::uint64_t> reach(wordCount), shifted(wordCount);
  std::vector<std::size_t> who(static_cast<std::size_t>(units) + 1);
  std::vector<std::size_t> offer = longest;
  std::mt19937 random(2112);
  std::size_t spent = 0;
  for (int attempt = 0; spent < words; ++attempt) {
    if (attempt > 0) std::shuffle(offer.begin(), offer.end(), random);
    std::vector<char> used(n, 0);
    std::int64_t room = static_cast<std::int64_t>(Wide{units} * target - total / step);
    BoardPlan plan;
    std::size_t next = 0;  // in `longest`: the longest piece not yet on a board
    while (true) {
      while (next < n && used[longest[next]]) ++next;
      if (next == n) return plan;
      if (plan.size() == target) break;
      const std::size_t seed = longest[next];
      used[seed] = 1;
      const std::int64_t cap = units - length[seed];
      const std::size_t capWords = static_cast<std::size_t>(cap / 64 + 1);
      std::fill(reach.begin(), reach.begin() + static_cast<std::ptrdiff_t>(capWords), 0);
      reach[0] = 1;
      const std::uint64_t lastMask =
          cap % 64 == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (cap % 64 + 1)) - 1;
      for (const std::size_t i : offer) {
        if (used[i] || length[i] > cap) continue;
        if (spent > words) return std::nullopt;
        // reach | reach << length[i], the sums first reached now remembered by this piece.
        const auto by = static_cast<std::size_t>(length[i]);
        const std::size_t whole = by / 64, bits = by % 64;
        for (std::size_t w = 0; w < capWords; ++w) {
          std::uint64_t v = 0;
          if (w >= whole) {
            v = reach[w - whole] << bits;
            if (bits != 0 && w > whole) v |= reach[w - whole - 1] >> (64 - bits);
          }
          shifted[w] = v;
        }
        shifted[capWords - 1] &= lastMask;
        spent += capWords;
        for (std::size_t w = 0; w < capWords; ++w) {
          std::uint64_t fresh = shifted[w] & ~reach[w];
          reach[w] |= fresh;
          while (fresh != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctzll(fresh));
            who[w * 64 + bit] = i;
            fresh &= fresh - 1;
          }
        }
        if ((reach[capWords - 1] >> (cap % 64)) & 1) break;  // the board is full
      }
      std::int64_t sum = cap;
      while (!((reach[static_cast<std::size_t>(sum / 64)] >> (sum % 64)) & 1)) --sum;
      room -= cap - sum;
      if (room < 0) break;  // more waste than the target allows
      plan.push_back({seed});
      for (std::int64_t at = sum; at > 0;) {
        const std::size_t i = who[static_cast<std::size_t>(at)];
        used[i] = 1;
        plan.back().push_back(i);
        at -= length[i];
      }
    }
  }
  return std::nullopt;
}

// Depth-first search over the contents of one board at a time (bin completion): the next board
// always holds the longest piece left, only maximal fillings are tried (no piece left would still
// fit), the least waste first, and never more waste than the target leaves. States that cannot
// finish within a number of boards are remembered by what is left.
class ExactSearch {
 public:
  ExactSearch(std::vector<std::int64_t> lengths, std::int64_t board, std::size_t steps)
      : lengths_(std::move(lengths)), board_(board), steps_(steps) {}

  // Fills `boards` with counts per distinct length when `count` boards suffice.
  bool solve(std::vector<int> left, std::size_t count, std::vector<std::vector<int>>& boards) {
    return fill(left, count, boards);
  }
  bool exhausted() const { return nodes_ > steps_; }

 private:
  // A board's pieces as (length, count) pairs: a board holds a few of the many lengths.
  struct Filling {
    std::vector<std::pair<std::size_t, int>> pieces;
    std::int64_t waste = 0;
  };

  std::int64_t total(const std::vector<int>& left) const {
    std::int64_t sum = 0;
    for (std::size_t t = 0; t < left.size(); ++t) sum += lengths_[t] * left[t];
    return sum;
  }

  static std::string key(const std::vector<int>& left) {
    return std::string(reinterpret_cast<const char*>(left.data()), left.size() * sizeof(int));
  }

  bool fill(std::vector<int>& left, std::size_t count, std::vector<std::vector<int>>& boards) {
    const auto first = std::find_if(left.begin(), left.end(), [](int n) { return n > 0; });
    if (first == left.end()) return true;
    if (count == 0 || ++nodes_ > steps_) return false;
    const std::int64_t slack = board_ * static_cast<std::int64_t>(count) - total(left);
    if (slack < 0) return false;
    if (lowerBoundOf(lengths_, left, board_) > count) return false;
    const std::string k = key(left);
    if (const auto known = failed_.find(k); known != failed_.end() && known->second >= count) {
      return false;
    }
    const auto t0 = static_cast<std::size_t>(first - left.begin());
    std::vector<Filling> fillings;
    std::vector<int> pattern(left.size(), 0);
    pattern[t0] = 1;
    --left[t0];
    // What the pieces of each length and beyond could fill at most, for cutting off fillings that
    // would waste more than the target leaves.
    suffix_.assign(left.size() + 1, 0);
    for (std::size_t t = left.size(); t-- > 0;) suffix_[t] = suffix_[t + 1] + lengths_[t] * left[t];
    enumerate(left, t0, board_ - lengths_[t0], slack, pattern, fillings);
    ++left[t0];
    // The fillings of every board on the way down are held at once; past a bound on their memory
    // the search gives up like one out of steps, its best plan then not proven.
    fillingBytes_ += bytesOf(fillings);
    if (fillingBytes_ > kMostFillingBytes) {
      nodes_ = steps_ + 1;
      fillingBytes_ -= bytesOf(fillings);
      return false;
    }
    std::stable_sort(fillings.begin(), fillings.end(),
                     [](const Filling& a, const Filling& b) { return a.waste < b.waste; });
    for (const Filling& f : fillings) {
      std::vector<int> board(left.size(), 0);
      for (const auto& [t, n] : f.pieces) {
        left[t] -= n;
        board[t] = n;
      }
      boards.push_back(std::move(board));
      const bool ok = fill(left, count - 1, boards);
      for (const auto& [t, n] : f.pieces) left[t] += n;
      if (ok) return true;
      boards.pop_back();
      if (exhausted()) return false;
    }
    fillingBytes_ -= bytesOf(fillings);
    if (exhausted()) return false;
    // Remembered while the memory stays small; beyond that the search only repeats some work.
    if (const auto known = failed_.find(k); known != failed_.end()) {
      known->second = std::max(known->second, count);
    } else if (failedBytes_ < kMostFailedBytes) {
      failed_.emplace(k, count);
      failedBytes_ += k.size() + kEntryOverhead;
    }
    return false;
  }

  // Every maximal filling of the board being filled with pieces of type `t` and beyond, whose
  // waste stays within `slack`.
  void enumerate(std::vector<int>& left, std::size_t t, std::int64_t room, std::int64_t slack,
                 std::vector<int>& pattern, std::vector<Filling>& out) {
    if (++nodes_ > steps_) return;
    while (t < left.size() && (left[t] == 0 || lengths_[t] > room)) ++t;
    if (room - suffix_[t] > slack) return;  // even every piece left would waste too much
    if (t == left.size()) {
      // Maximal: nothing left, of any length, fits in what the board has over.
      for (std::size_t u = 0; u < left.size(); ++u) {
        if (left[u] > 0 && lengths_[u] <= room) return;
      }
      if (room <= slack) {
        Filling f{{}, room};
        for (std::size_t u = 0; u < pattern.size(); ++u) {
          if (pattern[u] > 0) f.pieces.emplace_back(u, pattern[u]);
        }
        out.push_back(std::move(f));
      }
      ++nodes_;
      return;
    }
    const int most = static_cast<int>(std::min<std::int64_t>(left[t], room / lengths_[t]));
    for (int n = most; n >= 0; --n) {
      left[t] -= n;
      pattern[t] += n;
      enumerate(left, t + 1, room - n * lengths_[t], slack, pattern, out);
      left[t] += n;
      pattern[t] -= n;
      if (exhausted()) return;
    }
  }

  std::vector<std::int64_t> lengths_;  // distinct, longest first
  std::int64_t board_;
  std::size_t steps_;
  std::size_t nodes_ = 0;
  std::unordered_map<std::string, std::size_t> failed_;
  std::size_t failedBytes_ = 0;
  std::size_t fillingBytes_ = 0;
  static constexpr std::size_t kMostFillingBytes = std::size_t{32} << 20;
  static std::size_t bytesOf(const std::vector<Filling>& fillings) {
    std::size_t bytes = fillings.size() * sizeof(Filling);
    for (const Filling& f : fillings) bytes += f.pieces.size() * sizeof(f.pieces[0]);
    return bytes;
  }
  static constexpr std::size_t kMostFailedBytes = std::size_t{16} << 20;
  static constexpr std::size_t kEntryOverhead = 64;  // node, hash and string of one entry
  std::vector<std::int64_t> suffix_;  // for the board being filled
};

// Every two boards of a purchase whose pieces, split anew between two boards (or put on one),
// cost less on the lengths that hold them: the mix the counts of one length at a time miss, such
// as a long board's leftover piece that goes better with a short board's. Boards of many pieces,
// and purchases of many boards, are left as they are.
constexpr std::size_t kMostPairedPieces = 8;
constexpr std::size_t kMostPairedBoards = 64;
constexpr int kMostPairSweeps = 3;

template <typename CostOf, typename CheapestHolding>
void improvePairs(BoardPurchase& purchase, const std::vector<std::int64_t>& pieces,
                  std::size_t sizeCount, const CostOf& costOf, const CheapestHolding& cheapestHolding) {
  bool better = true;
  for (int sweep = 0; sweep < kMostPairSweeps && better; ++sweep) {
    better = false;
    const std::size_t boards = std::min(purchase.boards.size(), kMostPairedBoards);
    for (std::size_t a = 0; a < boards; ++a) {
      for (std::size_t b = a + 1; b < boards; ++b) {
        if (purchase.boards[a].empty() || purchase.boards[b].empty()) continue;
        std::vector<std::size_t> both = purchase.boards[a];
        both.insert(both.end(), purchase.boards[b].begin(), purchase.boards[b].end());
        if (both.size() > kMostPairedPieces) continue;
        const std::int64_t now = costOf(purchase.sizeOf[a]) + costOf(purchase.sizeOf[b]);
        std::int64_t least = now;
        std::size_t bestSplit = 0;
        const std::size_t splits = std::size_t{1} << (both.size() - 1);  // the first piece on a
        for (std::size_t split = 0; split < splits; ++split) {
          std::int64_t used[2] = {0, 0};
          for (std::size_t k = 0; k < both.size(); ++k) {
            used[k > 0 && ((split >> (k - 1)) & 1)] += pieces[both[k]];
          }
          std::int64_t cost = 0;
          bool fits = true;
          for (const std::int64_t u : used) {
            if (u == 0) continue;
            const std::size_t size = cheapestHolding(u);
            if (size == sizeCount) {
              fits = false;
              break;
            }
            cost += costOf(size);
          }
          if (fits && cost < least) {
            least = cost;
            bestSplit = split;
          }
        }
        if (least >= now) continue;
        std::vector<std::size_t> on[2];
        for (std::size_t k = 0; k < both.size(); ++k) {
          on[k > 0 && ((bestSplit >> (k - 1)) & 1)].push_back(both[k]);
        }
        for (const std::size_t i : {a, b}) {
          purchase.boards[i] = on[i == a ? 0 : 1];
          std::int64_t used = 0;
          for (const std::size_t p : purchase.boards[i]) used += pieces[p];
          if (used > 0) purchase.sizeOf[i] = cheapestHolding(used);
        }
        better = true;
      }
    }
    // A board emptied by a split is no longer bought.
    for (std::size_t i = purchase.boards.size(); i-- > 0;) {
      if (purchase.boards[i].empty()) {
        purchase.boards.erase(purchase.boards.begin() + static_cast<std::ptrdiff_t>(i));
        purchase.sizeOf.erase(purchase.sizeOf.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  purchase.cost = 0;
  for (const std::size_t size : purchase.sizeOf) purchase.cost += costOf(size);
}

// The least that boards cost whose lengths add up to `total` at least, `count` boards at least
// (`costs[s]` for a board of `lengths[s]`): no purchase that cuts pieces of that summed length
// costs less. A search over how many boards of each length, the cheapest per unit of length
// first, cut off by what is still to cover at that price; past `work` steps it settles for that
// price alone over the whole length, which is a bound too.
Wide leastCover(const std::vector<std::int64_t>& lengths, const std::vector<std::int64_t>& costs,
                std::int64_t total, std::size_t count, std::size_t work) {
  std::vector<std::size_t> order(lengths.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return Wide{costs[a]} * lengths[b] < Wide{costs[b]} * lengths[a];
  });
  // What covering `left` costs at least from the i-th length on: its price per unit of length.
  auto atBestPrice = [&](std::size_t i, std::int64_t left) -> Wide {
    if (left <= 0) return 0;
    const std::size_t s = order[i];
    return (Wide{left} * costs[s] + lengths[s] - 1) / lengths[s];
  };
  const Wide simple = atBestPrice(0, total);
  Wide best = -1;
  std::size_t steps = 0;
  std::function<void(std::size_t, std::int64_t, std::size_t, Wide)> cover =
      [&](std::size_t i, std::int64_t left, std::size_t boards, Wide cost) {
        if (++steps > work) return;
        if (left <= 0 && boards >= count) {
          if (best < 0 || cost < best) best = cost;
          return;
        }
        if (i == order.size()) return;
        if (best >= 0 && cost + atBestPrice(i, left) >= best) return;
        const std::size_t s = order[i];
        const std::int64_t length = lengths[s];
        const std::size_t forLength =
            left > 0 ? static_cast<std::size_t>((left + length - 1) / length) : 0;
        const std::size_t most = std::max(forLength, boards < count ? count - boards : 0);
        for (std::size_t n = most + 1; n-- > 0;) {
          const Wide more = Wide{costs[s]} * static_cast<std::int64_t>(n);
          const Wide reach = Wide{length} * static_cast<std::int64_t>(n);
          const std::int64_t after =
              reach >= left ? 0 : static_cast<std::int64_t>(Wide{left} - reach);
          cover(i + 1, after, boards + n, cost + more);
          if (steps > work) return;
        }
      };
  cover(0, total, 0, 0);
  if (steps > work || best < 0) return simple;
  return std::max(best, simple);
}

}  // namespace

std::size_t boardLowerBound(const std::vector<std::int64_t>& pieces, std::int64_t board) {
  checkPieces(pieces, board);
  std::vector<std::int64_t> lengths;
  std::vector<int> counts;
  for (const std::size_t i : longestFirst(pieces)) {
    if (lengths.empty() || lengths.back() != pieces[i]) {
      lengths.push_back(pieces[i]);
      counts.push_back(0);
    }
    ++counts.back();
  }
  return lowerBoundOf(lengths, counts, board);
}

BoardPlan firstFitDecreasing(const std::vector<std::int64_t>& pieces, std::int64_t board) {
  checkPieces(pieces, board);
  // The leftmost board with room is found in a tree of the boards' largest room, so that many
  // pieces take n log n; there are never more boards than pieces.
  std::size_t leaves = 1;
  while (leaves < pieces.size()) leaves *= 2;
  std::vector<std::int64_t> most(2 * leaves, board);
  BoardPlan plan;
  for (const std::size_t i : longestFirst(pieces)) {
    std::size_t node = 1;
    while (node < leaves) node = most[2 * node] >= pieces[i] ? 2 * node : 2 * node + 1;
    const std::size_t b = node - leaves;
    if (b >= plan.size()) plan.resize(b + 1);
    plan[b].push_back(i);
    most[node] -= pieces[i];
    for (node /= 2; node >= 1; node /= 2) most[node] = std::max(most[2 * node], most[2 * node + 1]);
  }
  return plan;
}

BoardCount countBoards(const std::vector<std::int64_t>& pieces, std::int64_t board,
                       std::size_t steps, bool relax) {
  checkPieces(pieces, board);
  BoardCount result;
  result.plan = firstFitDecreasing(pieces, board);
  if (BoardPlan bfd = bestFitDecreasing(pieces, board); bfd.size() < result.plan.size()) {
    result.plan = std::move(bfd);
  }
  result.lowerBound = boardLowerBound(pieces, board);
  if (result.plan.size() <= result.lowerBound) return result;
  // Group the pieces by length, longest first, for the search over counts.
  const std::vector<std::size_t> order = longestFirst(pieces);
  std::vector<std::int64_t> lengths;
  std::vector<int> counts;
  std::vector<std::vector<std::size_t>> members;
  for (const std::size_t i : order) {
    if (lengths.empty() || lengths.back() != pieces[i]) {
      lengths.push_back(pieces[i]);
      counts.push_back(0);
      members.emplace_back();
    }
    ++counts.back();
    members.back().push_back(i);
  }

  // Least-room boards aimed at the bound: with many different lengths they nearly always reach
  // it, where first fit is a board or two above, and cost less than the relaxation. A few lengths
  // are left to the relaxation, whose plan settles them.
  if (relax && lengths.size() > kFewLengths) {
    if (auto aimed = leastRoomPlan(pieces, board, result.lowerBound,
                                   std::min(kQuickFillingWords, steps * kFillingWordsPerStep))) {
      result.plan = std::move(*aimed);
      return result;
    }
  }

  const Relaxation relaxed =
      relax ? relaxation(lengths, counts, board,
                         std::min(kMostRelaxationCells, steps * kRelaxationCellsPerStep))
            : Relaxation{};
  result.lowerBound = std::max(result.lowerBound, relaxed.bound);
  if (result.plan.size() <= result.lowerBound) return result;

  auto planOf = [&](const std::vector<std::vector<int>>& boards) {
    BoardPlan plan;
    std::vector<std::size_t> next(lengths.size(), 0);
    for (const auto& pattern : boards) {
      plan.emplace_back();
      for (std::size_t t = 0; t < pattern.size(); ++t) {
        for (int n = 0; n < pattern[t]; ++n) plan.back().push_back(members[t][next[t]++]);
      }
    }
    return plan;
  };

  // The relaxed plan's whole boards, and the few pieces they leave counted exactly: nearly always
  // the optimum (the relaxation's bound is nearly always the optimum rounded up).
  {
    std::vector<std::vector<int>> boards;
    std::vector<int> left = counts;
    for (std::size_t p = 0; p < relaxed.patterns.size(); ++p) {
      for (int n = static_cast<int>(relaxed.uses[p] + 1e-9); n > 0; --n) {
        bool room = true;
        for (std::size_t t = 0; t < left.size(); ++t) room = room && left[t] >= relaxed.patterns[p][t];
        if (!room) break;
        for (std::size_t t = 0; t < left.size(); ++t) left[t] -= relaxed.patterns[p][t];
        boards.push_back(relaxed.patterns[p]);
      }
    }
    std::vector<std::int64_t> rest;
    std::vector<std::size_t> restType;
    for (std::size_t t = 0; t < left.size(); ++t) {
      rest.insert(rest.end(), static_cast<std::size_t>(left[t]), lengths[t]);
      restType.insert(restType.end(), static_cast<std::size_t>(left[t]), t);
    }
    if (rest.size() < pieces.size()) {
      const BoardCount restCount = countBoards(rest, board, steps / 4);
      if (boards.size() + restCount.plan.size() < result.plan.size()) {
        for (const auto& contents : restCount.plan) {
          std::vector<int> pattern(lengths.size(), 0);
          for (const std::size_t i : contents) ++pattern[restType[i]];
          boards.push_back(pattern);
        }
        result.plan = planOf(boards);
        if (result.plan.size() <= result.lowerBound) return result;
      }
    }
  }

  // The same, with more tries, aimed at the relaxation's bound; a few lengths are left to the
  // search, which settles them faster.
  if (relax && lengths.size() > kFewLengths) {
    if (auto aimed = leastRoomPlan(pieces, board, result.lowerBound, steps * kFillingWordsPerStep)) {
      result.plan = std::move(*aimed);
      return result;
    }
  }

  // Aimed at the bound: when no plan has that many boards, the bound rises by one. The search
  // goes as deep as there are lengths and remembers states by their counts: with very many
  // lengths (strips of a sheet layout, never a wall of bins) it is not tried.
  if (lengths.size() > kMostSearchedLengths) {
    result.proven = false;
    return result;
  }
  ExactSearch search(lengths, board, steps);
  for (std::size_t target = result.lowerBound; target < result.plan.size(); ++target) {
    std::vector<std::vector<int>> boards;
    if (search.solve(counts, target, boards)) {
      result.plan = planOf(boards);
      result.lowerBound = target;
      return result;
    }
    if (search.exhausted()) break;
    result.lowerBound = target + 1;
  }
  result.proven = result.plan.size() <= result.lowerBound;
  return result;
}

BoardPlan fewestBoards(const std::vector<std::int64_t>& pieces, std::int64_t board,
                       std::size_t steps) {
  return countBoards(pieces, board, steps).plan;
}

BoardPurchase cheapestBoards(const std::vector<std::int64_t>& pieces,
                             const std::vector<BoardSize>& sizes, std::size_t steps) {
  if (sizes.empty()) throw std::invalid_argument("no board length offered");
  std::int64_t longest = 0;
  for (const BoardSize& s : sizes) {
    if (s.length <= 0) throw std::invalid_argument("a board must be longer than 0");
    if (s.price < -1) throw std::invalid_argument("a price cannot be negative");
    longest = std::max(longest, s.length);
  }
  checkPieces(pieces, longest);
  auto costOf = [&](std::size_t s) { return sizes[s].price < 0 ? sizes[s].length : sizes[s].price; };

  // The cheapest size that holds `used`.
  auto cheapestHolding = [&](std::int64_t used) {
    std::size_t best = sizes.size();
    for (std::size_t s = 0; s < sizes.size(); ++s) {
      if (sizes[s].length < used) continue;
      if (best == sizes.size() || costOf(s) < costOf(best) ||
          (costOf(s) == costOf(best) && sizes[s].length < sizes[best].length)) {
        best = s;
      }
    }
    return best;
  };

  // Each length alone, counted exactly; then every board cut from the cheapest length that
  // still holds its pieces.
  BoardPurchase best;
  bool any = false;
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    if (sizes[s].length < longest &&
        std::any_of(pieces.begin(), pieces.end(), [&](std::int64_t p) { return p > sizes[s].length; })) {
      continue;
    }
    const BoardCount count = countBoards(pieces, sizes[s].length, steps);
    BoardPurchase p;
    p.boards = count.plan;
    p.proven = count.proven;
    p.lowerBound = count.lowerBound;
    for (const auto& contents : p.boards) {
      std::int64_t used = 0;
      for (const std::size_t i : contents) used += pieces[i];
      const std::size_t size = cheapestHolding(used);
      p.sizeOf.push_back(size);
      p.cost += costOf(size);
    }
    if (!any || p.cost < best.cost) {
      best = std::move(p);
      any = true;
    }
  }
  if (sizes.size() > 1) improvePairs(best, pieces, sizes.size(), costOf, cheapestHolding);
  if (sizes.size() > 1) {
    // However the lengths mix, no plan has fewer boards than the longest length needs.
    best.lowerBound = boardLowerBound(pieces, longest);
    // With several lengths the count alone proves nothing: only the least that boards of the
    // pieces' summed length, and of as many boards as the bound asks, can cost.
    std::int64_t total = 0;
    for (const std::int64_t p : pieces) total += p;
    std::vector<std::int64_t> lengths, costs;
    for (std::size_t s = 0; s < sizes.size(); ++s) {
      lengths.push_back(sizes[s].length);
      costs.push_back(costOf(s));
    }
    const Wide least = leastCover(lengths, costs, total, best.lowerBound, kCoverSteps);
    best.proven = Wide{best.cost} <= least;
  }
  return best;
}

}  // namespace hm
