#include "stock/board_count.h"
#include "stock/batten_stock.h"
#include "support/example_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

namespace hm {
namespace {

constexpr std::int64_t kBoard = 96 * 64;

// Every assignment of pieces to boards, trying each piece on every board opened so far or a new
// one: slow but plainly right for a handful of pieces.
std::size_t bruteForceBoards(const std::vector<std::int64_t>& pieces, std::int64_t board) {
  std::size_t best = pieces.size();
  std::vector<std::int64_t> room;
  std::function<void(std::size_t)> place = [&](std::size_t i) {
    if (room.size() >= best) return;
    if (i == pieces.size()) {
      best = room.size();
      return;
    }
    for (std::size_t b = 0; b < room.size(); ++b) {  // by index: deeper calls open boards
      if (room[b] < pieces[i]) continue;
      room[b] -= pieces[i];
      place(i + 1);
      room[b] += pieces[i];
    }
    room.push_back(board - pieces[i]);
    place(i + 1);
    room.pop_back();
  };
  place(0);
  return best;
}

// The plan holds every piece once and overfills no board.
void expectSoundPlan(const BoardPlan& plan, const std::vector<std::int64_t>& pieces,
                     std::int64_t board) {
  std::vector<int> seen(pieces.size(), 0);
  for (const auto& contents : plan) {
    EXPECT_FALSE(contents.empty());
    std::int64_t used = 0;
    for (const std::size_t i : contents) {
      ASSERT_LT(i, pieces.size());
      ++seen[i];
      used += pieces[i];
    }
    EXPECT_LE(used, board);
  }
  EXPECT_EQ(seen, std::vector<int>(pieces.size(), 1));
}

TEST(FewestBoards, MatchesBruteForceOnSmallWalls) {
  std::mt19937 random(41);
  std::uniform_int_distribution<int> eighths(8, 8 * 70);
  std::uniform_int_distribution<int> kinds(1, 4);
  std::uniform_int_distribution<int> quantity(1, 4);
  for (int trial = 0; trial < 400; ++trial) {
    std::vector<std::int64_t> pieces;
    for (int k = kinds(random); k > 0 && pieces.size() < 10; --k) {
      const std::int64_t piece = eighths(random) * 8 + 8;  // W + 1/8 in 64ths
      for (int n = quantity(random); n > 0 && pieces.size() < 10; --n) pieces.push_back(piece);
    }
    const BoardPlan plan = fewestBoards(pieces, kBoard);
    expectSoundPlan(plan, pieces, kBoard);
    ASSERT_EQ(plan.size(), bruteForceBoards(pieces, kBoard)) << "trial " << trial;
    EXPECT_LE(boardLowerBound(pieces, kBoard), plan.size());
  }
}

TEST(FewestBoards, BeatsFirstFitDecreasingWhereItWastesABoard) {
  // 44 1/8 + 44 1/8 | 33 1/8 + 33 1/8 + 23 1/8 | 44 1/8 + 23 1/8 + 23 1/8, where first fit puts
  // the second 33 1/8 beside a 44 1/8 and needs a fourth board for the last 23 1/8.
  const BinsRequired wall{{3, "23"}, {2, "33"}, {3, "44"}};
  std::vector<std::int64_t> pieces;
  for (const auto& [quantity, width] : wall) {
    pieces.insert(pieces.end(), static_cast<std::size_t>(quantity), std::stoi(width) * 64 + 8);
  }
  EXPECT_EQ(firstFitDecreasing(pieces, kBoard).size(), 4u);
  EXPECT_EQ(fewestBoards(pieces, kBoard).size(), 3u);
  EXPECT_EQ(battenBoards(wall), 3);

  BinSpecs specs = ShowSpecs(test::exampleRecord());
  EXPECT_EQ(ShowBatM(specs, wall).lines.at(0).text(), "3 @ 4 1/8 x 96");
}

TEST(FewestBoards, LargeWallsStayExactAndQuick) {
  // A full wall: 100 bins of a few widths, where the bounds alone do not settle the count.
  std::vector<std::int64_t> pieces;
  for (const int width : {44, 33, 23, 17, 29}) {
    pieces.insert(pieces.end(), 20, width * 64 + 8);
  }
  const BoardPlan plan = fewestBoards(pieces, kBoard);
  expectSoundPlan(plan, pieces, kBoard);
  EXPECT_LE(plan.size(), firstFitDecreasing(pieces, kBoard).size());
  EXPECT_GE(plan.size(), boardLowerBound(pieces, kBoard));
}

// The fewest boards by a plain search over how many pieces of each length are left, tried for
// one number of boards after another from the summed length up: a board holds a piece of the
// first length left and is full (no piece left would still fit), and no plan may waste more than
// the boards' room over the pieces' length. States that cannot finish are remembered.
std::size_t boardsByCounts(const std::vector<std::int64_t>& pieces, std::int64_t board) {
  std::vector<std::int64_t> lengths = pieces;
  std::sort(lengths.begin(), lengths.end());
  lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
  std::vector<int> counts(lengths.size(), 0);
  std::int64_t total = 0;
  for (const std::int64_t p : pieces) {
    ++counts[static_cast<std::size_t>(std::lower_bound(lengths.begin(), lengths.end(), p) -
                                      lengths.begin())];
    total += p;
  }
  for (std::size_t boards = static_cast<std::size_t>((total + board - 1) / board);; ++boards) {
    std::set<std::vector<int>> failed;
    std::function<bool(std::vector<int>&, std::size_t, std::int64_t)> finish =
        [&](std::vector<int>& left, std::size_t open, std::int64_t waste) -> bool {
      std::size_t first = 0;
      while (first < left.size() && left[first] == 0) ++first;
      if (first == left.size()) return true;
      if (open == 0 || failed.count(left)) return false;
      std::vector<int> take(left.size(), 0);
      take[first] = 1;
      std::function<bool(std::size_t, std::int64_t)> fill = [&](std::size_t t, std::int64_t room) {
        if (t == left.size()) {
          for (std::size_t u = 0; u < left.size(); ++u) {
            if (take[u] < left[u] && lengths[u] <= room) return false;  // not full
          }
          if (room > waste) return false;
          for (std::size_t u = 0; u < left.size(); ++u) left[u] -= take[u];
          const bool ok = finish(left, open - 1, waste - room);
          for (std::size_t u = 0; u < left.size(); ++u) left[u] += take[u];
          return ok;
        }
        for (int n = 0; take[t] + n <= left[t] && n * lengths[t] <= room; ++n) {
          take[t] += n;
          const bool ok = fill(t + 1, room - n * lengths[t]);
          take[t] -= n;
          if (ok) return true;
        }
        return false;
      };
      if (fill(first, board - lengths[first])) return true;
      failed.insert(left);
      return false;
    };
    if (finish(counts, boards, static_cast<std::int64_t>(boards) * board - total)) return boards;
  }
}
TEST(FewestBoards, BigWallsGetTheOptimum) {
  // Walls of 60 to 100 bins of three to five widths from 12 to 24 (six make the plain search
  // above too slow for a test; the benchmark counts those): many of them need fewer boards
  // than first fit finds, some more than the bounds alone say, and on some a search without the
  // relaxation's bound and plan runs out of steps above the optimum. Both the default count and
  // the one the calculation runs (with its smaller budget) must find and prove the optimum.
  std::mt19937 random(2112);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  int firstFitShort = 0, aboveL2 = 0, searchShort = 0;
  for (int wall = 0; wall < 40; ++wall) {
    std::vector<std::int64_t> widths, pieces;
    for (int k = uniform(3, 5); k > 0; --k) widths.push_back(uniform(12 * 8, 24 * 8) * 8 + 8);
    for (int b = uniform(60, 100); b > 0; --b) {
      pieces.push_back(widths[static_cast<std::size_t>(uniform(0, static_cast<int>(widths.size()) - 1))]);
    }
    const std::size_t optimum = boardsByCounts(pieces, kBoard);
    for (const BoardCount& count :
         {countBoards(pieces, kBoard), calculationCount(pieces, kBoard)}) {
      expectSoundPlan(count.plan, pieces, kBoard);
      ASSERT_EQ(count.plan.size(), optimum) << "wall " << wall;
      EXPECT_TRUE(count.proven);
      EXPECT_EQ(count.lowerBound, optimum);
    }
    firstFitShort += firstFitDecreasing(pieces, kBoard).size() > optimum;
    aboveL2 += boardLowerBound(pieces, kBoard) < optimum;
    searchShort += countBoards(pieces, kBoard, 2000, false).plan.size() > optimum;
  }
  EXPECT_GT(firstFitShort, 5);
  EXPECT_GT(aboveL2, 5);
  EXPECT_GT(searchShort, 0);
}

TEST(FewestBoards, WallsOfManyWidthsGetTheOptimum) {
  // Walls of 60 to 100 bins where nearly every bin has a width of its own (in eighths, and in
  // 64ths), too many lengths for the plain search above: there the optimum is the summed length
  // rounded up to whole boards, which no plan can beat, so a sound plan of that many boards is the
  // optimum whatever found it. First fit decreasing is a board or two above on most of them.
  std::mt19937 random(1213);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  int firstFitShort = 0;
  for (int wall = 0; wall < 200; ++wall) {
    const int step = wall % 2 == 0 ? 8 : 1;  // eighths, or 64ths
    std::vector<std::int64_t> pieces;
    std::int64_t total = 0;
    for (int b = uniform(60, 100); b > 0; --b) {
      pieces.push_back(uniform(12 * 64 / step, 24 * 64 / step) * step + 8);
      total += pieces.back();
    }
    const auto summed = static_cast<std::size_t>((total + kBoard - 1) / kBoard);
    for (const BoardCount& count :
         {countBoards(pieces, kBoard), calculationCount(pieces, kBoard)}) {
      expectSoundPlan(count.plan, pieces, kBoard);
      ASSERT_EQ(count.plan.size(), summed) << "wall " << wall;
      EXPECT_TRUE(count.proven);
      EXPECT_EQ(count.lowerBound, summed);
    }
    firstFitShort += firstFitDecreasing(pieces, kBoard).size() > summed;
  }
  EXPECT_GT(firstFitShort, 100);
}

TEST(FewestBoards, OutOfStepsTheCountSaysItMayBeOneMore) {
  // Given no steps for its search, the count keeps its best plan and says it is not proven.
  std::vector<std::int64_t> pieces;
  for (const int width : {44, 33, 23, 17, 29}) pieces.insert(pieces.end(), 20, width * 64 + 8);
  const BoardCount count = countBoards(pieces, kBoard, 0);
  expectSoundPlan(count.plan, pieces, kBoard);
  EXPECT_LE(count.lowerBound, count.plan.size());
  EXPECT_EQ(count.proven, count.lowerBound == count.plan.size());
}

TEST(CheapestBoards, MixesLengthsWhereThatIsCheaper) {
  const BoardSize eight{96 * 64, 700}, twelve{144 * 64, 1000};
  const struct {
    std::vector<int> inches;
    std::vector<BoardSize> sizes;
    std::int64_t cost;
    std::size_t boards;
  } cases[] = {
      {{70, 70, 70}, {twelve, eight}, 1000 + 700, 2},        // two on a 12 ft, one on an 8 ft
      {{70, 70, 70, 70}, {eight, twelve}, 2 * 1000, 2},
      {{46, 46, 46, 46}, {twelve, eight}, 2 * 700, 2},       // two on each 8 ft
      {{70, 70, 70}, {{96 * 64}, {144 * 64}}, 240 * 64, 2},  // no prices: the least length
      {{90}, {eight}, 700, 1},
  };
  for (const auto& c : cases) {
    std::vector<std::int64_t> pieces;
    for (const int i : c.inches) pieces.push_back(i * 64);
    const BoardPurchase buy = cheapestBoards(pieces, c.sizes);
    EXPECT_EQ(buy.cost, c.cost) << c.inches.size();
    ASSERT_EQ(buy.boards.size(), c.boards);
    ASSERT_EQ(buy.sizeOf.size(), c.boards);
    std::int64_t cost = 0;
    for (std::size_t b = 0; b < buy.boards.size(); ++b) {
      const BoardSize& size = c.sizes.at(buy.sizeOf[b]);
      std::int64_t used = 0;
      for (const std::size_t i : buy.boards[b]) used += pieces.at(i);
      EXPECT_LE(used, size.length);
      cost += size.price < 0 ? size.length : size.price;
    }
    EXPECT_EQ(cost, buy.cost);
    EXPECT_LE(buy.lowerBound, buy.boards.size());
  }
  EXPECT_THROW(cheapestBoards({145 * 64}, {eight, twelve}), std::invalid_argument);
  EXPECT_THROW(cheapestBoards({64}, {}), std::invalid_argument);
  EXPECT_THROW(cheapestBoards({64}, {{0, 5}}), std::invalid_argument);
}

TEST(CheapestBoards, MatchesBruteForceAndProvesOnlyTheCheapest) {
  // Small random purchases of two or three priced lengths against every way of sharing the
  // pieces out among boards, each board cut from the cheapest length that holds it: the purchase
  // never costs less than that (it would be unsound), and a purchase called proven costs exactly
  // that. Most of them are proven.
  std::mt19937 random(41);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  int proven = 0;
  const int trials = 300;
  for (int trial = 0; trial < trials; ++trial) {
    std::vector<BoardSize> sizes;
    for (int n = uniform(2, 3); n > 0; --n) sizes.push_back({uniform(48, 160), uniform(300, 1500)});
    std::int64_t longest = 0;
    for (const BoardSize& s : sizes) longest = std::max(longest, s.length);
    std::vector<std::int64_t> pieces;
    for (int n = uniform(1, 7); n > 0; --n) pieces.push_back(uniform(10, static_cast<int>(longest)));
    auto cheapest = [&](std::int64_t used) {
      std::int64_t best = -1;
      for (const BoardSize& s : sizes) {
        if (s.length >= used && (best < 0 || s.price < best)) best = s.price;
      }
      return best;
    };
    std::int64_t least = -1;
    std::vector<std::int64_t> used;
    std::function<void(std::size_t)> share = [&](std::size_t i) {
      if (i == pieces.size()) {
        std::int64_t cost = 0;
        for (const std::int64_t u : used) cost += cheapest(u);
        if (least < 0 || cost < least) least = cost;
        return;
      }
      for (std::size_t b = 0; b < used.size(); ++b) {
        if (used[b] + pieces[i] > longest) continue;
        used[b] += pieces[i];
        share(i + 1);
        used[b] -= pieces[i];
      }
      used.push_back(pieces[i]);
      share(i + 1);
      used.pop_back();
    };
    share(0);
    const BoardPurchase buy = cheapestBoards(pieces, sizes);
    EXPECT_GE(buy.cost, least) << trial;
    if (buy.proven) {
      EXPECT_EQ(buy.cost, least) << trial;
      ++proven;
    }
  }
  EXPECT_GT(proven, trials / 2);
}

TEST(FewestBoards, RefusesPiecesThatNoBoardHolds) {
  EXPECT_THROW(fewestBoards({kBoard + 1}, kBoard), std::invalid_argument);
  EXPECT_THROW(fewestBoards({0}, kBoard), std::invalid_argument);
  EXPECT_TRUE(fewestBoards({}, kBoard).empty());
  EXPECT_EQ(fewestBoards({kBoard, kBoard}, kBoard).size(), 2u);
}

}  // namespace
}  // namespace hm
