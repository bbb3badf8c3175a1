/*
 * Turns the sheet settings and the cut lists into sheet plans, and turns the plans into the texts
 * shown for them. Settings are read from text into whole steps: 64ths of an inch, or tenths of a
 * millimetre through readSteps. They are stored in the "Stock" section of the settings store, with
 * an "mm" mark on millimetre values so that a project in either unit can read them back, converted
 * to its own steps. groupSheetParts gathers cut-list lines by material, and planSheets packs each
 * group with packSheets and gives it a letter. The remaining functions only read a packed
 * MaterialSheets: part labels numbered across its sheets, part lines, headings, use percentages,
 * cuts, offcuts, and cut steps grouped by fence setting.
 */
#include "stock_sheets.h"

#include "core/settings_store.h"
#include "measure/tape.h"
#include "platform/errors.h"
#include "stock/pack_command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <tuple>

namespace hm {
namespace {

// The settings group every key below lives in; loading and saving both build "Stock/<name>" from
// it, so the two must keep using the same names.
const QString kSection = QStringLiteral("Stock");

// A tape text in 64ths, or a fault.
struct Measured {
  std::int64_t value = 0;
  std::string fault;
};

// A millimetre text: decimal millimetres (a full stop or a decimal comma), or inches with their
// mark; exact in tenths, never through floating point.
Measured measureMillimetres(const char* label, const std::string& text) {
  // Built before any check so that each fault names the field and repeats the text as typed.
  const std::string quoted = std::string(label) + ": \"" + text + "\" ";
  if (trimBlanks(text).empty()) return {0, std::string(label) + ": enter a measurement"};
  const std::optional<Steps> tenths = readSteps(text, LengthUnit::Millimetres, true);
  if (!tenths) return {0, quoted + "is not a measurement in millimetres"};
  // The value is in tenths of a millimetre here, so it is compared against the same largest size
  // as 64ths are.
  if (*tenths > kLargestSheetSize) return {0, quoted + "is too large"};
  if (*tenths < 0) return {0, quoted + "cannot be below 0"};
  return {*tenths, ""};
}

// Inch texts go through the tape reader and are scaled to 64ths, rounded to the nearest one; for
// example "12 1/2" gives 12.5 * 64 = 800. Parse exceptions are caught and returned as a fault
// text, so callers only ever see faults, never throws.
Measured measure(const char* label, const std::string& text, LengthUnit unit = LengthUnit::Inches) {
  if (unit == LengthUnit::Millimetres) return measureMillimetres(label, text);
  const std::string quoted = std::string(label) + ": \"" + text + "\" ";
  double value = 0;
  try {
    if (trimBlanks(text).empty()) return {0, std::string(label) + ": enter a measurement"};
    if (editTapeText(text).tapeError) return {0, quoted + "is not a tape measurement"};
    value = static_cast<double>(FullFractionToFloat(text));
  } catch (const std::exception&) {
    return {0, quoted + "is not a valid number"};
  }
  // The isfinite test keeps infinity and NaN away from llround, whose result is undefined for
  // them; llround rounds halves away from zero, so 1/128 inch (0.5 steps) becomes 1.
  const double units = value * 64.0;
  if (!std::isfinite(units) || units > static_cast<double>(kLargestSheetSize)) {
    return {0, quoted + "is too large"};
  }
  if (units < 0) return {0, quoted + "cannot be below 0"};
  return {static_cast<std::int64_t>(std::llround(units)), ""};
}

}  // namespace

// Unlike the settings, a list size never faults: it is clamped to [0, kLargestSheetSize]. A size
// that is not a plain millimetre text is rounded up, so a part is never cut smaller than listed;
// for example 0.1 inch gives 6.4 and becomes 7 sixty-fourths.
std::int64_t listSizeSteps(const std::string& text, const char* label, LengthUnit unit) {
  if (unit == LengthUnit::Millimetres) {
    if (const std::optional<Steps> tenths = readSteps(text, unit)) {
      return std::clamp<std::int64_t>(*tenths, 0, kLargestSheetSize);
    }
    // Not a plain millimetre text: read as the lists read their numbers, so that a text that is no
    // number fails the same way in either unit.
    const double value = static_cast<double>(readLength(text, label)) * 10.0;
    // Written as !(value > 0) so that NaN also gives 0 and the part is then skipped by
    // groupSheetParts.
    if (!(value > 0)) return 0;
    if (value >= static_cast<double>(kLargestSheetSize)) return kLargestSheetSize;
    return static_cast<std::int64_t>(std::ceil(value));
  }
  const double value = static_cast<double>(readLength(text, label)) * 64.0;
  if (!(value > 0)) return 0;
  if (value >= static_cast<double>(kLargestSheetSize)) return kLargestSheetSize;
  return static_cast<std::int64_t>(std::ceil(value));
}

// Inch defaults are SheetSettings' own member values; millimetre defaults are a 2440 x 1220 sheet
// with kerf 3, no trim and rotation on.
SheetSettings defaultSheetSettings(LengthUnit unit) {
  if (unit == LengthUnit::Inches) return SheetSettings{};
  return SheetSettings{"2440", "1220", "3", "0", true, LengthUnit::Millimetres};
}

// Only the sheet's length and width must be above 0; a kerf or trim of 0 is accepted.
std::string sheetSettingFault(const char* label, const std::string& text, LengthUnit unit) {
  const Measured m = measure(label, text, unit);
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
    if (std::string fault = sheetSettingFault(label, *text, s.unit); !fault.empty()) return fault;
  }
  // Reached only when every field measured without fault, so these values are real. The trim comes
  // off both edges, so twice it must stay below each side: a width of 1220 with a trim of 610
  // leaves 0 and is refused.
  const std::int64_t trim = measure(kTrimLabel, s.trim, s.unit).value;
  if (2 * trim >= measure(kSheetLengthLabel, s.length, s.unit).value ||
      2 * trim >= measure(kSheetWidthLabel, s.width, s.unit).value) {
    return std::string(kTrimLabel) + ": \"" + s.trim + "\" leaves nothing of the sheet";
  }
  return "";
}

