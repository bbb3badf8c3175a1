#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "measure/length.h"

namespace hm {

using BinRows = std::array<std::array<float, 10>, 10>;

// A row with bins is never drawn shorter than this: the bar stays a target for a click and shows
// at least a short row's caption, such as "14  (14)", or the total of a longer one.
inline constexpr int kSmallestBar = 100;

// The most bins a row holds.
inline constexpr std::size_t kRowBins = 10;

// What one row's bar shows: its caption ("12, 12 1/2, 6  (30 1/2)", empty for a row without
// bins) and its length in pixels (0 for a row without bins, never below kSmallestBar for one with
// bins).
struct RowBar {
  std::string caption;
  int width = 0;
};

// The bars of the ten rows, scaled so that the longest row (its 20-pixel button included) spans
// maxBar pixels. Any stored widths are safe here, however large, negative or not finite.
// A millimetre project's captions read "300, 250.5  (550.5)", its totals added exactly in tenths.
std::array<RowBar, 10> computeRowBars(const BinRows& rows, float maxBar,
                                      LengthUnit unit = LengthUnit::Inches);

// The widths of a row that are bins, as the entry field shows them: "12,12 1/2,6"; in
// millimetres "300, 250.5", a blank after each comma so that the text reads back as the same
// widths (see decimalCommaIn).
std::string rowValuesText(const std::array<float, 10>& row, LengthUnit unit = LengthUnit::Inches);

// A row of a millimetre project as its apply button reads the values (splitRowValues): each a
// decimal number of millimetres, or inches with their mark, to the nearest 0.1 mm, as the record
// keeps widths; an empty value is an empty place. Nothing when a value is no such length or is
// negative, or when there are more values than a row holds.
std::optional<std::array<float, 10>> millimetreRow(const std::vector<std::string>& values);

// Where a cleaned row of millimetres seems to hold a decimal comma: "250,5", a comma between
// digits followed by a single digit and nothing more of that value. Widths in a row are
// separated by commas, so such a text is refused rather than read as 250 and 5; "250, 5" is two
// widths. The value as typed ("250,5"), or nothing.
std::optional<std::string> decimalCommaIn(std::string_view cleaned);

// The entry field's text (UTF-8) as the row's apply button takes it: trimmed of white space the
// way QString::trimmed() trims it, every line break inside made a comma (a pasted column of
// widths is a row), every run of commas made one comma, and no comma at the end. A comma at the
// start stays, so the first value is then empty.
std::string cleanRowText(std::string_view text);

// The values of a cleaned text in order, each trimmed; empty values stay (",12" gives "" and
// "12"). All of them: the caller refuses more than a row holds.
std::vector<std::string> splitRowValues(std::string_view cleaned);

}  // namespace hm
