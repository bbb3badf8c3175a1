// What the shop packet costs: a full wall of 100 bins of 100 widths, gathered and written as PDF
// (lists, sheet diagrams with labels and cuts), and its part labels.
#include "core/project_record.h"
#include "report/part_labels.h"
#include "report/report_pages.h"
#include "report/shop_report.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

hm::COM_BINREC fullWall() {
  hm::COM_BINREC record;
  hm::BlankRecord(record);
  record.COM_DIVMAT = "Ply";
  record.COM_DIVTHK = "1/4";
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 10; ++c) record.COM_BINVALS[r][c] = 3.0f + 0.125f * (r * 10 + c);
  }
  return record;
}

void BM_ShopReportPdf100Bins(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("wall.pdf")).toStdString();
  const hm::COM_BINREC record = fullWall();
  for (auto _ : state) {
    const hm::ShopReport report =
        hm::gatherShopReport(record, hm::ShowSpecs(record), "Full wall", "2026-12-12", "4.25");
    if (hm::writeReportPdf(path, report, hm::Paper::Letter)) state.SkipWithError("not written");
  }
}
BENCHMARK(BM_ShopReportPdf100Bins)->Unit(benchmark::kMillisecond);

// The same without Qt's PDF engine: gathering the lists, building the sections and paginating.
void BM_ShopReportLayout100Bins(benchmark::State& state) {
  const hm::COM_BINREC record = fullWall();
  for (auto _ : state) {
    const hm::ShopReport report =
        hm::gatherShopReport(record, hm::ShowSpecs(record), "Full wall", "2026-12-12", "4.25");
    const auto sections = hm::reportSections(report, 523);
    benchmark::DoNotOptimize(hm::paginate(sections, 690, 14));
  }
}
BENCHMARK(BM_ShopReportLayout100Bins)->Unit(benchmark::kMillisecond);

// One label per part on the sheets of that wall (about 500), on Letter label sheets.
void BM_PartLabelsPdf100Bins(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("labels.pdf")).toStdString();
  const hm::COM_BINREC record = fullWall();
  for (auto _ : state) {
    const hm::ShopReport report =
        hm::gatherShopReport(record, hm::ShowSpecs(record), "Full wall", "2026-12-12", "4.25");
    const auto labels = hm::partLabels(report.lists, report.projectName);
    if (hm::writeLabelsPdf(path, labels, hm::Paper::Letter)) state.SkipWithError("not written");
    state.counters["labels"] = static_cast<double>(labels.size());
  }
}
BENCHMARK(BM_PartLabelsPdf100Bins)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
