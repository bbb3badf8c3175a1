#include "report/cutlist_report.h"
#include "stock/batten_stock.h"
#include "stock/board_count.h"

#include <benchmark/benchmark.h>

namespace {

// A full wall: ten rows of ten bins, widths from 6 to 15 3/4 in a few steps.
hm::COM_BINREC fullWall() {
  hm::COM_BINREC record;
  hm::BlankRecord(record);
  record.COM_BINMAT = "Pine";
  record.COM_BINTHK = "1/2";
  record.COM_DIVMAT = "Ply";
  record.COM_DIVTHK = "1/4";
  record.COM_BATMAT = "Oak";
  record.COM_BATTHK = "3/4";
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 10; ++c) {
      record.COM_BINVALS[r][c] = 6.0f + static_cast<float>((r * 10 + c) % 7) * 1.625f;
    }
  }
  return record;
}

// The whole report of a wall of 100 bins: every list, the batten count and the sheet layouts.
void BM_StockOfAWallOf100Bins(benchmark::State& state) {
  const hm::COM_BINREC record = fullWall();
  for (auto _ : state) benchmark::DoNotOptimize(hm::computeReport(record));
}
BENCHMARK(BM_StockOfAWallOf100Bins)->Unit(benchmark::kMillisecond);

// The sheet layouts alone, about 500 parts.
void BM_SheetLayout100Bins(benchmark::State& state) {
  const hm::CutListReport report = hm::computeReport(fullWall());
  std::vector<hm::NamedCutList> lists;
  for (std::size_t i = 0; i < 5; ++i)
    lists.emplace_back(report.parts[i].name, report.parts[i].list);
  const hm::SheetStock stock = hm::sheetStock(hm::SheetSettings{});
  std::size_t parts = 0;
  for (const auto& m : hm::planSheets(lists, stock)) {
    for (const auto& p : m.parts) parts += static_cast<std::size_t>(p.quantity);
  }
  for (auto _ : state) benchmark::DoNotOptimize(hm::planSheets(lists, stock));
  state.counters["parts"] = static_cast<double>(parts);
}
BENCHMARK(BM_SheetLayout100Bins)->Unit(benchmark::kMillisecond);

// The same parts offered two sheet sizes with prices (96 x 48 at 50, 60 x 60 at 40): the
// cheapest set of sheets for each material.
void BM_SheetSizes100Bins(benchmark::State& state) {
  const hm::CutListReport report = hm::computeReport(fullWall());
  std::vector<hm::NamedCutList> lists;
  for (std::size_t i = 0; i < 5; ++i)
    lists.emplace_back(report.parts[i].name, report.parts[i].list);
  const hm::SheetStock stock = hm::sheetStock(hm::SheetSettings{});
  const std::int64_t inch = stock.length / 96;
  const std::vector<hm::SheetSize> sizes{{stock.length, stock.width, 5000},
                                         {60 * inch, 60 * inch, 4000}};
  const auto groups = hm::planSheets(lists, stock);
  for (auto _ : state) {
    for (const auto& m : groups) {
      benchmark::DoNotOptimize(
          hm::packSheetSizes(sizes, stock.kerf, stock.trim, stock.rotate, m.parts));
    }
  }
}
BENCHMARK(BM_SheetSizes100Bins)->Unit(benchmark::kMillisecond);

// The exact batten count of 100 pieces of five widths where the bounds do not settle it.
void BM_BattenCount100Bins(benchmark::State& state) {
  std::vector<std::int64_t> pieces;
  for (const int width : {44, 33, 23, 17, 29}) pieces.insert(pieces.end(), 20, width * 64 + 8);
  for (auto _ : state) benchmark::DoNotOptimize(hm::fewestBoards(pieces, 96 * 64));
}
BENCHMARK(BM_BattenCount100Bins)->Unit(benchmark::kMillisecond);

// The batten count of the full wall.
void BM_BattenStockFullWall(benchmark::State& state) {
  const hm::COM_BINREC record = fullWall();
  const hm::BinsRequired bins = hm::ShowBins(record.COM_BINVALS);
  for (auto _ : state) benchmark::DoNotOptimize(hm::battenBoards(bins));
}
BENCHMARK(BM_BattenStockFullWall)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
