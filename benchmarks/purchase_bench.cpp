// The cheapest purchase of a full wall: 100 bins of 100 widths, every material (bins, dividers,
// battens), three sheet sizes and three board lengths with prices.
#include "core/project_record.h"
#include "report/cutlist_report.h"
#include "report/shopping_list.h"

#include "purchase_wall.h"

#include <benchmark/benchmark.h>

namespace {

// Sheet and board lengths are whole inches times 64 (96 * 64 is 96 inches), and the last figure of
// each offer is its price.
hm::PurchaseSettings threeSizes() {
  hm::PurchaseSettings settings;
  const std::vector<hm::SheetOffer> sheets{
      {96 * 64, 48 * 64, 5500}, {60 * 64, 60 * 64, 4200}, {48 * 64, 48 * 64, 3100}};
  settings.catalogue.materials = {{"", sheets}};
  settings.catalogue.boards = {{96 * 64, 725}, {120 * 64, 899}, {144 * 64, 1050}};
  return settings;
}

void BM_CheapestPurchase100Bins(benchmark::State& state) {
  const hm::COM_BINREC record = purchaseWall();
  // The wall and its cut lists are worked out once, so only purchaseOf falls inside the timed
  // loop.
  const hm::CutListReport lists = hm::computeReport(record);
  const hm::PurchaseSettings settings = threeSizes();
  for (auto _ : state) {
    const hm::Purchase purchase = hm::purchaseOf(lists, settings);
    // Keeping the sheet count alive stops the compiler from discarding the whole purchase.
    benchmark::DoNotOptimize(purchase.sheets.size());
  }
}
BENCHMARK(BM_CheapestPurchase100Bins)->Unit(benchmark::kMillisecond);

// The same wall in millimetres: 100 bins 75 to 372 wide, 12 Birch ply, 6 Hardboard, 18 Oak; metric
// sheets and boards, studs 400 apart.
hm::COM_BINREC metricWall() {
  hm::COM_BINREC record;
  hm::BlankRecord(record, hm::LengthUnit::Millimetres);
  record.COM_BINMAT = "Birch ply";
  record.COM_DIVMAT = "Hardboard";
  record.COM_DIVTHK = "6";
  record.COM_BATMAT = "Oak";
  record.COM_BATTHK = "18";
  for (int r = 0; r < 10; ++r) {
    // Widths step by 3 across the 100 cells: cell 0 gives 75 and cell 99 gives 75 + 3 * 99 = 372.
    for (int c = 0; c < 10; ++c) record.COM_BINVALS[r][c] = 75.0f + 3.0f * (r * 10 + c);
  }
  return record;
}

void BM_CheapestPurchase100BinsMillimetres(benchmark::State& state) {
  const hm::COM_BINREC record = metricWall();
  const hm::CutListReport lists = hm::computeReport(record);
  hm::PurchaseSettings settings;
  settings.unit = hm::LengthUnit::Millimetres;
  // These integer lengths are ten times the millimetres, like studSpacing below, where 4000 stands
  // for the 400 named above.
  const std::vector<hm::SheetOffer> sheets{
      {24400, 12200, 5500}, {15250, 15250, 4200}, {12200, 12200, 3100}};
  settings.catalogue = {
      {{"", sheets}}, {{24000, 725}, {30000, 899}, {36000, 1050}}, hm::LengthUnit::Millimetres};
  // Settings and catalogue both say millimetres, so this run reads every length the same way as
  // the record.
  settings.studSpacing = 4000;
  for (auto _ : state) {
    const hm::Purchase purchase = hm::purchaseOf(lists, settings);
    benchmark::DoNotOptimize(purchase.sheets.size());
  }
}
BENCHMARK(BM_CheapestPurchase100BinsMillimetres)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
