#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "measure/length.h"

namespace hm {

// One project: the widths of up to ten rows of ten bins and the eight texts of the bin
// specification. Texts hold UTF-8; the file keeps at most 20 or 10 bytes of each.
struct COM_BINREC {
  std::array<std::array<float, 10>, 10> COM_BINVALS{};  // [row][column], 0 = no bin
  std::string COM_BINMAT;                               // bin material
  std::string COM_BINTHK;                               // its thickness
  std::string COM_BINHIGH;                              // bin height
  std::string COM_BINDEEP;                              // bin depth
  std::string COM_DIVMAT;                               // divider material, may be empty
  std::string COM_DIVTHK;                               // divider thickness, may be empty
  std::string COM_BATMAT;                               // batten material, may be empty
  std::string COM_BATTHK;                               // batten thickness, may be empty
  // The project's unit. A millimetre project holds millimetres in its widths and decimal
  // millimetres in its measurement texts; its file says so in its last two bytes ("mm").
  LengthUnit unit = LengthUnit::Inches;

  bool operator==(const COM_BINREC&) const = default;
};

inline constexpr std::size_t kRecordSize = 520;
using RecordBytes = std::array<std::uint8_t, kRecordSize>;

// The record of a new project: no bins, material "?", 1/2 thick, 4 high, 6 deep, battens "?" 1/2.
// A new millimetre project: 12 thick, 100 high, 150 deep, battens 12.
void BlankRecord(COM_BINREC& record, LengthUnit unit = LengthUnit::Inches);

// Where the millimetre marker sits: the last two bytes, which an inch project never uses.
inline constexpr std::size_t kUnitMarkerOffset = 518;

// The file layout: widths as little-endian float32 at 40 x row + 4 x column, then each text as a
// length byte and its fixed room. Texts too long for their room are cut at a character boundary.
// A millimetre project ends in "mm"; an inch project never does.
RecordBytes serialiseRecord(const COM_BINREC& record);

// The same, written over the bytes the file held: bytes the record does not use (the room after
// each text, the last two bytes of an inch project) keep their values, and a text that reads the same as in `base`
// keeps its bytes as they were, odd length byte included. So a record read and written back
// unchanged gives the very same bytes.
RecordBytes serialiseRecord(const COM_BINREC& record, const RecordBytes& base);

// Reads any 520 bytes safely: a length byte above the room of its text is taken as the room.
COM_BINREC deserialiseRecord(const RecordBytes& bytes);

}  // namespace hm
