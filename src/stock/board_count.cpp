#include "board_count.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace hm {
namespace {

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

BoardPlan bestFitDecreasing(const std::vector<std::int64_t>& pieces, std::int64_t board) {
  BoardPlan plan;
  std::vector<std::int64_t> room;
  for (const std::size_t i : longestFirst(pieces)) {
    std::size_t best = room.size();
    for (std::size_t b = 0; b < room.size(); ++b) {
      if (room[b] >= pieces[i] && (best == room.size() || room[b] < room[best])) best = b;
    }
    if (best == room.size()) {
      room.push_back(board);
      plan.emplace_back();
    }
    room[best] -= pieces[i];
    plan[best].push_back(i);
  }
  return plan;
}

// Depth-first search over the contents of one board at a time: the next board always holds the
// longest piece left, and only maximal fillings are tried (no piece left would still fit).
// Fillings that cannot finish within a number of boards are remembered by what is left.
class ExactSearch {
 public:
  ExactSearch(std::vector<std::int64_t> lengths, std::int64_t board, std::size_t nodeLimit)
      : lengths_(std::move(lengths)), board_(board), nodeLimit_(nodeLimit) {}

  // Fills `boards` with counts per distinct length when `count` boards suffice.
  bool solve(std::vector<int> left, std::size_t count, std::vector<std::vector<int>>& boards) {
    return fill(left, count, boards);
  }
  bool exhausted() const { return nodes_ > nodeLimit_; }

 private:
  std::int64_t total(const std::vector<int>& left) const {
    std::int64_t sum = 0;
    for (std::size_t t = 0; t < left.size(); ++t) sum += lengths_[t] * left[t];
    return sum;
  }

  // L2 of Martello & Toth over the counts left (see boardLowerBound).
  std::size_t lowerBound(const std::vector<int>& left) const {
    std::size_t best = 0;
    for (std::size_t kt = 0; kt <= left.size(); ++kt) {
      if (kt < left.size() && (left[kt] == 0 || 2 * lengths_[kt] > board_)) continue;
      const std::int64_t k = kt < left.size() ? lengths_[kt] : 0;
      std::int64_t big = 0, middle = 0, middleRoom = 0, small = 0;
      for (std::size_t t = 0; t < left.size(); ++t) {
        const std::int64_t p = lengths_[t], n = left[t];
        if (p > board_ - k) {
          big += n;
        } else if (2 * p > board_) {
          middle += n;
          middleRoom += n * (board_ - p);
        } else if (p >= k) {
          small += n * p;
        }
      }
      const std::int64_t over = std::max<std::int64_t>(0, small - middleRoom);
      best = std::max(best, static_cast<std::size_t>(big + middle + (over + board_ - 1) / board_));
    }
    return best;
  }

  static std::string key(const std::vector<int>& left) {
    return std::string(reinterpret_cast<const char*>(left.data()), left.size() * sizeof(int));
  }

  bool fill(std::vector<int>& left, std::size_t count, std::vector<std::vector<int>>& boards) {
    const auto first = std::find_if(left.begin(), left.end(), [](int n) { return n > 0; });
    if (first == left.end()) return true;
    if (count == 0 || ++nodes_ > nodeLimit_) return false;
    if (total(left) > board_ * static_cast<std::int64_t>(count)) return false;
    // The stronger bound costs the square of the distinct lengths: worth it when they are few.
    if (lengths_.size() <= 16 && lowerBound(left) > count) return false;
    const std::string k = key(left);
    if (const auto known = failed_.find(k); known != failed_.end() && known->second >= count) {
      return false;
    }
    std::vector<int> pattern(left.size(), 0);
    const auto t0 = static_cast<std::size_t>(first - left.begin());
    pattern[t0] = 1;
    --left[t0];
    const bool ok = choose(left, t0, board_ - lengths_[t0], pattern, count, boards);
    ++left[t0];
    if (ok) return true;
    auto& known = failed_[k];
    known = std::max(known, count);
    return false;
  }

