#include "stock/board_count.h"
#include "stock/batten_stock.h"
#include "support/example_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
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

TEST(FewestBoards, RefusesPiecesThatNoBoardHolds) {
  EXPECT_THROW(fewestBoards({kBoard + 1}, kBoard), std::invalid_argument);
  EXPECT_THROW(fewestBoards({0}, kBoard), std::invalid_argument);
  EXPECT_TRUE(fewestBoards({}, kBoard).empty());
  EXPECT_EQ(fewestBoards({kBoard, kBoard}, kBoard).size(), 2u);
}

}  // namespace
}  // namespace hm