// Throws the first fault as std::invalid_argument; the fields are measured again after the check,
// which guarantees each one is fault-free.
SheetStock sheetStock(const SheetSettings& s) {
  if (const std::string fault = sheetSettingsFault(s); !fault.empty()) {
    throw std::invalid_argument(fault);
  }
  return SheetStock{measure(kSheetLengthLabel, s.length, s.unit).value,
                    measure(kSheetWidthLabel, s.width, s.unit).value,
                    measure(kKerfLabel, s.kerf, s.unit).value,
                    measure(kTrimLabel, s.trim, s.unit).value, s.rotate};
}

namespace {

constexpr std::string_view kMillimetreMark = "mm";

// True when the text, blanks trimmed, ends in "mm"; this is how a stored value tells its unit,
// since unmarked stored text counts as inches.
bool markedMillimetres(std::string_view text) {
  const std::string_view t = trimBlanks(text);
  return t.size() >= kMillimetreMark.size() &&
         t.substr(t.size() - kMillimetreMark.size()) == kMillimetreMark;
}

// Called only on text markedMillimetres accepts; the mark is cut off and the blanks before it
// trimmed, so "2440 mm" gives "2440".
std::string withoutMark(std::string_view text) {
  const std::string_view t = trimBlanks(text);
  return std::string(trimBlanks(t.substr(0, t.size() - kMillimetreMark.size())));
}

}  // namespace

// Millimetre text gets the mark appended: "2440" is stored as "2440 mm". Text that already carries
// either unit's mark is kept as typed, so a reader can still tell its unit.
std::string storedLengthText(const std::string& text, LengthUnit unit) {
  if (unit == LengthUnit::Inches) return text;
  // An inch text typed into a millimetre field (12 1/2") is stored as it was typed, with its mark.
  const std::string_view t = trimBlanks(text);
  if (markedMillimetres(t) || (!t.empty() && t.back() == '"')) return std::string(t);
  return std::string(t) + " " + std::string(kMillimetreMark);
}

// When the stored unit matches, the text is returned unchanged. Text that cannot be read in its
// own unit is also returned unchanged, so the settings checks report it rather than it vanishing
// silently.
std::string lengthFromStore(const std::string& stored, LengthUnit unit) {
  const LengthUnit from = markedMillimetres(stored) ? LengthUnit::Millimetres : LengthUnit::Inches;
  const std::string text = from == LengthUnit::Millimetres ? withoutMark(stored) : stored;
  if (from == unit) return text;
  // The settings of the other unit: the same length to the nearest step of this one.
  const std::optional<Steps> steps = readSteps(text, from, from == LengthUnit::Millimetres);
  if (!steps) return text;
  return stepsText(convertSteps(*steps, from, unit), unit);
}

