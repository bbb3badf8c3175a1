#include "stock_sheets.h"

#include "core/settings_store.h"
#include "measure/tape.h"
#include "platform/errors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace hm {
namespace {

const QString kSection = QStringLiteral("Stock");

// A tape text in 64ths, or a fault.
struct Measured {
  std::int64_t value = 0;
  std::string fault;
};

Measured measure(const char* label, const std::string& text) {
  const std::string quoted = std::string(label) + ": \"" + text + "\" ";
  double value = 0;
  try {
    if (trimBlanks(text).empty()) return {0, std::string(label) + ": enter a measurement"};
    if (editTapeText(text).tapeError) return {0, quoted + "is not a tape measurement"};
    value = static_cast<double>(FullFractionToFloat(text));
  } catch (const std::exception&) {
    return {0, quoted + "is not a valid number"};
  }
  const double units = value * 64.0;
  if (!std::isfinite(units) || units > static_cast<double>(kLargestSheetSize)) {
    return {0, quoted + "is too large"};
  }
  if (units < 0) return {0, quoted + "cannot be below 0"};
  return {static_cast<std::int64_t>(std::llround(units)), ""};
}

std::int64_t sixtyFourthsOf(const std::string& text, const char* label) {
  const double value = static_cast<double>(readLength(text, label)) * 64.0;
  if (!(value > 0)) return 0;
  if (value >= static_cast<double>(kLargestSheetSize)) return kLargestSheetSize;
  return static_cast<std::int64_t>(std::ceil(value));
}

}  // namespace

std::string sheetSettingFault(const char* label, const std::string& text) {
  const Measured m = measure(label, text);
  if (!m.fault.empty()) return m.fault;
  const bool sheetSize =
      std::string_view(label) == kSheetLengthLabel || std::string_view(label) == kSheetWidthLabel;
  if (sheetSize && m.value == 0) return std::string(label) + ": the sheet must be larger than 0";
  return "";
}

std::string sheetSettingsFault(const SheetSettings& s) {
  for (const auto& [label, text] :
       {std::pair{kSheetLengthLabel, &s.length}, std::pair{kSheetWidthLabel, &s.width},
        std::pair{kKerfLabel, &s.kerf}, std::pair{kTrimLabel, &s.trim}}) {
    if (std::string fault = sheetSettingFault(label, *text); !fault.empty()) return fault;
  }
  const std::int64_t trim = measure(kTrimLabel, s.trim).value;
  if (2 * trim >= measure(kSheetLengthLabel, s.length).value ||
      2 * trim >= measure(kSheetWidthLabel, s.width).value) {
    return std::string(kTrimLabel) + ": \"" + s.trim + "\" leaves nothing of the sheet";
  }
  return "";
}

SheetStock sheetStock(const SheetSettings& s) {
  if (const std::string fault = sheetSettingsFault(s); !fault.empty()) {
    throw std::invalid_argument(fault);
  }
  return SheetStock{measure(kSheetLengthLabel, s.length).value,
                    measure(kSheetWidthLabel, s.width).value, measure(kKerfLabel, s.kerf).value,
                    measure(kTrimLabel, s.trim).value, s.rotate};
}

SheetSettings loadSheetSettings() {
  SheetSettings s;
  const auto store = openSettingsStore();
  auto text = [&](const char* name, std::string& into) {
    const QVariant v = store->value(kSection + QLatin1Char('/') + QLatin1String(name));
    if (v.typeId() == QMetaType::QString && !v.toString().isEmpty()) {
      into = v.toString().toStdString();
    }
  };
  text("SheetLength", s.length);
  text("SheetWidth", s.width);
  text("Kerf", s.kerf);
  text("Trim", s.trim);
  const QVariant rotate = store->value(kSection + QStringLiteral("/Rotate"));
  if (rotate.typeId() == QMetaType::Int) s.rotate = rotate.toInt() != 0;
  return s;
}

