#pragma once

#include "core/project_record.h"
#include "parts/cut_lists.h"
#include "parts/entry_checks.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The battens the bins hang on: the stock to buy, one wall batten per row and one batten per bin.
// With no batten material (edBatMat blank) each list only says so in its caption and has no lines.
namespace hm {

// How many boards of `board` steps (64ths, or tenths of a millimetre) hold `pieces` (each longer
// than 0 and at most a board), no piece cut across two boards. The stock layer passes its exact
// count.
using BoardCounter =
    std::function<std::size_t(const std::vector<std::int64_t>& pieces, std::int64_t board)>;

// Batten stock: boards 96 long and H + 1/8 wide, enough to cut one piece of W + 1/8 per bin. In
// a millimetre project (specs.unit, as for the other batten lists): boards 2400 long and H + 3
// wide, pieces of W + 3.
CutList ShowBatM(const BinSpecs& specs, const BinsRequired& bins, const BoardCounter& count);

// Wall battens: one per row of the record whose widths add up to more than zero, as long as the
// longest row and one inch (a millimetre record: 25 mm) narrower than the bin height stored in the
// record. The record's unit decides.
CutList ShowBatW(const BinSpecs& specs, const COM_BINREC& record);

// Bin battens: one per bin, as long as the bin is wide, batten thickness + 1 (25 mm) wide.
CutList ShowBatB(const BinSpecs& specs, const BinsRequired& bins);

// The number of 96-unit boards the pieces of W + 1/8 (one per bin) need when no piece is cut
// across two boards, as `count` packs them; a piece longer than a board takes whole boards of its
// own. A double, since absurd widths need more boards than any integer holds. In millimetres
// (entries as ShowBins writes them for millimetres): boards of 2400, pieces of W + 3.
double battenBoards(const BinsRequired& bins, const BoardCounter& count,
                    LengthUnit unit = LengthUnit::Inches);

// A whole, finite number written without a point ("3"); anything else as "0".
std::string wholeNumberText(double value);

}  // namespace hm
