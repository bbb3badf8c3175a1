/*
 * Builds the three batten cut lists and counts the batten boards to buy, with two paths in each,
 * chosen by the project's unit. Inch figures are floats read from the field texts, with 1/8 or 1
 * inch added; millimetre figures stay in whole tenths of a millimetre, with the metric allowances
 * added. Board counting turns each piece that fits on a board into an integer length and hands
 * them all to the caller's BoardCounter in one call, while a piece longer than a board is counted
 * apart as whole boards. ShowBatM and ShowBatB follow specs.unit; ShowBatW follows the record's
 * own unit.
 */
#include "battens.h"

#include "measure/tape.h"
#include "parts/allowances.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <vector>

namespace hm {
namespace {

// Board length in inches, compared with the float pieces; the packing itself uses the 6144 64ths
// below.
constexpr double kBoardLength = 96.0;
// Pieces that fit on a board are packed in 64ths, so the packing adds and compares exactly.
constexpr std::int64_t kBoardSixtyFourths = 96 * 64;

// A material that is only blanks means no battens, whatever the thickness says.
bool noBattens(const BinSpecs& specs) { return trimBlanks(specs.edBatMat).empty(); }

std::string battenDetail(const BinSpecs& specs) {
  return specs.edBatThk + " " + std::string(trimBlanks(specs.edBatMat));
}

float battenThickness(const BinSpecs& specs) {
  return readLength(specs.edBatThk, specFieldLabel(SpecField::BatThk));
}

// A millimetre project's battens, in whole tenths of a millimetre.
constexpr LengthUnit kMm = LengthUnit::Millimetres;
std::string mm(Steps tenths) { return stepsText(tenths, kMm); }

double metricBattenBoards(const BinsRequired& bins, const BoardCounter& count) {
  constexpr Steps board = metric::kBattenBoardLength;
  double boards = 0;
  std::vector<std::int64_t> pieces;
  for (const BinEntry& e : bins) {
    // Widths are read in tenths and 30 is added for the 3 mm clearance; an entry that comes to
    // zero or less is skipped.
    const Steps piece = readFieldSteps(e.width, "Bin width", kMm) + metric::kClearance;
    if (piece <= 0) continue;
    // A negative quantity counts as none.
    const auto quantity = static_cast<std::size_t>(std::max(0, e.quantity));
    if (piece > board) {
      // Ceiling division: a 2500 mm width is 25030 tenths with clearance, and (25030 + 23999) /
      // 24000 = 2 boards for each bin.
      boards += static_cast<double>(quantity) * static_cast<double>((piece + board - 1) / board);
      continue;
    }
    pieces.insert(pieces.end(), quantity, piece);
  }
  // With nothing that fits a board, the counter is not called and the result is just the oversize
  // boards.
  if (pieces.empty()) return boards;
  return boards + static_cast<double>(count(pieces, board));
}

}  // namespace

std::string wholeNumberText(double value) {
  // Fixed notation with no decimals writes a whole double in full, e.g. 1e20 as twenty-one digits,
  // where std::to_string would add ".000000".
  if (!std::isfinite(value) || value != std::floor(value)) return "0";
  std::array<char, 400> buf{};
  const auto [end, ec] =
      std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, 0);
  if (ec != std::errc()) return "0";
  return std::string(buf.data(), end);
}

double battenBoards(const BinsRequired& bins, const BoardCounter& count, LengthUnit unit) {
  if (unit == kMm) return metricBattenBoards(bins, count);
  double boards = 0;
  std::vector<std::int64_t> pieces;  // in 64ths, each at most one board
  for (const BinEntry& e : bins) {
    // Width plus the 1/8 clearance, narrowed to float as the stored lengths are; a NaN or
    // non-positive result fails the test below.
    const float piece = toSingle(static_cast<double>(readLength(e.width, "Bin width")) + 0.125);
    if (!(piece > 0.0f)) continue;  // nothing to cut
    if (piece > kBoardLength) {
      // The division is in double: a width of 100 gives 100.125, and ceil(100.125 / 96) = 2 boards
      // for each bin.
      boards += static_cast<double>(std::max(0, e.quantity)) * std::ceil(piece / kBoardLength);
      continue;
    }
    // At most 96 here, so the count of 64ths fits; a width that is not a whole number of 64ths
    // is rounded up, never cut short.
    const auto sixtyFourths =
        static_cast<std::int64_t>(std::ceil(static_cast<double>(piece) * 64.0));
    // A width of 23 1/2 becomes 23.625, i.e. 1512 64ths, once for each bin in the quantity.
    pieces.insert(pieces.end(), static_cast<std::size_t>(std::max(0, e.quantity)), sixtyFourths);
  }
  if (pieces.empty()) return boards;
  return boards + static_cast<double>(count(pieces, kBoardSixtyFourths));
}