void saveSheetSettings(const SheetSettings& s) {
  SetRegS(kSection, QStringLiteral("SheetLength"), QString::fromStdString(s.length));
  SetRegS(kSection, QStringLiteral("SheetWidth"), QString::fromStdString(s.width));
  SetRegS(kSection, QStringLiteral("Kerf"), QString::fromStdString(s.kerf));
  SetRegS(kSection, QStringLiteral("Trim"), QString::fromStdString(s.trim));
  SetRegB(kSection, QStringLiteral("Rotate"), s.rotate);
}

SheetStock savedSheetStock() {
  const SheetSettings saved = loadSheetSettings();
  return sheetStock(sheetSettingsFault(saved).empty() ? saved : SheetSettings{});
}

std::vector<MaterialSheets> groupSheetParts(const std::vector<NamedCutList>& lists,
                                            const GrainRules& grain) {
  std::vector<MaterialSheets> groups;
  for (const auto& [name, list] : lists) {
    const std::string_view material = trimBlanks(list.detail);
    if (list.lines.empty() || material.empty() || material == "N/A") continue;
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const MaterialSheets& g) { return g.material == material; });
    if (group == groups.end()) {
      groups.push_back(MaterialSheets{std::string(material), {}, {}});
      group = groups.end() - 1;
    }
    for (const CutLine& line : list.lines) {
      int quantity = 0;
      const auto [end, ec] = std::from_chars(line.quantity.data(),
                                             line.quantity.data() + line.quantity.size(), quantity);
      if (ec != std::errc() || quantity <= 0) continue;
      const std::int64_t length = sixtyFourthsOf(line.first, "Part size");
      const std::int64_t width = sixtyFourthsOf(line.second, "Part size");
      if (length <= 0 || width <= 0) continue;
      group->parts.push_back(SheetPart{name, length, width, quantity, grain.keeps(name)});
    }
  }
  // A material whose lines all had nothing to cut needs no sheets and no heading.
  std::erase_if(groups, [](const MaterialSheets& g) { return g.parts.empty(); });
  return groups;
}

std::vector<MaterialSheets> planSheets(const std::vector<NamedCutList>& lists,
                                       const SheetStock& stock, const GrainRules& grain) {
  std::vector<MaterialSheets> groups = groupSheetParts(lists, grain);
  for (MaterialSheets& g : groups) g.plan = packSheets(stock, g.parts);
  return groups;
}

std::string tapeText(std::int64_t sixtyFourths) {
  std::string text = std::to_string(sixtyFourths / 64);
  std::int64_t num = sixtyFourths % 64, den = 64;
  if (num == 0) return text;
  while (num % 2 == 0) {
    num /= 2;
    den /= 2;
  }
  const std::string fraction = std::to_string(num) + "/" + std::to_string(den);
  return sixtyFourths < 64 ? fraction : text + " " + fraction;
}

namespace {

std::string partLine(const SheetPart& part, int count) {
  return part.name + ": " + std::to_string(count) + " @ " + tapeText(part.length) + " x " +
         tapeText(part.width);
}

}  // namespace

std::vector<std::string> sheetPartLines(const MaterialSheets& sheets, std::size_t index) {
  std::vector<std::string> lines;
  if (index >= sheets.plan.sheets.size()) return lines;
  std::vector<int> counts(sheets.parts.size(), 0);
  for (const PlacedPart& p : sheets.plan.sheets[index].parts) {
    if (p.part < counts.size()) ++counts[p.part];
  }
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] > 0) lines.push_back(partLine(sheets.parts[i], counts[i]));
  }
  return lines;
}

std::vector<std::string> tooLargeLines(const MaterialSheets& sheets) {
  std::vector<std::string> lines;
  for (const std::size_t i : sheets.plan.tooLarge) {
    if (i < sheets.parts.size())
      lines.push_back(partLine(sheets.parts[i], sheets.parts[i].quantity));
  }
  return lines;
}

std::string sheetHeading(const MaterialSheets& sheets, const SheetStock& stock) {
  const std::size_t n = sheets.plan.sheets.size();
  return sheets.material + ": " + std::to_string(n) + (n == 1 ? " sheet" : " sheets") + " of " +
         tapeText(stock.length) + " x " + tapeText(stock.width);
}

}  // namespace hm