// Starts from the unit's defaults, and each key replaces its field only when the store holds a
// usable value; a missing key or an empty string keeps the default.
SheetSettings loadSheetSettings(LengthUnit unit) {
  SheetSettings s = defaultSheetSettings(unit);
  const auto store = openSettingsStore();
  auto text = [&](const char* name, std::string& into) {
    const QVariant v = store->value(kSection + QLatin1Char('/') + QLatin1String(name));
    if (v.typeId() == QMetaType::QString && !v.toString().isEmpty()) {
      into = v.toString().toStdString();
    } else if (v.typeId() == QMetaType::Int) {
      // Typed by hand without quotes: the number is the length it means.
      into = std::to_string(v.toInt());
    } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Bool) {
      // A fraction or a word: read as its text, so that the checks report it rather than the
      // default taking its place unseen.
      into = v.toString().toStdString();
    }
  };
  auto length = [&](const char* name, std::string& into) {
    std::string stored;
    text(name, stored);
    if (!stored.empty()) into = lengthFromStore(stored, unit);
  };
  length("SheetLength", s.length);
  length("SheetWidth", s.width);
  length("Kerf", s.kerf);
  length("Trim", s.trim);
  // Rotate changes only when the stored value has Int type; any other type keeps the default
  // rotation.
  const QVariant rotate = store->value(kSection + QStringLiteral("/Rotate"));
  if (rotate.typeId() == QMetaType::Int) s.rotate = rotate.toInt() != 0;
  return s;
}

namespace {

// True only for a string stored in the other unit whose conversion reads exactly as the current
// text. For example, "2440 mm" read in an inch project as the text now being saved is left alone.
bool storedAlready(const QString& name, const std::string& text, LengthUnit unit) {
  const QVariant v = openSettingsStore()->value(kSection + QLatin1Char('/') + name);
  if (v.typeId() != QMetaType::QString) return false;
  const std::string stored = v.toString().toStdString();
  const LengthUnit own = markedMillimetres(stored) ? LengthUnit::Millimetres : LengthUnit::Inches;
  return own != unit && lengthFromStore(stored, unit) == text;
}

}  // namespace

void saveStoredLength(const QString& name, const std::string& text, LengthUnit unit) {
  // A value stored in the other unit that reads as this text stays as it is: writing its
  // conversion back would move it by up to a step each time a project of either unit saves.
  if (storedAlready(name, text, unit)) return;
  SetRegS(kSection, name, QString::fromStdString(storedLengthText(text, unit)));
}

void saveSheetSettings(const SheetSettings& s) {
  auto length = [&](const QString& name, const std::string& text) {
    saveStoredLength(name, text, s.unit);
  };
  length(QStringLiteral("SheetLength"), s.length);
  length(QStringLiteral("SheetWidth"), s.width);
  length(QStringLiteral("Kerf"), s.kerf);
  length(QStringLiteral("Trim"), s.trim);
  SetRegB(kSection, QStringLiteral("Rotate"), s.rotate);
}

SheetStock savedSheetStock(LengthUnit unit) {
  const SheetSettings saved = loadSheetSettings(unit);
  return sheetStock(sheetSettingsFault(saved).empty() ? saved : defaultSheetSettings(unit));
}

// Lists with no lines, no material, or the material "N/A" are skipped. Groups are keyed by the
// trimmed material text and kept in the order first seen, so lists of one material merge into one
// group.
std::vector<MaterialSheets> groupSheetParts(const std::vector<NamedCutList>& lists,
                                            const GrainRules& grain, LengthUnit unit) {
  std::vector<MaterialSheets> groups;
  for (const auto& [name, list] : lists) {
    const std::string_view material = trimBlanks(list.detail);
    if (list.lines.empty() || material.empty() || material == "N/A") continue;
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const MaterialSheets& g) { return g.material == material; });
    if (group == groups.end()) {
      groups.push_back(MaterialSheets{std::string(material), {}, {}, {}, {}, unit});
      group = groups.end() - 1;
    }
    for (const CutLine& line : list.lines) {
      int quantity = 0;
      // from_chars reads only leading digits: "3x" gives 3, while a leading blank or a sign fails
      // and drops the line.
      const auto [end, ec] = std::from_chars(line.quantity.data(),
                                             line.quantity.data() + line.quantity.size(), quantity);
      if (ec != std::errc() || quantity <= 0) continue;
      const std::int64_t length = listSizeSteps(line.first, "Part size", unit);
      const std::int64_t width = listSizeSteps(line.second, "Part size", unit);
      if (length <= 0 || width <= 0) continue;
      // Each line becomes one SheetPart named after its list; oriented comes from the grain rules
      // for that name.
      group->parts.push_back(SheetPart{name, length, width, quantity, grain.keeps(name)});
    }
  }
  // A material whose lines all had nothing to cut needs no sheets and no heading.
  std::erase_if(groups, [](const MaterialSheets& g) { return g.parts.empty(); });
  return groups;
}

