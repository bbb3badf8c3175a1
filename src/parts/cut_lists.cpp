#include "cut_lists.h"

#include "measure/tape.h"
#include "parts/allowances.h"
#include "platform/errors.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace hm {
namespace {

bool sameTextIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// The texts and numbers of the bin edits that the lists share.
struct BinSizes {
  const BinSpecs& specs;

  float height() const { return readLength(specs.edBinHigh, specFieldLabel(SpecField::BinHigh)); }
  float depth() const { return readLength(specs.edBinDeep, specFieldLabel(SpecField::BinDeep)); }
  float thickness() const { return readLength(specs.edBinThk, specFieldLabel(SpecField::BinThk)); }
  std::string material() const { return specs.edBinThk + " " + specs.edBinMat; }
};

float entryWidth(const BinEntry& entry) { return readLength(entry.width, "Bin width"); }

// A millimetre project's lists: every size in whole tenths of a millimetre, exactly.
constexpr LengthUnit kMm = LengthUnit::Millimetres;

struct MetricSizes {
  const BinSpecs& specs;

  Steps height() const { return field(SpecField::BinHigh); }
  Steps depth() const { return field(SpecField::BinDeep); }
  Steps thickness() const { return field(SpecField::BinThk); }
  Steps field(SpecField f) const {
    return readFieldSteps(specFieldText(specs, f), specFieldLabel(f), kMm);
  }
};

Steps metricWidth(const BinEntry& entry) { return readFieldSteps(entry.width, "Bin width", kMm); }
std::string mm(Steps tenths) { return stepsText(tenths, kMm); }

// Half a size, to the nearest 0.1 mm, a half away from zero.
Steps half(Steps tenths) { return nearestMultiple(tenths, 2); }

BinsRequired metricBins(const BinWidths& widths) {
  std::vector<std::pair<Steps, int>> groups;  // tenths, quantity; in order of first occurrence
  for (const auto& row : widths) {
    for (const float w : row) {
      const std::optional<Steps> tenths = widthSteps(w, kMm);
      if (!tenths || *tenths <= 0) continue;  // no bin, or nothing a tenth of a millimetre wide
      const auto found = std::find_if(groups.begin(), groups.end(),
                                      [&](const auto& g) { return g.first == *tenths; });
      if (found != groups.end()) {
        ++found->second;
      } else {
        groups.emplace_back(*tenths, 1);
      }
    }
  }
  std::sort(groups.begin(), groups.end());
  BinsRequired bins;
  bins.reserve(groups.size());
  for (const auto& [tenths, quantity] : groups) bins.push_back(BinEntry{quantity, mm(tenths)});
  return bins;
}

}  // namespace

Steps readFieldSteps(std::string_view text, std::string_view label, LengthUnit unit) {
  const std::string_view trimmed = trimBlanks(text);
  if (trimmed.empty()) return 0;
  const std::optional<Steps> steps = readSteps(trimmed, unit);
  if (!steps) {
    throw ConversionError(std::string(label) + ": \"" + std::string(trimmed) +
                          "\" is not a valid measurement");
  }
  return *steps;
}

std::vector<std::string> CutList::lineTexts() const {
  std::vector<std::string> texts;
  texts.reserve(lines.size());
  for (const CutLine& line : lines) texts.push_back(line.text());
  return texts;
}

float readLength(std::string_view text, std::string_view label) {
  try {
    return FullFractionToFloat(text);
  } catch (const ConversionError& e) {
    throw ConversionError(std::string(label) + ": " + e.what());
  } catch (const ArithmeticError& e) {
    throw ArithmeticError(std::string(label) + ": \"" + std::string(trimBlanks(text)) +
                          "\": " + e.what());
  }
}

std::string sizeText(double value) {
  const float single = toSingle(value);
  const double units = static_cast<double>(single) * 64.0;
  // Half of an odd 64th (the front of a bin 5 3/64 high) is no tape text: it goes to the nearest
  // 64th, up at the half, instead of to the "0" of a number that cannot be written. From 2^24
  // 64ths on every single-precision number is a whole number of 64ths already.
  if (std::isfinite(units) && std::fabs(units) < 0x1p24 && units != std::floor(units)) {
    return FloatToFraction(toSingle(std::round(units) / 64.0));
  }
  return FloatToFraction(single);
}

