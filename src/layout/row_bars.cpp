/*
 * Works out the bars and captions that show each of up to ten bin rows as a length, and cleans and
 * splits a row's typed text into values. computeRowBars scales every row's total against the
 * largest, so the biggest bar comes out near maxBar. Millimetre totals are summed in whole tenths,
 * so captions and bars agree exactly; inch totals are float sums, captioned with FloatToFraction.
 * cleanRowText, splitRowValues, decimalCommaIn and millimetreRow handle pasted or typed text: line
 * breaks become commas, repeated and trailing commas go, and parts are trimmed of ASCII and
 * Unicode spaces.
 */
#include "row_bars.h"

#include "measure/tape.h"

#include <cmath>
#include <cstddef>

namespace hm {
namespace {
// No bar is longer than this; a corrupt total cannot ask Qt for an absurd width.
constexpr float kLongestBar = 100000.0f;

// The characters QChar::isSpace() takes for white space, as UTF-8: the ASCII controls 9 to 13,
// the blank, NEL, and the Unicode space, line and paragraph separators.
constexpr std::string_view kWideSpaces[] = {
    // U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Returns the byte length of one white-space character at the front, or 0. trimSpaces calls it
// until it returns 0, so a run of spaces goes one character at a time.
std::size_t leadingSpace(std::string_view s) {
  if (s.empty()) return 0;
  if (isAsciiSpace(s.front())) return 1;
  for (std::string_view space : kWideSpaces) {
    if (s.starts_with(space)) return space.size();
  }
  return 0;
}

std::size_t trailingSpace(std::string_view s) {
  if (s.empty()) return 0;
  if (isAsciiSpace(s.back())) return 1;
  for (std::string_view space : kWideSpaces) {
    if (s.ends_with(space)) return space.size();
  }
  return 0;
}

// Only the view shrinks, with nothing copied, so the result points into the caller's text and must
// not outlive it.
std::string_view trimSpaces(std::string_view s) {
  while (const std::size_t n = leadingSpace(s)) s.remove_prefix(n);
  while (const std::size_t n = trailingSpace(s)) s.remove_suffix(n);
  return s;
}

// The stored width in whole tenths of a millimetre; nothing counts for one that is not finite or
// beyond any length.
Steps tenths(float width) { return widthSteps(width, LengthUnit::Millimetres).value_or(0); }

// A millimetre project's captions and totals: the totals are added in whole tenths, exactly.
std::array<float, 10> metricCaptions(const BinRows& rows, std::array<RowBar, 10>& bars) {
  std::array<float, 10> totals{};
  // Assumes no more than ten rows, the size of bars and totals.
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string caption;
    Steps total = 0;
    for (float w : rows[r]) {
      const Steps steps = tenths(w);
      total += steps;
      // Zero widths are left out of the caption and add nothing to the total.
      if (steps > 0) caption += stepsText(steps, LengthUnit::Millimetres) + ", ";
    }
    if (!caption.empty()) {
      // Drops the final comma and blank before the total is added, so two widths read as "a, b
      // (total)".
      caption.resize(caption.size() - 2);
      caption += "  (" + stepsText(total, LengthUnit::Millimetres) + ")";
    }
    bars[r].caption = caption;
    totals[r] = static_cast<float>(total) / 10.0f;
  }
  return totals;
}

}  // namespace

std::array<RowBar, 10> computeRowBars(const BinRows& rows, float maxBar, LengthUnit unit) {
  std::array<RowBar, 10> bars;
  std::array<float, 10> totals{};
  if (unit == LengthUnit::Millimetres) {
    totals = metricCaptions(rows, bars);
  } else {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      float total = 0.0f;
      for (float w : rows[r]) total += w;
      totals[r] = total;
    }
  }
  float bigBar = 0.0f;
  for (float total : totals) {
    if (total > bigBar) bigBar = total;
  }
  // When no row total is positive, scale is 1, which avoids dividing by zero.
  const float scale = bigBar > 0.0f ? maxBar / bigBar : 1.0f;

  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (unit == LengthUnit::Inches) {
      std::string caption;
      for (float w : rows[r]) {
        if (w > 0.0f) caption += FloatToFraction(w) + ", ";
      }
      if (!caption.empty()) {
        caption.resize(caption.size() - 2);
        caption += "  (" + FloatToFraction(totals[r]) + ")";
      }
      bars[r].caption = caption;
    }
    const std::string& caption = bars[r].caption;
    // With maxBar 400 and totals 200 and 100, scale is 2 and the lengths are 380.5 and 180.5,
    // which cut to bars of 380 and 180.
    const float length = scale * totals[r] + 0.5f - 20.0f;
    // Cut toward zero; negative, not-a-number and absurd lengths are clamped before converting.
    if (length >= 1.0f) {
      bars[r].width = static_cast<int>(std::min(length, kLongestBar));
    }
    // Any row with a positive value is never drawn narrower than kSmallestBar.
    if (!caption.empty() && bars[r].width < kSmallestBar) bars[r].width = kSmallestBar;
  }
  return bars;
}