// Letters are given after empty groups are dropped, so they run A, B, C… without gaps. Every group
// is packed against the same stock with packSheets' default rounds.
std::vector<MaterialSheets> planSheets(const std::vector<NamedCutList>& lists,
                                       const SheetStock& stock, const GrainRules& grain,
                                       LengthUnit unit) {
  std::vector<MaterialSheets> groups = groupSheetParts(lists, grain, unit);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    groups[i].plan = packSheets(stock, groups[i].parts);
    groups[i].letter = materialLetter(i);
  }
  return groups;
}

// Whole inches followed by the fraction in lowest terms. For example, 100 gives 1 and 36/64, which
// halves to "1 9/16"; below one inch only the fraction is shown, so 40 gives "5/8".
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

std::string stockText(std::int64_t steps, LengthUnit unit) {
  return unit == LengthUnit::Inches ? tapeText(steps) : stepsText(steps, unit);
}

std::string stockDecimal(std::int64_t steps, LengthUnit unit) {
  // 1/64 is 0.015625, so six decimals are exact; tenths of a millimetre need one.
  return unit == LengthUnit::Inches ? scaledText(steps * 15625, 1000000) : scaledText(steps, 10);
}

std::int64_t leastOffcut(LengthUnit unit) {
  return unit == LengthUnit::Inches ? kLeastOffcut : kLeastOffcutMillimetres;
}

namespace {

std::string partLine(const SheetPart& part, int count, LengthUnit unit) {
  return part.name + ": " + std::to_string(count) + " @ " + stockText(part.length, unit) + " x " +
         stockText(part.width, unit);
}

}  // namespace

// Letters count in bijective base 26: index 0 gives A and 25 gives Z. Index 26 gives n = 27, whose
// (27-1)%26 = 0 yields 'A', then n = 1 yields another 'A', so the result is "AA".
std::string materialLetter(std::size_t index) {
  std::string letters;
  for (std::size_t n = index + 1; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return letters;
}

namespace {

// The placed parts of a sheet in the order they are numbered: by part (kind and size, in the
// order of the lists), then from the reference corner along the sheet.
std::vector<std::size_t> numberingOrder(const SheetLayout& layout) {
  // The stable sort orders by part index, then x, then y, so equal parts are numbered from the
  // reference corner.
  std::vector<std::size_t> order(layout.parts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const PlacedPart& p = layout.parts[a];
    const PlacedPart& q = layout.parts[b];
    return std::tie(p.part, p.x, p.y) < std::tie(q.part, q.x, q.y);
  });
  return order;
}

}  // namespace

// Numbers continue across a material's sheets: the start is the count of parts on all earlier
// sheets. If sheet 0 of material B holds 5 parts, sheet 1 starts at B6. Each label is stored at
// its placed part's own index, not in numbering order.
std::vector<std::string> sheetLabels(const MaterialSheets& sheets, std::size_t index) {
  std::vector<std::string> labels;
  if (index >= sheets.plan.sheets.size()) return labels;
  std::size_t number = 0;
  for (std::size_t s = 0; s < index; ++s) number += sheets.plan.sheets[s].parts.size();
  const SheetLayout& layout = sheets.plan.sheets[index];
  labels.resize(layout.parts.size());
  for (const std::size_t i : numberingOrder(layout)) {
    labels[i] = sheets.letter + std::to_string(++number);
  }
  return labels;
}