BinsRequired ShowBins(const BinWidths& widths, LengthUnit unit) {
  if (unit == kMm) return metricBins(widths);
  // Group by the text of the width, so that widths written alike form one entry, in the order
  // in which they first occur.
  BinsRequired groups;
  for (const auto& row : widths) {
    for (const float w : row) {
      if (!(w > 0.0f)) continue;  // also skips NaN
      const std::string text = sizeText(w);
      const auto found = std::find_if(groups.begin(), groups.end(), [&](const BinEntry& e) {
        return sameTextIgnoringCase(e.width, text);
      });
      if (found != groups.end()) {
        ++found->quantity;
      } else {
        groups.push_back(BinEntry{1, text});
      }
    }
  }

  // Sort on the text of width + 1000 followed by "*" and the quantity: the 1000 gives every
  // width below 9000 four whole digits, so whole units sort by size, and within one whole unit
  // the fractions come before the plain number (a blank sorts before "*").
  // Equal keys (possible only where width + 1000 is no longer exact) keep their first-occurrence
  // order.
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const BinEntry& e = groups[i];
    keys.emplace_back(
        sizeText(static_cast<double>(entryWidth(e)) + 1000.0) + "*" + e.quantityText(), i);
  }
  std::sort(keys.begin(), keys.end());

  // The width shown is read back from the key, so every list works with the sorted text (the
  // widths that cannot be written, "0", come back as nothing). From about 260 000 units on,
  // width + 1000 is not always exact in single precision and would come back as a neighbouring
  // width: such an entry keeps its own text.
  BinsRequired sorted;
  sorted.reserve(keys.size());
  for (const auto& [key, index] : keys) {
    const BinEntry& e = groups[index];
    const float k = readLength(std::string_view(key).substr(0, key.find('*')), "Bin width");
    const float back = toSingle(static_cast<double>(k) - 1000.0);
    sorted.push_back(BinEntry{e.quantity, back == entryWidth(e) ? sizeText(back) : e.width});
  }
  return sorted;
}

CutList ShowSides(const BinSpecs& specs, const BinsRequired& bins) {
  const BinSizes bin{specs};
  CutList list{"Sides: ", bin.material(), {}};
  int count = 0;
  for (const BinEntry& e : bins) count += e.quantity;
  if (specs.unit == kMm) {
    const MetricSizes m{specs};
    list.lines.push_back(
        CutLine{std::to_string(2 * count), mm(m.height()), mm(m.depth() - m.thickness())});
    return list;
  }
  const float depth = bin.depth();
  const float thickness = bin.thickness();
  list.lines.push_back(CutLine{std::to_string(2 * count), specs.edBinHigh,
                               sizeText(static_cast<double>(depth) - thickness)});
  return list;
}

CutList ShowFronts(const BinSpecs& specs, const BinsRequired& bins) {
  const BinSizes bin{specs};
  CutList list{"Front: ", bin.material(), {}};
  if (specs.unit == kMm) {
    const MetricSizes m{specs};
    for (const BinEntry& e : bins)
      list.lines.push_back(CutLine{e.quantityText(), mm(half(m.height())), e.width});
    return list;
  }
  for (const BinEntry& e : bins) {
    list.lines.push_back(
        CutLine{e.quantityText(), sizeText(static_cast<double>(bin.height()) * 0.5), e.width});
  }
  return list;
}

CutList ShowBacks(const BinSpecs& specs, const BinsRequired& bins) {
  const BinSizes bin{specs};
  CutList list{"Back: ", bin.material(), {}};
  if (specs.unit == kMm) {
    const MetricSizes m{specs};
    for (const BinEntry& e : bins) {
      list.lines.push_back(
          CutLine{e.quantityText(), mm(m.height()), mm(metricWidth(e) - 2 * m.thickness())});
    }
    return list;
  }
  for (const BinEntry& e : bins) {
    const float twoT = toSingle(2.0 * bin.thickness());
    list.lines.push_back(CutLine{e.quantityText(), specs.edBinHigh,
                                 sizeText(static_cast<double>(entryWidth(e)) - twoT)});
  }
  return list;
}

