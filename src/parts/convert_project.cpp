#include "convert_project.h"

#include "measure/tape.h"
#include "parts/entry_checks.h"
#include "platform/errors.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace hm {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

Steps mostSteps(LengthUnit unit) { return kLongestLength / stepLength(unit); }

// A plain decimal number of `from` ("0.5", "-12.25") as whole steps of `to`, exactly: N / 10^k
// of the one unit is N x a / (b x 10^k) steps of the other.
std::optional<Steps> decimalSteps(std::string_view text, LengthUnit from, LengthUnit to) {
  std::string_view s = text;
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  const std::size_t point = s.find('.');
  std::string_view decimals = point == std::string_view::npos ? "" : s.substr(point + 1);
  const std::string_view whole = s.substr(0, point);
  while (!decimals.empty() && decimals.back() == '0') decimals.remove_suffix(1);
  if (whole.empty() && decimals.empty()) return std::nullopt;
  if (whole.size() + decimals.size() > 15) return std::nullopt;  // N stays below 10^15
  std::int64_t n = 0;
  for (const std::string_view part : {whole, decimals}) {
    for (const char c : part) {
      if (!isDigit(c)) return std::nullopt;
      n = n * 10 + (c - '0');
    }
  }
  std::int64_t scale = 1;
  for (std::size_t i = 0; i < decimals.size(); ++i) scale *= 10;
  // Steps of `to` in one `from`, as a fraction a / b: 64 or 254 in an inch, 10 or 320/127 in a
  // millimetre.
  const bool inches = from == LengthUnit::Inches;
  const std::int64_t a = to == LengthUnit::Inches ? (inches ? 64 : 320) : (inches ? 254 : 10);
  const std::int64_t b = to == LengthUnit::Inches && !inches ? 127 : 1;
  const Steps steps = nearestMultiple(n * a, b * scale);
  if (steps > mostSteps(to)) return std::nullopt;
  return negative ? -steps : steps;
}

// The five measurement texts of the record, with the labels the windows give them.
constexpr std::array<std::pair<std::string COM_BINREC::*, SpecField>, 5> kMeasurements{{
    {&COM_BINREC::COM_BINHIGH, SpecField::BinHigh},
    {&COM_BINREC::COM_BINDEEP, SpecField::BinDeep},
    {&COM_BINREC::COM_BINTHK, SpecField::BinThk},
    {&COM_BINREC::COM_DIVTHK, SpecField::DivThk},
    {&COM_BINREC::COM_BATTHK, SpecField::BatThk},
}};

// A width of the record in the other unit. The factors are exact for every width the layout
// writes (whole 64ths give whole multiples of 254 in doubles; a tenth of a millimetre never falls
// on half a 64th), and std::round takes halves away from zero.
float convertWidth(float width, LengthUnit from, LengthUnit to) {
  if (width == 0.0f || !std::isfinite(width)) return width;
  const double w = width;
  const double steps =
      from == LengthUnit::Inches ? std::round(w * 254.0) : std::round(w * 640.0 / 254.0);
  if (!(std::fabs(steps) <= static_cast<double>(mostSteps(to)))) return width;
  return widthValue(static_cast<Steps>(steps), to);
}

std::string convertedMeasurement(const std::string& text, LengthUnit from, LengthUnit to) {
  const std::optional<Steps> steps = measurementSteps(text, from, to);
  return steps ? stepsText(*steps, to) : text;
}

// The thickness at the front of a caption line: two words for an inch text with a fraction
// ("1 1/2 Oak"), else one.
std::string convertedDetail(const std::string& detail, LengthUnit from, LengthUnit to) {
  std::size_t end = detail.find(' ');
  if (end == std::string::npos || end == 0) return detail;
  if (from == LengthUnit::Inches) {
    const std::size_t second = detail.find(' ', end + 1);
    const std::size_t twoWords = second == std::string::npos ? detail.size() : second;
    if (readInches(std::string_view(detail).substr(0, twoWords))) end = twoWords;
  }
  const std::optional<Steps> steps = measurementSteps(detail.substr(0, end), from, to);
  if (!steps) return detail;
  return stepsText(*steps, to) + detail.substr(end);
}

}  // namespace

std::optional<Steps> measurementSteps(std::string_view text, LengthUnit from, LengthUnit to) {
  const std::string_view s = trimBlanks(text);
  if (s.empty()) return std::nullopt;
  if (const std::optional<Steps> steps = readSteps(s, from)) return convertSteps(*steps, from, to);
  return decimalSteps(s, from, to);
}

std::optional<std::string> conversionProblem(const COM_BINREC& record, LengthUnit to) {
  if (record.unit == to) return std::nullopt;
  for (const auto& [field, spec] : kMeasurements) {
    const std::string converted = convertedMeasurement(record.*field, record.unit, to);
    if (converted.size() > kMeasurementRoom) {
      return std::string(specFieldLabel(spec)) + " would be " + converted + " in " +
             std::string(unitName(to)) + ", too long to be saved (at most " +
             std::to_string(kMeasurementRoom) + " characters): shorten it first.";
    }
  }
  return std::nullopt;
}

COM_BINREC convertProject(const COM_BINREC& record, LengthUnit to) {
  if (record.unit == to) return record;
  if (const auto problem = conversionProblem(record, to)) throw ConversionError(*problem);
  COM_BINREC converted = record;
  for (auto& row : converted.COM_BINVALS) {
    for (float& w : row) w = convertWidth(w, record.unit, to);
  }
  for (const auto& [field, spec] : kMeasurements) {
    converted.*field = convertedMeasurement(record.*field, record.unit, to);
  }
  converted.unit = to;
  return converted;
}

std::string convertSizeText(std::string_view text, LengthUnit from, LengthUnit to) {
  if (from == to) return std::string(text);
  // The inch lists write nothing for a size of 0.
  const std::optional<Steps> steps = trimBlanks(text).empty() && from == LengthUnit::Inches
                                         ? std::optional<Steps>(0)
                                         : measurementSteps(text, from, to);
  if (!steps) return std::string(text);
  if (to == LengthUnit::Millimetres) return stepsText(*steps, to);
  return sizeText(static_cast<double>(*steps) / 64.0);
}

CutList convertCutList(const CutList& list, LengthUnit from, LengthUnit to) {
  if (from == to) return list;
  CutList converted{list.title, convertedDetail(list.detail, from, to), {}};
  converted.lines.reserve(list.lines.size());
  for (const CutLine& line : list.lines) {
    converted.lines.push_back(CutLine{line.quantity, convertSizeText(line.first, from, to),
                                      convertSizeText(line.second, from, to)});
  }
  return converted;
}

std::vector<CutList> convertCutLists(const std::vector<CutList>& lists, LengthUnit from,
                                     LengthUnit to) {
  std::vector<CutList> converted;
  converted.reserve(lists.size());
  for (const CutList& list : lists) converted.push_back(convertCutList(list, from, to));
  return converted;
}

BinsRequired convertBins(const BinsRequired& bins, LengthUnit from, LengthUnit to) {
  BinsRequired converted;
  converted.reserve(bins.size());
  for (const BinEntry& e : bins) {
    converted.push_back(BinEntry{e.quantity, convertSizeText(e.width, from, to)});
  }
  return converted;
}

}  // namespace hm