// Because numbering order sorts by part first, all placings of one part are adjacent, so each part
// gets exactly one entry holding its labels in order.
std::vector<SheetListEntry> sheetPartList(const MaterialSheets& sheets, std::size_t index) {
  std::vector<SheetListEntry> list;
  if (index >= sheets.plan.sheets.size()) return list;
  const SheetLayout& layout = sheets.plan.sheets[index];
  const std::vector<std::string> labels = sheetLabels(sheets, index);
  for (const std::size_t i : numberingOrder(layout)) {
    const std::size_t part = layout.parts[i].part;
    if (list.empty() || list.back().part != part) list.push_back(SheetListEntry{part, {}});
    list.back().labels.push_back(labels[i]);
  }
  return list;
}

std::string labelsText(const std::vector<std::string>& labels) {
  std::string text;
  for (const std::string& label : labels) text += (text.empty() ? "" : ", ") + label;
  return text;
}

std::vector<std::string> sheetPartLines(const MaterialSheets& sheets, std::size_t index) {
  std::vector<std::string> lines;
  for (const SheetListEntry& e : sheetPartList(sheets, index)) {
    // Parts whose index has no entry in the material's part list are left out rather than read out
    // of range.
    if (e.part >= sheets.parts.size()) continue;
    lines.push_back(partLine(sheets.parts[e.part], static_cast<int>(e.labels.size()), sheets.unit) +
                    " - " + labelsText(e.labels));
  }
  return lines;
}

std::vector<std::string> tooLargeLines(const MaterialSheets& sheets) {
  std::vector<std::string> lines;
  // A too-large part is listed with its full quantity, since none of its copies were placed.
  for (const std::size_t i : sheets.plan.tooLarge) {
    if (i < sheets.parts.size())
      lines.push_back(partLine(sheets.parts[i], sheets.parts[i].quantity, sheets.unit));
  }
  return lines;
}

// The sheet's own size is used only when the plan offers sizes and the index is in range; kerf,
// trim and rotation always come from the given stock.
SheetStock sheetStockOf(const MaterialSheets& sheets, std::size_t index, const SheetStock& stock) {
  SheetStock own = stock;
  if (index < sheets.plan.sheets.size() && sheets.plan.sheets[index].size < sheets.sizes.size()) {
    const SheetSize& size = sheets.sizes[sheets.plan.sheets[index].size];
    own.length = size.length;
    own.width = size.width;
  }
  return own;
}

namespace {

std::string sizeText(std::int64_t length, std::int64_t width, LengthUnit unit) {
  return stockText(length, unit) + " x " + stockText(width, unit);
}

// The sizes of the sheets laid out, each once, in the order the sizes are offered; with their
// counts.
std::vector<std::pair<SheetSize, std::size_t>> sizesLaidOut(const MaterialSheets& sheets,
                                                            const SheetStock& stock) {
  // With no sizes offered, every sheet is counted under the stock's size, with no price.
  std::vector<std::pair<SheetSize, std::size_t>> counted;
  if (sheets.sizes.empty()) {
    if (!sheets.plan.sheets.empty()) {
      counted.emplace_back(SheetSize{stock.length, stock.width, -1}, sheets.plan.sheets.size());
    }
    return counted;
  }
  for (std::size_t i = 0; i < sheets.sizes.size(); ++i) {
    const auto n =
        static_cast<std::size_t>(std::count_if(sheets.plan.sheets.begin(), sheets.plan.sheets.end(),
                                               [i](const SheetLayout& l) { return l.size == i; }));
    if (n > 0) counted.emplace_back(sheets.sizes[i], n);
  }
  return counted;
}

}  // namespace

// When more than one size was laid out, the heading gives a count per size, for example "Oak: 3
// sheets: 2 of …, 1 of …", and returns before any bound is added.
std::string sheetHeading(const MaterialSheets& sheets, const SheetStock& stock) {
  const std::size_t n = sheets.plan.sheets.size();
  const auto counted = sizesLaidOut(sheets, stock);
  std::string heading =
      sheets.material + ": " + std::to_string(n) + (n == 1 ? " sheet" : " sheets");
  if (counted.size() > 1) {
    for (std::size_t i = 0; i < counted.size(); ++i) {
      heading += (i ? ", " : ": ") + std::to_string(counted[i].second) + " of " +
                 sizeText(counted[i].first.length, counted[i].first.width, sheets.unit);
    }
    return heading;
  }
  if (!counted.empty()) {
    heading += " of " + sizeText(counted.front().first.length, counted.front().first.width, sheets.unit);
  } else if (!sheets.sizes.empty()) {
    heading += " of " + sizeText(sheets.sizes.front().length, sheets.sizes.front().width, sheets.unit);
  } else {
    heading += " of " + sizeText(stock.length, stock.width, sheets.unit);
  }
  // The packer's count is not always the least there is: above its bound, say how far. Where
  // several sizes are offered the cheapest mix may well take more sheets than the fewest.
  const std::size_t bound = sheets.plan.lowerBound;
  // For example, 5 sheets against a bound of 4 adds " (at least 4)"; the bound is skipped when
  // several sizes are offered.
  if (sheets.sizes.size() <= 1 && bound > 0 && n > bound) {
    heading += " (at least " + std::to_string(bound) + ")";
  }
  return heading;
}