CutList ShowBatM(const BinSpecs& specs, const BinsRequired& bins, const BoardCounter& count) {
  if (noBattens(specs)) return CutList{"Batten Material:", "N/a", {}};
  CutList list{"Batten Stock:", battenDetail(specs), {}};
  if (specs.unit == kMm) {
    // Height plus the 3 mm clearance on a fixed 2400 mm board, written as tenths text: a 300 mm
    // height gives "303".
    const Steps height = readFieldSteps(specs.edBinHigh, specFieldLabel(SpecField::BinHigh), kMm);
    list.lines.push_back(CutLine{wholeNumberText(battenBoards(bins, count, kMm)),
                                 mm(height + metric::kClearance), mm(metric::kBattenBoardLength)});
    return list;
  }
  const float height = readLength(specs.edBinHigh, specFieldLabel(SpecField::BinHigh));
  list.lines.push_back(CutLine{wholeNumberText(battenBoards(bins, count)),
                               sizeText(static_cast<double>(height) + 0.125), "96"});
  return list;
}

CutList ShowBatW(const BinSpecs& specs, const COM_BINREC& record) {
  if (noBattens(specs)) return CutList{"Batten (Wall):", "N/A", {}};
  CutList list{"Batten (Wall):", battenDetail(specs), {}};
  // Record widths are summed as tenths, so row totals are exact; a width that widthSteps cannot
  // take counts as 0.
  if (record.unit == kMm) {
    int rows = 0;
    Steps longest = 0;
    for (const auto& row : record.COM_BINVALS) {
      Steps total = 0;
      for (const float w : row) total += widthSteps(w, kMm).value_or(0);
      longest = std::max(longest, total);
      if (total > 0) ++rows;
    }
    const Steps storedHeight = readFieldSteps(record.COM_BINHIGH, "Stored bin height", kMm);
    list.lines.push_back(
        CutLine{std::to_string(rows), mm(storedHeight - metric::kBattenAllowance), mm(longest)});
    return list;
  }
  int rows = 0;
  float longest = 0.0f;
  for (const auto& row : record.COM_BINVALS) {
    // Every cell counts, as the row total in the layout does, added in column order.
    float total = 0.0f;
    for (const float w : row) total += w;
    if (total > longest) longest = total;
    if (total > 0.0f) ++rows;
  }
  // The stored height: the one the record holds, even if the edit shows a rejected entry.
  const float storedHeight = readLength(record.COM_BINHIGH, "Stored bin height");
  list.lines.push_back(CutLine{
      std::to_string(rows), sizeText(static_cast<double>(storedHeight) - 1.0), sizeText(longest)});
  return list;
}

CutList ShowBatB(const BinSpecs& specs, const BinsRequired& bins) {
  if (noBattens(specs)) return CutList{"Batten (Bin):", "N/A", {}};
  CutList list{"Batten (Bin):", battenDetail(specs), {}};
  if (specs.unit == kMm) {
    for (const BinEntry& e : bins) {
      // Thickness plus 25 mm is the same for each bin; the length column is the entry's own width
      // text, unconverted.
      const Steps wide = readFieldSteps(specs.edBatThk, specFieldLabel(SpecField::BatThk), kMm) +
                         metric::kBattenAllowance;
      list.lines.push_back(CutLine{e.quantityText(), mm(wide), e.width});
    }
    return list;
  }
  for (const BinEntry& e : bins) {
    list.lines.push_back(CutLine{
        e.quantityText(), sizeText(static_cast<double>(battenThickness(specs)) + 1.0), e.width});
  }
  return list;
}

}  // namespace hm
