/*
 * Reads and writes lengths in inches, to the 64th, and in millimetres, to the tenth, through one
 * common Length count. Text is read into a Length, rounded to a step of the project's unit (a 64th
 * or 0.1 mm) and kept as Steps. stepsText turns steps back into text, and widthValue and
 * widthSteps move between steps and the float widths a row record holds. The inch and millimetre
 * readers refuse a value finer than their own step; only a millimetre entry typed in inches is
 * rounded.
 */
#include "length.h"

#include <cmath>
#include <cstdlib>

namespace hm {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Strips every byte at or below a blank, control characters included; the bytes of multibyte UTF-8
// lie above it and stay.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// Digits only, at most `most`; nothing for an empty or overlong text.
std::optional<std::int64_t> digits(std::string_view s, std::int64_t most) {
  if (s.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : s) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked after each digit, so the value never grows past ten times `most` plus nine before it
    // is refused.
    if (value > most) return std::nullopt;
  }
  return value;
}

// A sign in front, taken off the text.
bool takeSign(std::string_view& s) {
  // Only one sign is taken: "--5" leaves "-5", which digits then refuses.
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    const bool negative = s.front() == '-';
    s.remove_prefix(1);
    return negative;
  }
  return false;
}

}  // namespace

std::int64_t nearestMultiple(Length value, Length step) {
  const std::int64_t whole = value / step;
  const std::int64_t rest = value % step;
  // Halves go away from zero. 96 in steps of 64 gives 2, and -96 gives -2 (whole -1, rest -32).
  // C++ division truncates toward zero, so rest carries the sign of value.
  if (2 * std::llabs(rest) >= step) return whole + (value < 0 ? -1 : 1);
  return whole;
}

Length fromSixtyFourths(std::int64_t sixtyFourths) { return sixtyFourths * kPerSixtyFourth; }
Length fromTenthsOfMillimetre(std::int64_t tenths) { return tenths * kPerTenthMillimetre; }
std::int64_t nearestSixtyFourths(Length length) { return nearestMultiple(length, kPerSixtyFourth); }
std::int64_t nearestTenthsOfMillimetre(Length length) {
  return nearestMultiple(length, kPerTenthMillimetre);
}

std::string inchText(Length length) {
  const std::int64_t n = nearestSixtyFourths(length);
  const std::int64_t magnitude = std::llabs(n);
  const std::string sign = n < 0 ? "-" : "";
  // 100 sixty-fourths give num 36, halved twice to 9/16, and so "1 9/16"; 32 gives "1/2", and 128
  // gives "2".
  std::int64_t num = magnitude % 64, den = 64;
  if (num == 0) return sign + std::to_string(magnitude / 64);
  while (num % 2 == 0) {
    num /= 2;
    den /= 2;
  }
  const std::string fraction = std::to_string(num) + "/" + std::to_string(den);
  if (magnitude < 64) return sign + fraction;
  return sign + std::to_string(magnitude / 64) + " " + fraction;
}

std::string millimetreText(Length length) {
  const std::int64_t tenths = nearestTenthsOfMillimetre(length);
  const std::int64_t magnitude = std::llabs(tenths);
  // Tenths 2505 give "250.5", 2500 give "250" and -5 give "-0.5": the sign is written apart, so a
  // length under 1 mm keeps it.
  std::string text = (tenths < 0 ? "-" : "") + std::to_string(magnitude / 10);
  if (magnitude % 10 != 0) text += "." + std::to_string(magnitude % 10);
  return text;
}

std::string lengthText(Length length, LengthUnit unit) {
  return unit == LengthUnit::Inches ? inchText(length) : millimetreText(length);
}

std::optional<Length> readInches(std::string_view text) {
  std::string_view s = trimmed(text);
  // The trailing inch mark is optional, and the sign is taken after it is removed, so "-12 1/2"
  // reads as minus 800 sixty-fourths.
  if (!s.empty() && s.back() == '"') s = trimmed(s.substr(0, s.size() - 1));
  const bool negative = takeSign(s);
  constexpr std::int64_t mostInches = kLongestLength / kPerInch;
  std::int64_t whole = 0;
  std::string_view fraction = s;
  // A blank splits a whole number from a fraction, and the fraction must then have a slash: "12 5"
  // is refused.
  if (const std::size_t space = s.find(' '); space != std::string_view::npos) {
    const auto w = digits(s.substr(0, space), mostInches);
    if (!w) return std::nullopt;
    whole = *w;
    fraction = trimmed(s.substr(space + 1));
    if (fraction.find('/') == std::string_view::npos) return std::nullopt;
  }
  std::int64_t sixtyFourths = whole * 64;
  if (const std::size_t slash = fraction.find('/'); slash != std::string_view::npos) {
    const auto num = digits(fraction.substr(0, slash), 64 * mostInches);
    const auto den = digits(fraction.substr(slash + 1), 64);
    // The denominator lies in 2..64 and must give a whole number of 64ths: "1/2" adds 32, while
    // "1/3" is refused. An improper fraction such as "3/2" is taken.
    if (!num || !den || *den < 2 || (*num * 64) % *den != 0) return std::nullopt;
    sixtyFourths += *num * 64 / *den;
  } else {
    const auto w = digits(fraction, mostInches);
    if (!w) return std::nullopt;
    sixtyFourths = *w * 64;
  }
  // The sum of whole and fraction is bounded again, because each part alone has passed only its
  // own limit.
  if (sixtyFourths > 64 * mostInches) return std::nullopt;
  return fromSixtyFourths(negative ? -sixtyFourths : sixtyFourths);
}

