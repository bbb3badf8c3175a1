#pragma once

#include "measure/length.h"
#include "stock/grain.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The stock a shop sells and what it costs: per material the sheet sizes offered, and the board
// lengths of the batten material. Sizes in whole steps of the catalogue's unit (64ths, or tenths
// of a millimetre), prices in the currency's smallest unit (cents).
namespace hm {

inline constexpr std::int64_t kNoPrice = -1;
// The dearest price taken, in cents: far above any sheet or board, far below overflow when
// thousands of them are added.
inline constexpr std::int64_t kHighestPrice = std::int64_t{1} << 40;

struct SheetOffer {
  std::int64_t length = 0;
  std::int64_t width = 0;
  std::int64_t price = kNoPrice;
  bool operator==(const SheetOffer&) const = default;
};

// The sheets of one material. `material` is the material as the lists print it, thickness
// first ("1/2 Birch ply"); empty for the entry that serves every material not listed.
struct MaterialOffers {
  std::string material;
  std::vector<SheetOffer> sheets;
  bool operator==(const MaterialOffers&) const = default;
};

struct BoardOffer {
  std::int64_t length = 0;
  std::int64_t price = kNoPrice;
  bool operator==(const BoardOffer&) const = default;
};

struct StockCatalogue {
  std::vector<MaterialOffers> materials;
  std::vector<BoardOffer> boards;  // of the batten material
  LengthUnit unit = LengthUnit::Inches;
  bool operator==(const StockCatalogue&) const = default;
};

// 96 x 48 sheets for every material and boards 96 long, without prices; in millimetres sheets of
// 2440 x 1220 and 2500 x 1250 and boards 2400 long.
StockCatalogue defaultCatalogue(LengthUnit unit = LengthUnit::Inches);

// The same offers in `unit`, each size to the nearest step.
StockCatalogue catalogueIn(const StockCatalogue& catalogue, LengthUnit unit);

// The sheets offered for `material` (compared without surrounding blanks): its own entry, else
// the entry for every other material, else none.
std::vector<SheetOffer> sheetsFor(const StockCatalogue& catalogue, std::string_view material);

// A price as typed: digits with at most two decimals after a full stop or `decimalPoint`
// ("42.50", "42"); blank is no price (kNoPrice). Otherwise a fault naming `label`.
struct PriceRead {
  std::int64_t cents = kNoPrice;
  std::string fault;
};
PriceRead readPrice(const std::string& label, std::string_view text, char decimalPoint = '.');
// "42.50"; "" for no price.
std::string priceText(std::int64_t cents);

// A size as typed: a measurement in `unit` above 0 and at most kLargestSheetSize steps.
struct SizeRead {
  std::int64_t value = 0;
  std::string fault;
};
SizeRead readSize(const std::string& label, std::string_view text,
                  LengthUnit unit = LengthUnit::Inches);

// What is wrong with the catalogue ("" when nothing): a material named twice, an entry without
// sizes, a size offered twice, a size or price out of range.
std::string catalogueFault(const StockCatalogue& catalogue);

// The catalogue as a text file a shop can share, one offer a line, fields split by tabs:
//   Hollowmere stock catalogue
//   sheet<TAB>MATERIAL<TAB>LENGTH<TAB>WIDTH<TAB>PRICE
//   board<TAB>LENGTH<TAB>PRICE
// with sizes as tape texts for inches or marked millimetres ("2440 mm"), prices as "42.50" (blank:
// no price). A blank MATERIAL is the entry for every other material. Blank lines and lines
// starting with '#' are skipped. Reading takes each size in its own unit (millimetres where
// marked, else inches) and gives the catalogue in `unit`, sizes to the nearest step.
std::string catalogueText(const StockCatalogue& catalogue);
struct CatalogueRead {
  StockCatalogue catalogue;
  std::string fault;  // "line 3: ..." when the text is not a catalogue; the catalogue is then empty
};
CatalogueRead readCatalogueText(std::string_view text, LengthUnit unit = LengthUnit::Inches);

// The catalogue of the settings store (section "Stock", value "Catalogue") in `unit`, or the
// default of `unit` when there is none or it cannot be read; an inch default's sheets are then of
// the size kept by earlier versions ("SheetLength" x "SheetWidth") when that is usable, so that
// nobody's sheet changes unseen. Saving throws IoError when the store cannot be written.
StockCatalogue loadCatalogue(LengthUnit unit = LengthUnit::Inches);
void saveCatalogue(const StockCatalogue& catalogue);

// Import and export: a file read whole, and written whole or not at all. A failure returns a
// message naming the file; the catalogue in the settings store is not touched by either.
CatalogueRead importCatalogue(const std::string& path, LengthUnit unit = LengthUnit::Inches);
std::optional<std::string> exportCatalogue(const std::string& path,
                                           const StockCatalogue& catalogue);

// The stud spacing the joints of long wall battens fall on, from the wall's left end: section
// "Stock", value "StudSpacing", a tape text (default "16"; "400" in millimetres, stored marked
// "400 mm"), as a text in `unit`.
std::string loadStudSpacing(LengthUnit unit = LengthUnit::Inches);
void saveStudSpacing(const std::string& text, LengthUnit unit = LengthUnit::Inches);

// Everything the purchase takes from the settings store besides the sheets' kerf and trim, in
// whole steps of `unit`.
struct PurchaseSettings {
  StockCatalogue catalogue = defaultCatalogue();
  GrainRules grain;
  std::int64_t studSpacing = 16 * 64;
  LengthUnit unit = LengthUnit::Inches;
};
PurchaseSettings loadPurchaseSettings(LengthUnit unit = LengthUnit::Inches);

}  // namespace hm
