/*
 * Reads, writes, checks and stores the shop's stock catalogue, with sizes in whole steps of a unit
 * and prices in cents. Text goes one way through catalogueText and back through readCatalogueText.
 * Parsing splits each line into fields, reads sizes through readMarkedSize and readSize and prices
 * through readPrice, then checks the whole result with catalogueFault. loadCatalogue and
 * saveCatalogue keep that text in the settings store, and importCatalogue and exportCatalogue keep
 * it in files. The stud spacing and the other purchase settings are loaded alongside it.
 */
#include "catalogue.h"

#include "core/settings_store.h"
#include "measure/tape.h"
#include "parts/entry_checks.h"
#include "stock/sheet_layout.h"
#include "stock/stock_sheets.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace hm {
namespace {

const QString kSection = QStringLiteral("Stock");
constexpr std::string_view kHeading = "Hollowmere stock catalogue";
// A catalogue file is a short list; anything far larger is not one.
constexpr qint64 kLargestCatalogueFile = 1 << 20;

// Always returns at least one field, each trimmed of blanks, and a trailing tab yields a last
// empty field: "board\t96\t" gives "board", "96" and "". On the last field `tab` is npos, and
// substr clamps the oversized count to the end of the line.
std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(trimBlanks(line.substr(start, tab - start)));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// Tabs and line breaks are control characters here, so rejecting them keeps a material name from
// splitting into extra fields or lines when catalogueText writes it out.
bool hasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

}  // namespace

// Inch sizes are in 64ths, so 96 * 64 = 6144 steps is 96 inches. Millimetre sizes are in tenths,
// so 24400 is 2440 mm.
StockCatalogue defaultCatalogue(LengthUnit unit) {
  if (unit == LengthUnit::Millimetres) {
    return StockCatalogue{
        {MaterialOffers{"",
                        {SheetOffer{24400, 12200, kNoPrice}, SheetOffer{25000, 12500, kNoPrice}}}},
        {BoardOffer{24000, kNoPrice}},
        unit};
  }
  return StockCatalogue{{MaterialOffers{"", {SheetOffer{96 * 64, 48 * 64, kNoPrice}}}},
                        {BoardOffer{96 * 64, kNoPrice}},
                        unit};
}

// Only lengths and widths are converted. Prices stay as they are because they do not depend on the
// unit.
StockCatalogue catalogueIn(const StockCatalogue& catalogue, LengthUnit unit) {
  StockCatalogue converted = catalogue;
  const auto to = [&](std::int64_t steps) { return convertSteps(steps, catalogue.unit, unit); };
  for (MaterialOffers& m : converted.materials) {
    for (SheetOffer& s : m.sheets) {
      s.length = to(s.length);
      s.width = to(s.width);
    }
  }
  for (BoardOffer& b : converted.boards) b.length = to(b.length);
  converted.unit = unit;
  return converted;
}

// A named entry is returned wherever it stands in the list. Blank entries are only remembered, so
// a blank `material` never matches a named entry and gets the fallback.
std::vector<SheetOffer> sheetsFor(const StockCatalogue& catalogue, std::string_view material) {
  const std::string_view wanted = trimBlanks(material);
  const MaterialOffers* fallback = nullptr;
  for (const MaterialOffers& m : catalogue.materials) {
    const std::string_view name = trimBlanks(m.material);
    if (name.empty()) {
      fallback = &m;
    } else if (name == wanted) {
      return m.sheets;
    }
  }
  return fallback ? fallback->sheets : std::vector<SheetOffer>{};
}