  // Adds pieces of length type `t` and beyond to the board being filled, most first.
  bool choose(std::vector<int>& left, std::size_t t, std::int64_t room, std::vector<int>& pattern,
              std::size_t count, std::vector<std::vector<int>>& boards) {
    if (exhausted()) return false;
    while (t < left.size() && (left[t] == 0 || lengths_[t] > room)) ++t;
    if (t == left.size()) {
      // Maximal: nothing left fits in what the board has over.
      boards.push_back(pattern);
      if (fill(left, count - 1, boards)) return true;
      boards.pop_back();
      return false;
    }
    const int most = static_cast<int>(std::min<std::int64_t>(left[t], room / lengths_[t]));
    for (int n = most; n >= 0; --n) {
      left[t] -= n;
      pattern[t] += n;
      // Taking fewer of this length is only worth it when something shorter fills the gap.
      const bool ok = choose(left, t + 1, room - n * lengths_[t], pattern, count, boards);
      left[t] += n;
      pattern[t] -= n;
      if (ok) return true;
      if (exhausted()) return false;
      if (n < most && !hasShorter(left, t, room - n * lengths_[t])) break;
    }
    return false;
  }

  bool hasShorter(const std::vector<int>& left, std::size_t t, std::int64_t room) const {
    for (std::size_t u = t + 1; u < left.size(); ++u) {
      if (left[u] > 0 && lengths_[u] <= room) return true;
    }
    return false;
  }

  std::vector<std::int64_t> lengths_;  // distinct, longest first
  std::int64_t board_;
  std::size_t nodeLimit_;
  std::size_t nodes_ = 0;
  std::unordered_map<std::string, std::size_t> failed_;
};

}  // namespace

std::size_t boardLowerBound(const std::vector<std::int64_t>& pieces, std::int64_t board) {
  checkPieces(pieces, board);
  // Martello & Toth (1990), bound L2: pieces over board - k cannot share with any piece of at
  // least k; pieces over half a board each take a board; the rest fill by length.
  std::vector<std::int64_t> ks{0};
  for (const std::int64_t p : pieces) {
    if (2 * p <= board) ks.push_back(p);
  }
  std::size_t best = 0;
  for (const std::int64_t k : ks) {
    std::size_t big = 0, middle = 0;
    std::int64_t middleRoom = 0, small = 0;
    for (const std::int64_t p : pieces) {
      if (p > board - k) {
        ++big;
      } else if (2 * p > board) {
        ++middle;
        middleRoom += board - p;
      } else if (p >= k) {
        small += p;
      }
    }
    const std::int64_t over = std::max<std::int64_t>(0, small - middleRoom);
    const auto extra = static_cast<std::size_t>((over + board - 1) / board);
    best = std::max(best, big + middle + extra);
  }
  return best;
}

BoardPlan firstFitDecreasing(const std::vector<std::int64_t>& pieces, std::int64_t board) {
  checkPieces(pieces, board);
  BoardPlan plan;
  std::vector<std::int64_t> room;
  for (const std::size_t i : longestFirst(pieces)) {
    const auto fit =
        std::find_if(room.begin(), room.end(), [&](std::int64_t r) { return r >= pieces[i]; });
    const auto b = static_cast<std::size_t>(fit - room.begin());
    if (fit == room.end()) {
      room.push_back(board);
      plan.emplace_back();
    }
    room[b] -= pieces[i];
    plan[b].push_back(i);
  }
  return plan;
}

BoardPlan fewestBoards(const std::vector<std::int64_t>& pieces, std::int64_t board,
                       std::size_t nodeLimit) {
  checkPieces(pieces, board);
  BoardPlan best = firstFitDecreasing(pieces, board);
  if (BoardPlan bfd = bestFitDecreasing(pieces, board); bfd.size() < best.size()) {
    best = std::move(bfd);
  }
  const std::size_t lower = boardLowerBound(pieces, board);
  if (best.size() <= lower) return best;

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

  ExactSearch search(lengths, board, nodeLimit);
  for (std::size_t target = lower; target < best.size(); ++target) {
    std::vector<std::vector<int>> boards;
    if (search.solve(counts, target, boards)) {
      BoardPlan plan;
      std::vector<std::size_t> next(lengths.size(), 0);
      for (const auto& pattern : boards) {
        plan.emplace_back();
        for (std::size_t t = 0; t < pattern.size(); ++t) {
          for (int n = 0; n < pattern[t]; ++n) plan.back().push_back(members[t][next[t]++]);
        }
      }
      return plan;
    }
    if (search.exhausted()) break;
  }
  return best;
}

}  // namespace hm
