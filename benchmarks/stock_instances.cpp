// The standard two-dimensional bin-packing classes, generated here with a fixed seed and laid out
// with and without turning: sheets found against a lower bound, per class, and the time taken.
//   Berkey & Wang (1987), classes 1-6: both sizes of each item uniform in a range, square sheets.
//   Martello & Vigo (1998), classes 7-10: 100 x 100 sheets, four item types mixed 70/10/10/10.
// Then the exact batten count on random big walls: 60-100 bins of 3-6 widths from 12 to 24 in
// eighths (and, the hard case, of any width from 12 to 24 each; and wide bins, of any width from
// 30 to 50 each), each piece W + 1/8 on 96 boards,
// with the default budget and the calculation's: the time per wall and whether the count was
// proven.
// Usage: stock_instances [--list] [--class N] | --battens
//   --list prints every instance's figures, --class N lays out only that class (the instances
//   are the same as in a full run), --battens counts only the batten walls.
#include "stock/batten_stock.h"
#include "stock/board_count.h"
#include "stock/sheet_layout.h"

#include <time.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

using hm::SheetPart;
using hm::SheetStock;

struct ClassRange {
  int low, high, sheet;
};
// Berkey & Wang: item sizes in [low, high], sheets sheet x sheet.
constexpr ClassRange kBerkeyWang[6] = {{1, 10, 10},  {1, 10, 30},   {1, 35, 40},
                                       {1, 35, 100}, {1, 100, 100}, {1, 100, 300}};

std::vector<SheetPart> instance(int cls, int n, std::mt19937& random, std::int64_t& sheet) {
  std::vector<SheetPart> parts;
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  if (cls <= 6) {
    const ClassRange& r = kBerkeyWang[cls - 1];
    sheet = r.sheet;
    for (int i = 0; i < n; ++i) {
      parts.push_back(SheetPart{"item", uniform(r.low, r.high), uniform(r.low, r.high), 1});
    }
    return parts;
  }
  sheet = 100;
  const int L = 100, W = 100;
  for (int i = 0; i < n; ++i) {
    // The class's own type with 70 %, each other with 10 %.
    const int own = cls - 6;
    int type = own;
    const int draw = uniform(1, 100);
    if (draw > 70) {
      int other = (draw - 71) / 10 + 1;  // 1..3
      type = other >= own ? other + 1 : other;
    }
    std::int64_t l = 0, w = 0;
    switch (type) {
      case 1:
        l = uniform(2 * L / 3, L), w = uniform(1, W / 2);
        break;
      case 2:
        l = uniform(1, L / 2), w = uniform(2 * W / 3, W);
        break;
      case 3:
        l = uniform(L / 2, L), w = uniform(W / 2, W);
        break;
      default:
        l = uniform(1, L / 2), w = uniform(1, W / 2);
        break;
    }
    parts.push_back(SheetPart{"item", l, w, 1});
  }
  return parts;
}

// The processor time of this thread, so that other work on the machine does not count.
double cpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct WallFigures {
  std::vector<double> times;
  int unproven = 0, overBound = 0;
};

void printWalls(const char* what, WallFigures& f) {
  std::sort(f.times.begin(), f.times.end());
  const std::size_t n = f.times.size();
  std::printf(
      "%s: %zu walls, median %.3f ms, p99 %.3f ms, worst %.3f ms (CPU); not proven %d "
      "(boards above the bound in all: %d)\n",
      what, n, f.times[n / 2], f.times[n * 99 / 100], f.times.back(), f.unproven, f.overBound);
}

void count(WallFigures& f, const std::vector<std::int64_t>& pieces, bool calculation) {
  const double start = cpuMilliseconds();
  const hm::BoardCount c =
      calculation ? hm::calculationCount(pieces, 96 * 64) : hm::countBoards(pieces, 96 * 64);
  f.times.push_back(cpuMilliseconds() - start);
  f.unproven += !c.proven;
  f.overBound += static_cast<int>(c.plan.size() - c.lowerBound);
}

