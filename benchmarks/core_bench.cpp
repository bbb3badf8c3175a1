/*
 * Times three core operations with Google Benchmark: reading tape-measure texts through
 * editTapeText, turning floats into fractions, and loading and storing a project record in a
 * temporary file. Setup sits outside each timed loop, so only the calls inside it are measured.
 */
#include "core/project_file.h"
#include "measure/tape.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_EditTapeText(benchmark::State& state) {
  const char* entries[] = {"12", "12 1/2", "3.015625", "10/4", "1 1/3", "-0.5"};
  for (auto _ : state) {
    for (const char* e : entries) benchmark::DoNotOptimize(hm::editTapeText(e));
  }
  // Each iteration reads all six entries, so items processed is iterations times six.
  state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_EditTapeText);

void BM_FloatToFraction(benchmark::State& state) {
  float v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(hm::FloatToFraction(v));
    // Stepping by a 64th and wrapping past 100 gives each call a new value, within 6401 values.
    v += 1.0f / 64.0f;
    if (v > 100.0f) v = 0;
  }
}
BENCHMARK(BM_FloatToFraction);

void BM_RecordLoadStore(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("bench.dat"));
  hm::COM_BINREC record;
  hm::BlankRecord(record);
  hm::ProjectFile file;
  // The file is created with the blank record before it is opened, so the first load has a record
  // to read.
  file.create(path, record);
  file.open(path);
  for (auto _ : state) {
    file.load(record);
    // Changing one width each pass makes every store write a record that differs from the one just
    // loaded.
    record.COM_BINVALS[0][0] += 1.0f;
    file.store(record);
  }
  file.close();
}
BENCHMARK(BM_RecordLoadStore);

}  // namespace

BENCHMARK_MAIN();
