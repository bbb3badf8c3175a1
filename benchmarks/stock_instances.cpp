// The standard two-dimensional bin-packing classes, generated here with a fixed seed and laid out
// with and without turning: sheets found against a lower bound, per class, and the time taken.
//   Berkey & Wang (1987), classes 1-6: both sizes of each item uniform in a range, square sheets.
//   Martello & Vigo (1998), classes 7-10: 100 x 100 sheets, four item types mixed 70/10/10/10.
// Then the exact batten count on random big walls: 80-100 bins of 3-6 widths from 12 to 24 in
// eighths, each piece W + 1/8 on 96 boards, the time per wall and whether the count was proven.
// Usage: stock_instances [--list | --battens]   (--list prints every instance's figures;
//                                                 --battens only the batten walls)
#include "stock/board_count.h"
#include "stock/sheet_layout.h"

#include <time.h>
#include <algorithm>
#include <cstdio>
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

void battenWalls() {
  std::mt19937 random(20261213);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  std::vector<double> times;
  int unproven = 0, firstFitShort = 0, aboveL2 = 0;
  for (int wall = 0; wall < 1000; ++wall) {
    std::vector<std::int64_t> widths, pieces;
    for (int k = uniform(3, 6); k > 0; --k) widths.push_back(uniform(12 * 8, 24 * 8) * 8 + 8);
    for (int b = uniform(80, 100); b > 0; --b) {
      pieces.push_back(widths[static_cast<std::size_t>(uniform(0, static_cast<int>(widths.size()) - 1))]);
    }
    const double start = cpuMilliseconds();
    const hm::BoardCount count = hm::countBoards(pieces, 96 * 64);
    times.push_back(cpuMilliseconds() - start);
    unproven += !count.proven;
    firstFitShort += hm::firstFitDecreasing(pieces, 96 * 64).size() > count.plan.size();
    aboveL2 += hm::boardLowerBound(pieces, 96 * 64) < count.plan.size();
  }
  std::sort(times.begin(), times.end());
  std::printf(
      "\nbatten walls: 1000, median %.3f ms, p99 %.3f ms, worst %.3f ms (CPU); not proven %d; "
      "first fit short %d; above L2 %d\n",
      times[500], times[990], times.back(), unproven, firstFitShort, aboveL2);
}

}  // namespace

int main(int argc, char** argv) {
  const bool list = argc > 1 && std::strcmp(argv[1], "--list") == 0;
  if (argc > 1 && std::strcmp(argv[1], "--battens") == 0) {
    battenWalls();
    return 0;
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
  battenWalls();
  return 0;
}
