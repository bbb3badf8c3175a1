#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Exact lengths for inches and millimetres alike. One unit is 1/8128 inch, which is also 1/320 mm
// (25.4 mm = 8128 units), so that 1/64 inch (127 units) and 0.1 mm (32 units) are both whole
// numbers and sums and comparisons never drift. The unit a user works in appears only in texts.
namespace hm {

using Length = std::int64_t;

enum class LengthUnit { Inches, Millimetres };

inline constexpr Length kPerInch = 8128;
inline constexpr Length kPerSixtyFourth = kPerInch / 64;  // 127
inline constexpr Length kPerMillimetre = 320;
inline constexpr Length kPerTenthMillimetre = kPerMillimetre / 10;  // 32

// The largest magnitude a text is read as (about 30 km): sums of many such lengths and products of
// two still fit 64 bits.
inline constexpr Length kLongestLength = Length{1} << 40;

// `value` divided by `step`, to the nearest whole number; halves away from zero.
std::int64_t nearestMultiple(Length value, Length step);

Length fromSixtyFourths(std::int64_t sixtyFourths);
Length fromTenthsOfMillimetre(std::int64_t tenths);
std::int64_t nearestSixtyFourths(Length length);
std::int64_t nearestTenthsOfMillimetre(Length length);

// "12 1/2", "3/4", "0", "-1 1/2": to the nearest 64th, fractions in lowest terms.
std::string inchText(Length length);
// "276", "226.5", "0", "-3.5": to the nearest 0.1 mm, at most one decimal, a full stop as point.
std::string millimetreText(Length length);
std::string lengthText(Length length, LengthUnit unit);

// A tape text of whole inches and a fraction whose denominator is 2 to 64 ("12", "3/4",
// "12 1/2", optionally followed by an inch mark `"`). Nothing when the text is not one or is not
// a whole number of 64ths.
std::optional<Length> readInches(std::string_view text);

// A decimal number of millimetres ("12", "12.5", and "12,5" when `decimalComma`), optionally
// followed by "mm". Nothing when the text is not one or is not a whole number of 0.1 mm
// ("12.55"; "12.50" is fine).
std::optional<Length> readMillimetres(std::string_view text, bool decimalComma = false);

// What a millimetre field takes: millimetres as above, or inches with their mark (`12 1/2"`),
// converted to the nearest 0.1 mm.
std::optional<Length> readMillimetreEntry(std::string_view text, bool decimalComma = false);

// The finest step a unit writes: 64ths of an inch or tenths of a millimetre. One project's cut
// lists, stock and purchase count in whole steps of its unit, so that the stock engine works on
// small whole numbers and an inch project's figures stay what they have always been.
using Steps = std::int64_t;

Length stepLength(LengthUnit unit);  // 127 or 32
Length fromSteps(Steps steps, LengthUnit unit);
Steps nearestSteps(Length length, LengthUnit unit);
// `steps` of one unit in the other, to the nearest step (halves away from zero).
Steps convertSteps(Steps steps, LengthUnit from, LengthUnit to);
// 64ths as "12 1/2", "3/4", "0"; tenths as "276", "226.5".
std::string stepsText(Steps steps, LengthUnit unit);
// A field's text in a unit: inches as readInches, millimetres as readMillimetreEntry.
std::optional<Steps> readSteps(std::string_view text, LengthUnit unit, bool decimalComma = false);
// A width as the project file keeps it (a single-precision number of the unit) and back: the
// nearest whole step; nothing for a value that is not finite or beyond the longest length.
float widthValue(Steps steps, LengthUnit unit);
std::optional<Steps> widthSteps(float value, LengthUnit unit);

// Whole steps: 64 an inch, 10 a millimetre.
Steps stepsPer(LengthUnit unit);

// "in" or "mm", as outputs and stored values name a unit; and back (nothing for anything else).
std::string_view unitSymbol(LengthUnit unit);
std::optional<LengthUnit> unitFromSymbol(std::string_view symbol);
// "inches" or "millimetres", as the windows name a unit.
std::string_view unitName(LengthUnit unit);

}  // namespace hm