void battenWalls() {
  std::mt19937 random(20261213);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  WallFigures full, window;
  int firstFitShort = 0, aboveL2 = 0;
  for (int wall = 0; wall < 1000; ++wall) {
    std::vector<std::int64_t> widths, pieces;
    for (int k = uniform(3, 6); k > 0; --k) widths.push_back(uniform(12 * 8, 24 * 8) * 8 + 8);
    for (int b = uniform(60, 100); b > 0; --b) {
      pieces.push_back(widths[static_cast<std::size_t>(uniform(0, static_cast<int>(widths.size()) - 1))]);
    }
    count(full, pieces, false);
    count(window, pieces, true);
    const std::size_t optimum = hm::countBoards(pieces, 96 * 64).plan.size();
    firstFitShort += hm::firstFitDecreasing(pieces, 96 * 64).size() > optimum;
    aboveL2 += hm::boardLowerBound(pieces, 96 * 64) < optimum;
  }
  std::printf(
      "\nbatten walls of 60-100 bins, 3-6 widths of 12-24: first fit short on %d, "
      "optimum above L2 on %d\n",
      firstFitShort, aboveL2);
  printWalls("  default budget", full);
  printWalls("  the calculation's budget", window);
  // The hard case: every bin a width of its own, nearly.
  WallFigures many, manyWindow;
  for (int wall = 0; wall < 300; ++wall) {
    std::vector<std::int64_t> pieces;
    for (int b = uniform(60, 100); b > 0; --b) pieces.push_back(uniform(12 * 8, 24 * 8) * 8 + 8);
    count(many, pieces, false);
    count(manyWindow, pieces, true);
  }
  std::printf("batten walls of 60-100 bins, each of any width of 12-24:\n");
  printWalls("  default budget", many);
  printWalls("  the calculation's budget", manyWindow);
  // Wide bins: two or three pieces a board, where the relaxation has to settle the count.
  WallFigures wide, wideWindow;
  for (int wall = 0; wall < 300; ++wall) {
    std::vector<std::int64_t> pieces;
    for (int b = uniform(60, 100); b > 0; --b) pieces.push_back(uniform(30 * 8, 50 * 8) * 8 + 8);
    count(wide, pieces, false);
    count(wideWindow, pieces, true);
  }
  std::printf("batten walls of 60-100 bins, each of any width of 30-50:\n");
  printWalls("  default budget", wide);
  printWalls("  the calculation's budget", wideWindow);
}

}  // namespace

int main(int argc, char** argv) {
  bool list = false;
  int only = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--battens") == 0) {
      battenWalls();
      return 0;
    }
    if (std::strcmp(argv[i], "--list") == 0) list = true;
    if (std::strcmp(argv[i], "--class") == 0 && i + 1 < argc) only = std::atoi(argv[++i]);
  }
  std::mt19937 random(20261212);
  long total[2] = {0, 0}, bound[2] = {0, 0};
  double worst = 0;
  std::printf(
      "class | sheets turning | bound | sheets not turning | bound | mean ms | worst ms (CPU)\n");
  std::printf("---|---|---|---|---|---|---\n");
  for (int cls = 1; cls <= 10; ++cls) {
    long sheets[2] = {0, 0}, lower[2] = {0, 0};
    double time = 0, classWorst = 0;
    int count = 0;
    for (const int n : {20, 40, 60, 80, 100}) {
      for (int k = 0; k < 10; ++k) {
        std::int64_t side = 0;
        const std::vector<SheetPart> parts = instance(cls, n, random, side);
        if (only != 0 && cls != only) continue;
        for (int turn = 0; turn < 2; ++turn) {
          const SheetStock stock{side, side, 0, 0, turn == 0};
          const double start = cpuMilliseconds();
          const hm::SheetPlan plan = hm::packSheets(stock, parts);
          const double ms = cpuMilliseconds() - start;
          const auto lb = static_cast<long>(hm::sheetLowerBound(stock, parts));
          sheets[turn] += static_cast<long>(plan.sheets.size());
          lower[turn] += lb;
          time += ms;
          classWorst = std::max(classWorst, ms);
          ++count;
          if (list) {
            std::printf("# class %d n %d #%d %s: %zu sheets, bound %ld, %.2f ms\n", cls, n, k,
                        turn == 0 ? "turning" : "not turning", plan.sheets.size(), lb, ms);
          }
        }
      }
    }
    if (only != 0 && cls != only) continue;
    std::printf("%d | %ld | %ld | %ld | %ld | %.2f | %.2f\n", cls, sheets[0], lower[0], sheets[1],
                lower[1], time / count, classWorst);
    for (int t = 0; t < 2; ++t) {
      total[t] += sheets[t];
      bound[t] += lower[t];
    }
    worst = std::max(worst, classWorst);
  }
  std::printf("all | %ld | %ld | %ld | %ld | | %.2f\n", total[0], bound[0], total[1], bound[1],
              worst);
  if (only == 0) battenWalls();
  return 0;
}
