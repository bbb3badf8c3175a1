#pragma once

#include "stock/grain.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The stock a shop sells and what it costs: per material the sheet sizes offered, and the board
// lengths of the batten material. Sizes in 64ths, prices in the currency's smallest unit (cents).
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
  bool operator==(const StockCatalogue&) const = default;
};

// 96 x 48 sheets for every material and boards 96 long, without prices.
StockCatalogue defaultCatalogue();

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

// A size as typed: a tape measurement above 0 and at most kLargestSheetSize 64ths.
struct SizeRead {
  std::int64_t value = 0;
  std::string fault;
};
SizeRead readSize(const std::string& label, std::string_view text);

// What is wrong with the catalogue ("" when nothing): a material named twice, an entry without
// sizes, a size offered twice, a size or price out of range.
std::string catalogueFault(const StockCatalogue& catalogue);

// The catalogue as a text file a shop can share, one offer a line, fields split by tabs:
//   Hollowmere stock catalogue
//   sheet<TAB>MATERIAL<TAB>LENGTH<TAB>WIDTH<TAB>PRICE
//   board<TAB>LENGTH<TAB>PRICE
// with sizes as tape texts and prices as "42.50" (blank: no price). A blank MATERIAL is the entry
// for every other material. Blank lines and lines starting with '#' are skipped.
std::string catalogueText(const StockCatalogue& catalogue);
struct CatalogueRead {
  StockCatalogue catalogue;
  std::string fault;  // "line 3: ..." when the text is not a catalogue; the catalogue is then empty
};
CatalogueRead readCatalogueText(std::string_view text);

// The catalogue of the settings store (section "Stock", value "Catalogue"), or the default when
// there is none or it cannot be read; the default's sheets are then of the size kept by earlier
// versions ("SheetLength" x "SheetWidth") when that is usable, so that nobody's sheet changes
// unseen. Saving throws IoError when the store cannot be written.
StockCatalogue loadCatalogue();
void saveCatalogue(const StockCatalogue& catalogue);

// Import and export: a file read whole, and written whole or not at all. A failure returns a
// message naming the file; the catalogue in the settings store is not touched by either.
CatalogueRead importCatalogue(const std::string& path);
std::optional<std::string> exportCatalogue(const std::string& path,
                                           const StockCatalogue& catalogue);

// The stud spacing the joints of long wall battens fall on, from the wall's left end: section
// "Stock", value "StudSpacing", a tape text (default "16").
std::string loadStudSpacing();
void saveStudSpacing(const std::string& text);

// Everything the purchase takes from the settings store besides the sheets' kerf and trim.
struct PurchaseSettings {
  StockCatalogue catalogue = defaultCatalogue();
  GrainRules grain;
  std::int64_t studSpacing = 16 * 64;
};
PurchaseSettings loadPurchaseSettings();

}  // namespace hm
