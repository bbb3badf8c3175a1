// The texts and lists of millimetre projects: a field's text read in millimetres (decimal
// millimetres with a point or a comma, inches with their mark) and in inches by whole steps, the
// edit's normal form, and the conversions between the units. From 520 bytes on, the input is also
// a project record, computed as a millimetre project and converted to the other unit and back.
#include "core/project_record.h"
#include "fuzz_lists.h"
#include "fuzz_support.h"
#include "measure/length.h"
#include "measure/tape.h"
#include "parts/convert_project.h"
#include "parts/cut_lists.h"
#include "parts/entry_checks.h"
#include "platform/errors.h"
#include "stock/batten_stock.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace hm;

constexpr LengthUnit kIn = LengthUnit::Inches;
constexpr LengthUnit kMm = LengthUnit::Millimetres;

// "0", "W" or "W.d" (d not 0), W without leading zeros, possibly with "-" in front (never "-0").
bool normalMillimetreText(std::string_view s) {
  if (s == "0") return true;
  if (s.starts_with('-')) s.remove_prefix(1);
  const std::size_t point = s.find('.');
  const std::string_view whole = s.substr(0, point);
  if (whole.empty() || (whole.size() > 1 && whole.front() == '0')) return false;
  if (!std::all_of(whole.begin(), whole.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  if (point == std::string_view::npos) return whole != "0";
  const std::string_view tenth = s.substr(point + 1);
  return tenth.size() == 1 && tenth[0] >= '1' && tenth[0] <= '9';
}

void checkText(std::string_view text, bool decimalComma) {
  const std::optional<Steps> steps = readSteps(text, kMm, decimalComma);
  TapeResult checked;
  try {
    checked = editTapeText(text, kMm, decimalComma);
  } catch (...) {
    HM_FUZZ_CHECK(false, text);  // a millimetre edit tells the user, never throws
  }
  const bool blank = trimBlanks(text).empty();
  HM_FUZZ_CHECK(checked.tapeError == (!steps && !blank), text);
  if (checked.tapeError) {
    HM_FUZZ_CHECK(checked.text == text, checked.text);
    HM_FUZZ_CHECK(measurementProblem(text, kMm, decimalComma).has_value(), text);
    return;
  }
  // The normal form reads back as the same value and is its own normal form.
  HM_FUZZ_CHECK(normalMillimetreText(checked.text), checked.text);
  HM_FUZZ_CHECK(readSteps(checked.text, kMm) == (blank ? std::optional<Steps>(0) : steps),
                checked.text);
  const TapeResult again = editTapeText(checked.text, kMm);
  HM_FUZZ_CHECK(!again.tapeError && again.text == checked.text, again.text);
  if (!steps) return;
  // A tenth of a millimetre is finer than half a 64th, so a millimetre value goes to inches and
  // back within a tenth or two, and a value in 64ths goes to millimetres and back exactly.
  const Steps back = convertSteps(convertSteps(*steps, kMm, kIn), kIn, kMm);
  HM_FUZZ_CHECK(std::llabs(back - *steps) <= 2, checked.text);
}

void checkInchSteps(std::string_view text) {
  const std::optional<Steps> steps = readSteps(text, kIn);
  if (!steps) return;
  const std::string written = stepsText(*steps, kIn);
  HM_FUZZ_CHECK(readSteps(written, kIn) == steps, written);
  HM_FUZZ_CHECK(convertSteps(convertSteps(*steps, kIn, kMm), kMm, kIn) == *steps, written);
  // The same length typed into a millimetre field with its inch mark.
  HM_FUZZ_CHECK(readSteps(written + "\"", kMm) == convertSteps(*steps, kIn, kMm), written);
  // A size of the inch lists converts to millimetres and back to the same text.
  const std::string size = sizeText(static_cast<double>(*steps) / 64.0);
  if (size != "0" && *steps >= 0) {
    const std::string mm = convertSizeText(size, kIn, kMm);
    HM_FUZZ_CHECK(convertSizeText(mm, kMm, kIn) == size, size + " / " + mm);
  }
}

// Any record, computed as a millimetre project: the bins count every cell of a tenth or more once,
// sorted by size, and no list does anything but succeed or name a field.
void checkProject(COM_BINREC record) {
  record.unit = kMm;
  const BinsRequired bins = ShowBins(record.COM_BINVALS, kMm);
  int cells = 0;
  for (const auto& row : record.COM_BINVALS) {
    for (const float w : row) cells += widthSteps(w, kMm).value_or(0) > 0 ? 1 : 0;
  }
  int counted = 0;
  std::optional<Steps> previous;
  for (const BinEntry& e : bins) {
    HM_FUZZ_CHECK(e.quantity >= 1 && normalMillimetreText(e.width), e.width);
    const std::optional<Steps> width = readSteps(e.width, kMm);
    HM_FUZZ_CHECK(width && *width > 0 && (!previous || *width > *previous), e.width);
    previous = width;
    counted += e.quantity;
  }
  HM_FUZZ_CHECK(counted == cells, "every bin counted once");

  const BinSpecs specs = ShowSpecs(record);
  EditsPass(specs);
  fuzz::list([&] { partSizesPass(specs, bins); });
  fuzz::everyList(specs, bins, record);
  fuzz::list([&] {
    convertCutLists({ShowSides(specs, bins), ShowBacks(specs, bins)}, kMm, kIn);
  });

  // Read as inches, the project goes to millimetres and back: whole 64ths come back exactly.
  record.unit = kIn;
  if (conversionProblem(record, kMm)) return;
  const COM_BINREC metric = convertProject(record, kMm);
  HM_FUZZ_CHECK(metric.unit == kMm && metric.COM_BINMAT == record.COM_BINMAT, "converted");
  COM_BINREC back;
  try {
    back = convertProject(metric, kIn);
  } catch (const ConversionError&) {
    return;  // a decimal inch text that comes back longer than the record keeps
  }
  for (std::size_t r = 0; r < 10; ++r) {
    for (std::size_t c = 0; c < 10; ++c) {
      const float w = record.COM_BINVALS[r][c];
      if (fuzz::wholeSixtyFourths(w) && std::fabs(w) < 10000.0f)
        HM_FUZZ_CHECK(back.COM_BINVALS[r][c] == w, "width");
    }
  }
  for (const std::string* text : {&record.COM_BINHIGH, &record.COM_BINTHK}) {
    const std::optional<Steps> steps = readSteps(*text, kIn);
    if (!steps) continue;
    const std::string& again = text == &record.COM_BINHIGH ? back.COM_BINHIGH : back.COM_BINTHK;
    HM_FUZZ_CHECK(again == stepsText(*steps, kIn), again);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkText(text, false);
  checkText(text, true);
  checkInchSteps(text);
  if (size >= kRecordSize) {
    RecordBytes bytes{};
    std::memcpy(bytes.data(), data, bytes.size());
    checkProject(deserialiseRecord(bytes));
  }
  return 0;
}