CutList ShowBases(const BinSpecs& specs, const BinsRequired& bins) {
  const BinSizes bin{specs};
  CutList list{"Base: ", bin.material(), {}};
  if (specs.unit == kMm) {
    const MetricSizes m{specs};
    for (const BinEntry& e : bins) {
      const Steps twoT = 2 * m.thickness();
      list.lines.push_back(
          CutLine{e.quantityText(), mm(m.depth() - twoT), mm(metricWidth(e) - twoT)});
    }
    return list;
  }
  for (const BinEntry& e : bins) {
    const float twoT = toSingle(2.0 * bin.thickness());
    list.lines.push_back(CutLine{e.quantityText(),
                                 sizeText(static_cast<double>(bin.depth()) - twoT),
                                 sizeText(static_cast<double>(entryWidth(e)) - twoT)});
  }
  return list;
}

CutList ShowDividers(const BinSpecs& specs, const BinsRequired& bins) {
  if (trimBlanks(specs.edDivMat).empty()) return CutList{"Dividers:", "N/A", {}};
  CutList list{"Dividers: ", specs.edDivThk + " " + specs.edDivMat, {}};
  if (trimBlanks(specs.edDivThk).empty()) {
    list.detail += "Undefined";
    return list;
  }
  // The divider thickness is only named; both sizes follow the bin thickness, which decides
  // the room inside the bin.
  if (specs.unit == kMm) {
    const MetricSizes m{specs};
    for (const BinEntry& e : bins) {
      const Steps t = m.thickness();
      list.lines.push_back(CutLine{e.quantityText(), mm(m.height() - t - metric::kClearance),
                                   mm(metricWidth(e) - 2 * t + metric::kDividerOverlap)});
    }
    return list;
  }
  const BinSizes bin{specs};
  for (const BinEntry& e : bins) {
    const float height = bin.height();
    const float thickness = bin.thickness();
    const float twoT = toSingle(2.0 * thickness);
    list.lines.push_back(CutLine{e.quantityText(),
                                 sizeText(static_cast<double>(height) - thickness - 0.125),
                                 sizeText(static_cast<double>(entryWidth(e)) - twoT + 0.5)});
  }
  return list;
}

namespace {

std::string valueText(double value) {
  const std::string text(trimBlanks(sizeText(value)));
  return text.empty() ? "0" : text;
}

std::string fieldText(const std::string& text) { return std::string(trimBlanks(text)); }

SpecCheck refuse(SpecField field, std::string message) {
  return SpecCheck{field, std::move(message)};
}

// The same checks as for inches, on the exact sizes in tenths of a millimetre.
SpecCheck metricPartSizesPass(const BinSpecs& specs, const BinsRequired& bins) {
  const MetricSizes m{specs};
  const Steps h = m.height();
  const Steps d = m.depth();
  const Steps t = m.thickness();
  const std::string H = fieldText(specs.edBinHigh);
  const std::string D = fieldText(specs.edBinDeep);
  const std::string T = fieldText(specs.edBinThk);
  if (h <= 0) {
    return refuse(SpecField::BinHigh,
                  "The bins would be " + mm(h) + " high: make the bin height more than 0.");
  }
  if (d <= 0) {
    return refuse(SpecField::BinDeep,
                  "The bins would be " + mm(d) + " deep: make the bin depth more than 0.");
  }
  if (d - t <= 0) {
    return refuse(SpecField::BinDeep, "The sides would be " + mm(d - t) +
                                          " deep: make the bin depth (" + D +
                                          ") more than the bin thickness (" + T + ").");
  }
  if (d - 2 * t <= 0) {
    return refuse(SpecField::BinDeep, "The bases would be " + mm(d - 2 * t) +
                                          " deep: make the bin depth (" + D +
                                          ") more than twice the bin thickness (" + T + ").");
  }
  for (const BinEntry& e : bins) {
    const Steps w = metricWidth(e);
    if (w - 2 * t <= 0) {
      return refuse(SpecField::BinThk, "The backs and bases of the bins " + mm(w) +
                                           " wide would be " + mm(w - 2 * t) +
                                           " wide: make the bin thickness (" + T +
                                           ") less than half the bin width, or the bins wider.");
    }
  }
  const bool dividers = !trimBlanks(specs.edDivMat).empty() && !trimBlanks(specs.edDivThk).empty();
  const Steps dividerHeight = h - t - metric::kClearance;
  if (dividers && dividerHeight <= 0) {
    return refuse(SpecField::BinHigh, "The dividers would be " + mm(dividerHeight) +
                                          " high: make the bin height (" + H +
                                          ") more than the bin thickness (" + T + ") and " +
                                          mm(metric::kClearance) + ".");
  }
  const Steps wallBatten = h - metric::kBattenAllowance;
  if (!trimBlanks(specs.edBatMat).empty() && wallBatten <= 0) {
    return refuse(SpecField::BinHigh, "The wall battens would be " + mm(wallBatten) +
                                          " wide: make the bin height (" + H + ") more than " +
                                          mm(metric::kBattenAllowance) + ".");
  }
  return SpecCheck{};
}

}  // namespace