// Millimetre values are joined with a comma and a blank, inch values with a bare comma. Zero and
// negative widths are skipped in both.
std::string rowValuesText(const std::array<float, 10>& row, LengthUnit unit) {
  std::string text;
  if (unit == LengthUnit::Millimetres) {
    for (float w : row) {
      const Steps steps = tenths(w);
      if (steps > 0) text += (text.empty() ? "" : ", ") + stepsText(steps, unit);
    }
    return text;
  }
  for (float w : row) {
    if (w > 0.0f) text += FloatToFraction(w) + ",";
  }
  if (!text.empty()) text.pop_back();
  return text;
}

std::optional<std::array<float, 10>> millimetreRow(const std::vector<std::string>& values) {
  // More values than kRowBins rejects the whole row, as does any unreadable or negative value. A
  // blank value leaves its width at 0.
  if (values.size() > kRowBins) return std::nullopt;
  std::array<float, 10> widths{};
  for (std::size_t column = 0; column < values.size(); ++column) {
    if (values[column].empty()) continue;
    const std::optional<Steps> steps = readSteps(values[column], LengthUnit::Millimetres);
    if (!steps || *steps < 0) return std::nullopt;
    widths[column] = widthValue(*steps, LengthUnit::Millimetres);
  }
  return widths;
}

// Finds the first comma that sits between digits and has exactly one digit after it before the
// next comma, blank or end. For 12,5,30 it returns 12,5, because a comma in that place reads like
// a decimal comma rather than a separator.
std::optional<std::string> decimalCommaIn(std::string_view cleaned) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t i = 1; i + 1 < cleaned.size(); ++i) {
    if (cleaned[i] != ',' || !digit(cleaned[i - 1]) || !digit(cleaned[i + 1])) continue;
    const std::size_t after = i + 2;
    const bool singleDigit =
        after == cleaned.size() || cleaned[after] == ',' || isAsciiSpace(cleaned[after]);
    if (!singleDigit) continue;
    std::size_t start = i - 1;
    while (start > 0 && cleaned[start - 1] != ',' && !isAsciiSpace(cleaned[start - 1])) --start;
    return std::string(cleaned.substr(start, after - start));
  }
  return std::nullopt;
}

// Each line-break sequence becomes a comma. Runs of commas then collapse to one and trailing
// commas are dropped, so "300\r\n150," gives "300,150".
std::string cleanRowText(std::string_view text) {
  // Line breaks: CR, LF, vertical tab, form feed, NEL, and the Unicode line and paragraph
  // separators.
  constexpr std::string_view kBreaks[] = {"\r", "\n", "\v", "\f", "\xC2\x85", "\xE2\x80\xA8",
                                          "\xE2\x80\xA9"};
  std::string joined;
  std::string_view rest = trimSpaces(text);
  while (!rest.empty()) {
    bool lineBreak = false;
    for (std::string_view b : kBreaks) {
      if (rest.starts_with(b)) {
        joined.push_back(',');
        rest.remove_prefix(b.size());
        lineBreak = true;
        break;
      }
    }
    if (lineBreak) continue;
    joined.push_back(rest.front());
    rest.remove_prefix(1);
  }
  std::string cleaned;
  for (char c : joined) {
    if (c == ',' && !cleaned.empty() && cleaned.back() == ',') continue;
    cleaned.push_back(c);
  }
  while (!cleaned.empty() && cleaned.back() == ',') cleaned.pop_back();
  return cleaned;
}

// Each comma-separated part is trimmed. A part made only of blanks gives an empty string, which
// millimetreRow skips.
std::vector<std::string> splitRowValues(std::string_view cleaned) {
  std::vector<std::string> values;
  std::string_view text = cleaned;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    values.emplace_back(trimSpaces(text.substr(0, comma)));
    text =
        comma == std::string_view::npos ? std::string_view() : trimSpaces(text.substr(comma + 1));
  }
  return values;
}

}  // namespace hm