// Digits after the point fill `cents`, so "42.5" gives whole 42, cents 5, decimals 1. The 5 is
// then scaled to 50, for a total of 4250. "42." and ".5" are accepted as 4200 and 50.
PriceRead readPrice(const std::string& label, std::string_view typed, char decimalPoint) {
  const std::string_view text = trimBlanks(typed);
  if (text.empty()) return {};
  const std::string quoted = label + ": \"" + std::string(text) + "\" ";
  std::int64_t whole = 0;
  std::int64_t cents = 0;
  int decimals = -1;  // -1 before the point
  for (const char c : text) {
    if (c == '.' || c == decimalPoint) {
      // Both '.' and `decimalPoint` count as the point, so with ',' a text like "1.234,5" is
      // refused as having two points.
      if (decimals >= 0) return {kNoPrice, quoted + "is not a price; write it like 42.50"};
      decimals = 0;
    } else if (c >= '0' && c <= '9') {
      if (decimals >= 2) return {kNoPrice, quoted + "has more than two decimals"};
      if (decimals >= 0) {
        cents = cents * 10 + (c - '0');
        ++decimals;
      } else {
        whole = whole * 10 + (c - '0');
        // Checking inside the loop stops `whole` from growing towards overflow on a long run of
        // digits.
        if (whole * 100 > kHighestPrice) return {kNoPrice, quoted + "is too high"};
      }
    } else {
      return {kNoPrice, quoted + "is not a price; write it like 42.50"};
    }
  }
  // A lone point, whether '.' or `decimalPoint`, has no digits at all.
  if (text == "." || (decimals == 0 && text.size() == 1)) {
    return {kNoPrice, quoted + "is not a price; write it like 42.50"};
  }
  if (decimals == 1) cents *= 10;
  const std::int64_t total = whole * 100 + std::max<std::int64_t>(cents, 0);
  if (total > kHighestPrice) return {kNoPrice, quoted + "is too high"};
  return {total, ""};
}

std::string priceText(std::int64_t cents) {
  if (cents < 0) return {};
  // 4205 gives "42" + ".0" + "5" = "42.05", and 4250 gives "42.50". kNoPrice (-1) gives "", which
  // catalogueText writes as an empty last field.
  const std::int64_t rest = cents % 100;
  return std::to_string(cents / 100) + (rest < 10 ? ".0" : ".") + std::to_string(rest);
}

// Reuses the sheet settings' check and takes the fault text after kSheetLengthLabel, prefixed with
// `label` instead. Inches are read as a fraction and rounded to 64ths, so "96" gives 6144.
SizeRead readSize(const std::string& label, std::string_view typed, LengthUnit unit) {
  const std::string text(trimBlanks(typed));
  // The sheet settings' check: a measurement, above 0, not absurdly large.
  if (std::string fault = sheetSettingFault(kSheetLengthLabel, text, unit); !fault.empty()) {
    return {0, label + fault.substr(std::string_view(kSheetLengthLabel).size())};
  }
  if (unit == LengthUnit::Millimetres) return {readSteps(text, unit, true).value_or(0), ""};
  const double units = static_cast<double>(FullFractionToFloat(text)) * 64.0;
  return {static_cast<std::int64_t>(std::llround(units)), ""};
}

// Returns only the first fault found. Names are compared trimmed, so "Ply" and " Ply" clash. Sheet
// sizes are ordered pairs, so 96 x 48 and 48 x 96 are distinct. An empty materials list passes,
// but boards must not be empty.
std::string catalogueFault(const StockCatalogue& catalogue) {
  std::set<std::string> names;
  auto sizeOk = [](std::int64_t v) { return v > 0 && v <= kLargestSheetSize; };
  auto priceOk = [](std::int64_t p) { return p == kNoPrice || (p >= 0 && p <= kHighestPrice); };
  for (const MaterialOffers& m : catalogue.materials) {
    const std::string name(trimBlanks(m.material));
    const std::string shown = name.empty() ? "Every other material" : name;
    if (hasControl(name)) return "The material \"" + shown + "\" holds a control character";
    if (!names.insert(name).second) return shown + " is listed twice";
    if (m.sheets.empty()) return shown + ": give at least one sheet size";
    std::set<std::pair<std::int64_t, std::int64_t>> sizes;
    for (const SheetOffer& s : m.sheets) {
      if (!sizeOk(s.length) || !sizeOk(s.width)) return shown + ": a sheet size is out of range";
      if (!priceOk(s.price)) return shown + ": a price is out of range";
      if (!sizes.insert({s.length, s.width}).second) {
        return shown + ": the sheet " + stockText(s.length, catalogue.unit) + " x " +
               stockText(s.width, catalogue.unit) + " is listed twice";
      }
    }
  }
  std::set<std::int64_t> lengths;
  if (catalogue.boards.empty()) return "Boards: give at least one board length";
  for (const BoardOffer& b : catalogue.boards) {
    if (!sizeOk(b.length)) return "Boards: a board length is out of range";
    if (!priceOk(b.price)) return "Boards: a price is out of range";
    if (!lengths.insert(b.length).second) {
      return "Boards: the length " + stockText(b.length, catalogue.unit) + " is listed twice";
    }
  }
  return "";
}