SpecCheck partSizesPass(const BinSpecs& specs, const BinsRequired& bins) {
  if (specs.unit == kMm) return metricPartSizesPass(specs, bins);
  const BinSizes bin{specs};
  const double h = bin.height();
  const double d = bin.depth();
  const float t = bin.thickness();
  const double twoT = toSingle(2.0 * t);
  const std::string H = fieldText(specs.edBinHigh);
  const std::string D = fieldText(specs.edBinDeep);
  const std::string T = fieldText(specs.edBinThk);
  if (!(h > 0)) {
    return refuse(SpecField::BinHigh,
                  "The bins would be " + valueText(h) + " high: make the bin height more than 0.");
  }
  if (!(d > 0)) {
    return refuse(SpecField::BinDeep,
                  "The bins would be " + valueText(d) + " deep: make the bin depth more than 0.");
  }
  // The sizes as the lists compute them, rounded as they are written.
  const auto nothing = [](double size) { return !(FullFractionToFloat(sizeText(size)) > 0.0f); };
  if (nothing(d - t)) {
    return refuse(SpecField::BinDeep, "The sides would be " + valueText(d - t) +
                                          " deep: make the bin depth (" + D +
                                          ") more than the bin thickness (" + T + ").");
  }
  if (nothing(d - twoT)) {
    return refuse(SpecField::BinDeep, "The bases would be " + valueText(d - twoT) +
                                          " deep: make the bin depth (" + D +
                                          ") more than twice the bin thickness (" + T + ").");
  }
  for (const BinEntry& e : bins) {
    const double w = entryWidth(e);
    if (nothing(w - twoT)) {
      return refuse(SpecField::BinThk, "The backs and bases of the bins " + valueText(w) +
                                           " wide would be " + valueText(w - twoT) +
                                           " wide: make the bin thickness (" + T +
                                           ") less than half the bin width, or the bins wider.");
    }
  }
  const bool dividers = !trimBlanks(specs.edDivMat).empty() && !trimBlanks(specs.edDivThk).empty();
  if (dividers && nothing(h - t - 0.125)) {
    return refuse(SpecField::BinHigh, "The dividers would be " + valueText(h - t - 0.125) +
                                          " high: make the bin height (" + H +
                                          ") more than the bin thickness (" + T + ") and 1/8.");
  }
  if (!trimBlanks(specs.edBatMat).empty() && nothing(h - 1.0)) {
    return refuse(SpecField::BinHigh, "The wall battens would be " + valueText(h - 1.0) +
                                          " wide: make the bin height (" + H + ") more than 1.");
  }
  return SpecCheck{};
}

}  // namespace hm