std::string sheetSizeText(const MaterialSheets& sheets, std::size_t index) {
  if (index >= sheets.plan.sheets.size()) return "";
  const std::size_t size = sheets.plan.sheets[index].size;
  // Returns empty when every sheet shares one size, so a single-size plan shows no per-sheet size.
  const bool mixed = std::any_of(sheets.plan.sheets.begin(), sheets.plan.sheets.end(),
                                 [size](const SheetLayout& l) { return l.size != size; });
  if (!mixed || size >= sheets.sizes.size()) return "";
  return sizeText(sheets.sizes[size].length, sheets.sizes[size].width, sheets.unit);
}

namespace {

// Areas of many large parts overflow 64 bits.
__extension__ typedef unsigned __int128 Area;

// Negative sizes count as 0, so a layout never makes the unsigned sum wrap around.
Area partsArea(const SheetLayout& layout) {
  Area area = 0;
  for (const PlacedPart& p : layout.parts) {
    area += static_cast<Area>(std::max<std::int64_t>(0, p.length)) *
            static_cast<Area>(std::max<std::int64_t>(0, p.width));
  }
  return area;
}

// Rounds down and caps at 100: 2 of 3 gives "66%". A whole of 0 gives "0%" instead of dividing by
// zero.
std::string percentText(Area used, Area whole) {
  if (whole == 0) return "0%";
  return std::to_string(static_cast<unsigned long long>(std::min<Area>(100, used * 100 / whole))) +
         "%";
}

Area sheetArea(const SheetStock& stock) {
  return static_cast<Area>(std::max<std::int64_t>(0, stock.length)) *
         static_cast<Area>(std::max<std::int64_t>(0, stock.width));
}

}  // namespace

// Sizes are collected over all materials, each pair once, in the order first met. With none laid
// out, the stock's own size is shown instead.
std::string sheetSettingsLine(const SheetStock& stock, const std::vector<MaterialSheets>& sheets,
                              LengthUnit unit) {
  // The sizes laid out over all materials, each once.
  std::vector<std::pair<std::int64_t, std::int64_t>> sizes;
  for (const MaterialSheets& m : sheets) {
    for (const auto& [size, n] : sizesLaidOut(m, stock)) {
      const std::pair<std::int64_t, std::int64_t> both{size.length, size.width};
      if (std::find(sizes.begin(), sizes.end(), both) == sizes.end()) sizes.push_back(both);
    }
  }
  if (sizes.empty()) sizes.emplace_back(stock.length, stock.width);
  std::string line = sizes.size() == 1 ? "Sheet " : "Sheets ";
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    // Joins sizes as "A", "A and B" or "A, B and C".
    line += (i == 0                  ? ""
             : i + 1 == sizes.size() ? " and "
                                     : ", ") +
            sizeText(sizes[i].first, sizes[i].second, unit);
  }
  line += ", kerf " + stockText(stock.kerf, unit) + ", trim " + stockText(stock.trim, unit) + "; ";
  // With rotation off, parts that keep their grain are not listed, since no part turns anyway.
  if (!stock.rotate) return line + "no part turns across the grain";
  std::vector<std::string> kept;
  for (const MaterialSheets& m : sheets) {
    for (const SheetPart& p : m.parts) {
      if (p.oriented && std::find(kept.begin(), kept.end(), p.name) == kept.end()) {
        kept.push_back(p.name);
      }
    }
  }
  line += "parts may turn across the grain";
  for (std::size_t i = 0; i < kept.size(); ++i) line += (i ? ", " : " except ") + kept[i];
  return line;
}