// Output read back by readCatalogueText gives an equal catalogue only after catalogueFault has
// passed, since a control character in a material would break the fields.
std::string catalogueText(const StockCatalogue& catalogue) {
  // Inch sizes plain, as every catalogue file has always had them; millimetres marked.
  const auto size = [&](std::int64_t steps) {
    const std::string text = stockText(steps, catalogue.unit);
    return catalogue.unit == LengthUnit::Inches ? text : text + " mm";
  };
  std::string text = std::string(kHeading) + "\n";
  for (const MaterialOffers& m : catalogue.materials) {
    for (const SheetOffer& s : m.sheets) {
      text += "sheet\t" + std::string(trimBlanks(m.material)) + "\t" + size(s.length) + "\t" +
              size(s.width) + "\t" + priceText(s.price) + "\n";
    }
  }
  for (const BoardOffer& b : catalogue.boards) {
    text += "board\t" + size(b.length) + "\t" + priceText(b.price) + "\n";
  }
  return text;
}

namespace {

// A size of a catalogue line in its own unit (millimetres where marked), as steps of `unit`.
SizeRead readMarkedSize(const std::string& label, std::string_view field, LengthUnit unit) {
  const std::string_view t = trimBlanks(field);
  // The suffix must be exactly lowercase "mm": "2440 mm" is read as 2440 in millimetres and then
  // converted into `unit`.
  const bool millimetres = t.size() >= 2 && t.substr(t.size() - 2) == "mm";
  const LengthUnit own = millimetres ? LengthUnit::Millimetres : LengthUnit::Inches;
  SizeRead read = readSize(label, millimetres ? trimBlanks(t.substr(0, t.size() - 2)) : t, own);
  if (read.fault.empty() && own != unit) {
    read.value = convertSteps(read.value, own, unit);
    // A size that passed readSize in its own unit can still come to nothing once converted.
    if (read.value <= 0) return {0, label + ": \"" + std::string(t) + "\" is too small"};
  }
  return read;
}

}  // namespace

// `number` counts every physical line, skipped ones included, so "line N" matches the file as an
// editor shows it. The heading must be the first line that is neither blank nor a comment.
CatalogueRead readCatalogueText(std::string_view text, LengthUnit unit) {
  StockCatalogue catalogue;
  catalogue.unit = unit;
  std::size_t number = 0;
  bool headed = false;
  auto fail = [&](const std::string& what) {
    return CatalogueRead{{}, "line " + std::to_string(number) + ": " + what};
  };
  std::size_t start = 0;
  // Using <= also handles a last line without a newline. A trailing newline leaves one empty
  // piece, which is skipped as blank.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (trimBlanks(line).empty() || trimBlanks(line).front() == '#') continue;
    if (!headed) {
      if (trimBlanks(line) != kHeading) {
        return fail("not a Hollowmere stock catalogue (the first line must read \"" +
                    std::string(kHeading) + "\")");
      }
      headed = true;
      continue;
    }
    const std::vector<std::string_view> f = splitFields(line);
    // f[0] always exists because splitFields returns at least one field. The price field may be
    // left off entirely.
    if (f[0] == "sheet" && (f.size() == 4 || f.size() == 5)) {
      if (hasControl(f[1])) return fail("the material holds a control character");
      const SizeRead length = readMarkedSize("Sheet length", f[2], unit);
      if (!length.fault.empty()) return fail(length.fault);
      const SizeRead width = readMarkedSize("Sheet width", f[3], unit);
      if (!width.fault.empty()) return fail(width.fault);
      // No decimal point is passed, so files take only a full stop.
      const PriceRead price = readPrice("Price", f.size() == 5 ? f[4] : std::string_view());
      if (!price.fault.empty()) return fail(price.fault);
      auto m = std::find_if(catalogue.materials.begin(), catalogue.materials.end(),
                            [&](const MaterialOffers& o) { return o.material == f[1]; });
      if (m == catalogue.materials.end()) {
        catalogue.materials.push_back({std::string(f[1]), {}});
        m = catalogue.materials.end() - 1;
      }
      // Sheets of one material join a single entry even when their lines are not adjacent. Names
      // are matched exactly after the field trim.
      m->sheets.push_back({length.value, width.value, price.cents});
    } else if (f[0] == "board" && (f.size() == 2 || f.size() == 3)) {
      const SizeRead length = readMarkedSize("Board length", f[1], unit);
      if (!length.fault.empty()) return fail(length.fault);
      const PriceRead price = readPrice("Price", f.size() == 3 ? f[2] : std::string_view());
      if (!price.fault.empty()) return fail(price.fault);
      catalogue.boards.push_back({length.value, price.cents});
    } else {
      return fail(
          "expected sheet<TAB>material<TAB>length<TAB>width<TAB>price or "
          "board<TAB>length<TAB>price");
    }
  }
  if (!headed) return {{}, "the file is empty, not a Hollowmere stock catalogue"};
  // This fault is about the whole catalogue, so it carries no line number.
  if (const std::string fault = catalogueFault(catalogue); !fault.empty()) return {{}, fault};
  return {std::move(catalogue), ""};
}

