#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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
std::array<RowBar, 10> computeRowBars(const BinRows& rows, float maxBar);

// The widths of a row that are bins, as the entry field shows them: "12,12 1/2,6".
std::string rowValuesText(const std::array<float, 10>& row);

// The entry field's text (UTF-8) as the row's apply button takes it: trimmed of white space the
// way QString::trimmed() trims it, every line break inside made a comma (a pasted column of
// widths is a row), every run of commas made one comma, and no comma at the end. A comma at the
// start stays, so the first value is then empty.
std::string cleanRowText(std::string_view text);

// The values of a cleaned text in order, each trimmed; empty values stay (",12" gives "" and
// "12"). All of them: the caller refuses more than a row holds.
std::vector<std::string> splitRowValues(std::string_view cleaned);

}  // namespace hm