// The percentage is of the sheet's own size when the plan used several sizes.
std::string sheetUseText(const MaterialSheets& sheets, std::size_t index, const SheetStock& stock) {
  if (index >= sheets.plan.sheets.size()) return "0%";
  return percentText(partsArea(sheets.plan.sheets[index]),
                     sheetArea(sheetStockOf(sheets, index, stock)));
}

std::string materialUseText(const MaterialSheets& sheets, const SheetStock& stock) {
  Area used = 0, whole = 0;
  for (std::size_t s = 0; s < sheets.plan.sheets.size(); ++s) {
    used += partsArea(sheets.plan.sheets[s]);
    whole += sheetArea(sheetStockOf(sheets, s, stock));
  }
  return percentText(used, whole);
}

// A stock or layout that cutSequence refuses with std::invalid_argument gives no cuts; any other
// exception still propagates to the caller.
std::vector<SheetCut> sheetCuts(const MaterialSheets& sheets, std::size_t index,
                                const SheetStock& stock) {
  if (index >= sheets.plan.sheets.size()) return {};
  try {
    return cutSequence(sheetStockOf(sheets, index, stock), sheets.plan.sheets[index]);
  } catch (const std::invalid_argument&) {
    return {};
  }
}

std::vector<Offcut> sheetOffcuts(const MaterialSheets& sheets, std::size_t index,
                                 const SheetStock& stock) {
  if (index >= sheets.plan.sheets.size()) return {};
  try {
    return offcuts(sheetStockOf(sheets, index, stock), sheets.plan.sheets[index],
                   leastOffcut(sheets.unit));
  } catch (const std::invalid_argument&) {
    return {};
  }
}

std::string offcutsLine(const std::vector<Offcut>& offcuts, LengthUnit unit) {
  if (offcuts.empty()) {
    const std::string least = stockText(leastOffcut(unit), unit);
    return "Offcuts: none of " + least + " x " + least + " or more";
  }
  std::string line = "Offcuts:";
  for (std::size_t i = 0; i < offcuts.size(); ++i) {
    line += (i ? ", " : " ") + stockText(offcuts[i].length, unit) + " x " +
            stockText(offcuts[i].width, unit);
  }
  return line;
}

// A single cut shows as "4" and a run of cuts as "4-6".
std::string CutStep::numbers() const {
  return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

std::string CutStep::line() const {
  return (first == last ? "Cut " : "Cuts ") + numbers() + ": " + text;
}

namespace {

std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Stage 1 rips and crosscuts act on the whole sheet and count strips or sections; later stages
// count pieces and name the strip they come off.
std::string stepText(const SheetCut& cut, std::size_t n, LengthUnit unit) {
  const std::string at = " at " + stockText(cut.fence, unit);
  const std::string strip = " off strip " + std::to_string(cut.strip);
  switch (cut.kind) {
    case CutKind::Trim:
      return "Trim " + counted(n, "edge", "edges") + at;
    case CutKind::Rip:
      return "Rip " +
             (cut.stage == 1 ? counted(n, "strip", "strips")
                             : counted(n, "piece", "pieces") + strip) +
             at;
    case CutKind::Crosscut:
      return "Crosscut " +
             (cut.stage == 1 ? counted(n, "section", "sections")
                             : counted(n, "piece", "pieces") + strip) +
             at;
    case CutKind::Cut:
      return "Cut " + counted(n, "piece", "pieces") + strip + at;
  }
  return {};
}

}  // namespace

// Cut numbers are 1-based and inclusive: the run [i, j) becomes first i+1 and last j. A run shares
// kind, fence and stage, and after stage 1 also its strip, so each step names one strip. For
// example, three stage-1 rips at one fence give "Cuts 1-3: Rip 3 strips at …".
std::vector<CutStep> cutSteps(const std::vector<SheetCut>& cuts, LengthUnit unit) {
  // Cuts at one fence setting go one after the other without moving the fence.
  std::vector<CutStep> steps;
  std::size_t i = 0;
  while (i < cuts.size()) {
    const SheetCut& c = cuts[i];
    const bool byStrip = c.kind != CutKind::Trim && c.stage > 1;
    std::size_t j = i + 1;
    while (j < cuts.size() && cuts[j].kind == c.kind && cuts[j].fence == c.fence &&
           cuts[j].stage == c.stage && (!byStrip || cuts[j].strip == c.strip)) {
      ++j;
    }
    steps.push_back(CutStep{i + 1, j, stepText(c, j - i, unit)});
    i = j;
  }
  return steps;
}

}  // namespace hm