// A stored value that is not a string, or that does not parse, falls back silently to the default.
StockCatalogue loadCatalogue(LengthUnit unit) {
  const auto store = openSettingsStore();
  const QVariant v = store->value(kSection + QStringLiteral("/Catalogue"));
  if (v.typeId() == QMetaType::QString) {
    CatalogueRead read = readCatalogueText(v.toString().toStdString(), unit);
    if (read.fault.empty()) return std::move(read.catalogue);
  }
  StockCatalogue catalogue = defaultCatalogue(unit);
  if (unit == LengthUnit::Inches) {
    const SheetStock kept = savedSheetStock(unit);
    // Only the first sheet of the blank entry is replaced, and it gets no price.
    catalogue.materials.front().sheets.front() = SheetOffer{kept.length, kept.width, kNoPrice};
  }
  return catalogue;
}

void saveCatalogue(const StockCatalogue& catalogue) {
  SetRegS(kSection, QStringLiteral("Catalogue"), QString::fromStdString(catalogueText(catalogue)));
}

CatalogueRead importCatalogue(const std::string& path, LengthUnit unit) {
  QFile file(QFile::decodeName(path.c_str()));
  if (!file.open(QIODevice::ReadOnly)) {
    return {{}, "Cannot open " + path + ": " + file.errorString().toStdString()};
  }
  // Reading one byte past the limit shows that a file is too large without reading all of it.
  const QByteArray bytes = file.read(kLargestCatalogueFile + 1);
  if (file.error() != QFileDevice::NoError) {
    return {{}, "Cannot read " + path + ": " + file.errorString().toStdString()};
  }
  // Exactly kLargestCatalogueFile bytes is still accepted.
  if (bytes.size() > kLargestCatalogueFile) {
    return {{}, "Cannot read " + path + ": the file is too large for a stock catalogue"};
  }
  CatalogueRead read = readCatalogueText(std::string_view(bytes.constData(), bytes.size()), unit);
  if (!read.fault.empty()) read.fault = path + ": " + read.fault;
  return read;
}

std::optional<std::string> exportCatalogue(const std::string& path,
                                           const StockCatalogue& catalogue) {
  // QSaveFile writes beside the target and replaces it only on commit. cancelWriting discards the
  // partial file, leaving any existing file unchanged.
  QSaveFile file(QFile::decodeName(path.c_str()));
  const std::string text = catalogueText(catalogue);
  // Flushed and checked before the commit: a commit alone has been seen to put a file in place
  // whose buffered text never reached the disk.
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size()) ||
      !file.flush()) {
    // The message is taken before cancelWriting so it describes the failed step.
    const std::string reason = file.errorString().toStdString();
    file.cancelWriting();
    return "Cannot write " + path + ": " + reason;
  }
  if (!file.commit()) return "Cannot write " + path + ": " + file.errorString().toStdString();
  return std::nullopt;
}

// The stored text is converted into `unit` and checked as a size. Anything unusable falls back to
// the unit's default.
std::string loadStudSpacing(LengthUnit unit) {
  const auto store = openSettingsStore();
  const QVariant v = store->value(kSection + QStringLiteral("/StudSpacing"));
  if (v.typeId() == QMetaType::QString) {
    const std::string text = lengthFromStore(v.toString().toStdString(), unit);
    if (readSize("Stud spacing", text, unit).fault.empty()) return text;
  }
  return unit == LengthUnit::Inches ? "16" : "400";
}

void saveStudSpacing(const std::string& text, LengthUnit unit) {
  saveStoredLength(QStringLiteral("StudSpacing"), text, unit);
}

PurchaseSettings loadPurchaseSettings(LengthUnit unit) {
  PurchaseSettings settings;
  settings.catalogue = loadCatalogue(unit);
  settings.grain = loadGrainRules();
  // The text has already passed readSize inside loadStudSpacing, or is a default, so `value` comes
  // from a text that read without fault.
  settings.studSpacing = readSize("Stud spacing", loadStudSpacing(unit), unit).value;
  settings.unit = unit;
  return settings;
}

}  // namespace hm