std::optional<Length> readMillimetres(std::string_view text, bool decimalComma) {
  std::string_view s = trimmed(text);
  // An "mm" after the number is optional. Without decimalComma, a comma stays in the text and
  // digits refuses it.
  if (s.size() >= 2 && s.substr(s.size() - 2) == "mm") s = trimmed(s.substr(0, s.size() - 2));
  const bool negative = takeSign(s);
  std::size_t point = s.find('.');
  if (decimalComma && point == std::string_view::npos) point = s.find(',');
  constexpr std::int64_t mostMillimetres = kLongestLength / kPerMillimetre;
  const auto whole = digits(s.substr(0, point), mostMillimetres);
  if (!whole) return std::nullopt;
  std::int64_t tenths = *whole * 10;
  // Only the first decimal counts and any later ones must be zero: "250.50" is 2505 tenths, while
  // "250.55" and "250." are refused. ".5" fails for want of whole digits.
  if (point != std::string_view::npos) {
    const std::string_view decimals = s.substr(point + 1);
    if (decimals.empty()) return std::nullopt;
    for (std::size_t i = 0; i < decimals.size(); ++i) {
      if (!isDigit(decimals[i])) return std::nullopt;
      if (i == 0)
        tenths += decimals[i] - '0';
      else if (decimals[i] != '0')
        return std::nullopt;  // finer than 0.1 mm
    }
  }
  return fromTenthsOfMillimetre(negative ? -tenths : tenths);
}

std::optional<Length> readMillimetreEntry(std::string_view text, bool decimalComma) {
  const std::string_view s = trimmed(text);
  if (!s.empty() && s.back() == '"') {
    const auto inches = readInches(s);
    if (!inches) return std::nullopt;
    // A value ending in an inch mark is read as inches and rounded to the nearest 0.1 mm, the step
    // the record keeps.
    return fromTenthsOfMillimetre(nearestTenthsOfMillimetre(*inches));
  }
  return readMillimetres(s, decimalComma);
}

Length stepLength(LengthUnit unit) {
  return unit == LengthUnit::Inches ? kPerSixtyFourth : kPerTenthMillimetre;
}

Length fromSteps(Steps steps, LengthUnit unit) { return steps * stepLength(unit); }

Steps nearestSteps(Length length, LengthUnit unit) {
  return nearestMultiple(length, stepLength(unit));
}

Steps convertSteps(Steps steps, LengthUnit from, LengthUnit to) {
  // A change of unit goes through Length and rounds to the nearest step of the target, so
  // converting back may not give the same steps.
  return from == to ? steps : nearestSteps(fromSteps(steps, from), to);
}

std::string stepsText(Steps steps, LengthUnit unit) {
  return lengthText(fromSteps(steps, unit), unit);
}

std::optional<Steps> readSteps(std::string_view text, LengthUnit unit, bool decimalComma) {
  const auto length =
      unit == LengthUnit::Inches ? readInches(text) : readMillimetreEntry(text, decimalComma);
  if (!length) return std::nullopt;
  return nearestSteps(*length, unit);
}

float widthValue(Steps steps, LengthUnit unit) {
  return static_cast<float>(static_cast<double>(steps) / static_cast<double>(stepsPer(unit)));
}

std::optional<Steps> widthSteps(float value, LengthUnit unit) {
  // 12.5 inches give 800 steps. A value that is not finite, or that is longer than kLongestLength
  // in either direction, gives nothing.
  const double steps = std::round(static_cast<double>(value) * static_cast<double>(stepsPer(unit)));
  if (!std::isfinite(steps) || std::fabs(steps) > static_cast<double>(kLongestLength / stepLength(unit)))
    return std::nullopt;
  return static_cast<Steps>(steps);
}

Steps stepsPer(LengthUnit unit) { return unit == LengthUnit::Inches ? 64 : 10; }

std::string_view unitSymbol(LengthUnit unit) {
  return unit == LengthUnit::Inches ? "in" : "mm";
}

// Any text other than the two symbols gives nothing.
std::optional<LengthUnit> unitFromSymbol(std::string_view symbol) {
  if (symbol == "in") return LengthUnit::Inches;
  if (symbol == "mm") return LengthUnit::Millimetres;
  return std::nullopt;
}

std::string_view unitName(LengthUnit unit) {
  return unit == LengthUnit::Inches ? "inches" : "millimetres";
}

}  // namespace hm
