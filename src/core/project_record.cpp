/*
 * Converts a project record to and from its fixed 520-byte file image, and fills the record of a
 * new project. The 100 widths come first as 400 bytes of float bits, then the eight texts laid out
 * by kTextFields, then a two-byte unit marker at 518. serialiseRecord writes over a base image so
 * that unchanged texts and unused bytes survive a round trip. deserialiseRecord clamps every
 * length byte to its room, so any 520 bytes give a record.
 */
#include "project_record.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace hm {
namespace {

// Where one text lives: the member it fills, the offset of its length byte, and how many bytes of
// room follow that byte.
struct TextField {
  std::string COM_BINREC::*member;
  std::size_t offset;
  std::size_t capacity;
};

// Each length byte sits right after the previous room (400 + 1 + 20 = 421, 421 + 1 + 10 = 432, and
// so on), so the last room ends at 517, just before the marker at 518.
constexpr std::array<TextField, 8> kTextFields{{
    {&COM_BINREC::COM_BINMAT, 400, 20},
    {&COM_BINREC::COM_BINTHK, 421, 10},
    {&COM_BINREC::COM_BINHIGH, 432, 10},
    {&COM_BINREC::COM_BINDEEP, 443, 10},
    {&COM_BINREC::COM_DIVMAT, 454, 20},
    {&COM_BINREC::COM_DIVTHK, 475, 10},
    {&COM_BINREC::COM_BATMAT, 486, 20},
    {&COM_BINREC::COM_BATTHK, 507, 10},
}};

// The longest prefix of at most `capacity` bytes that does not split a UTF-8 character.
std::size_t fittingLength(const std::string& text, std::size_t capacity) {
  if (text.size() <= capacity) return text.size();
  // text[capacity] exists because the text is longer than the room. Stepping back over bytes of
  // the form 10xxxxxx puts n on the first byte of the character that would be cut. So a two-byte
  // character starting at byte 9 of a 10-byte room is dropped whole, giving 9.
  std::size_t n = capacity;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

// Every field is assigned, so the record's earlier contents never leak into the new project.
void BlankRecord(COM_BINREC& record, LengthUnit unit) {
  const bool metric = unit == LengthUnit::Millimetres;
  for (auto& row : record.COM_BINVALS) row.fill(0.0f);
  record.COM_BINMAT = "?";
  record.COM_BINTHK = metric ? "12" : "0.5";
  record.COM_BINHIGH = metric ? "100" : "4";
  record.COM_BINDEEP = metric ? "150" : "6";
  record.COM_DIVMAT.clear();
  record.COM_DIVTHK.clear();
  record.COM_BATMAT = "?";
  record.COM_BATTHK = metric ? "12" : "0.5";
  record.unit = unit;
}

RecordBytes serialiseRecord(const COM_BINREC& record) { return serialiseRecord(record, {}); }

RecordBytes serialiseRecord(const COM_BINREC& record, const RecordBytes& base) {
  RecordBytes bytes = base;
  for (std::size_t r = 0; r < 10; ++r) {
    for (std::size_t c = 0; c < 10; ++c) {
      // The exact float bits are stored, lowest byte first, so the file layout does not depend on
      // the host's byte order. Row 2, column 3 lands at 40 × 2 + 4 × 3 = 92.
      const auto bits = std::bit_cast<std::uint32_t>(record.COM_BINVALS[r][c]);
      const std::size_t at = 40 * r + 4 * c;
      for (std::size_t b = 0; b < 4; ++b)
        bytes[at + b] = static_cast<std::uint8_t>(bits >> (8 * b));
    }
  }
  for (const TextField& field : kTextFields) {
    const std::string& text = record.*field.member;
    // The base's text is read with its length clamped to the room, as deserialiseRecord reads it.
    // A text that still matches keeps its bytes, so a length byte of 255 over a 10-byte room stays
    // 255.
    const std::size_t stored = std::min<std::size_t>(base[field.offset], field.capacity);
    const auto* before = reinterpret_cast<const char*>(base.data() + field.offset + 1);
    if (std::string_view(before, stored) == text) continue;
    // A shorter new text leaves the base's later room bytes as they were; only the length byte
    // says where it ends.
    const std::size_t length = fittingLength(text, field.capacity);
    bytes[field.offset] = static_cast<std::uint8_t>(length);
    std::memcpy(bytes.data() + field.offset + 1, text.data(), length);
  }
  // An inch record over a base without "mm" leaves those two bytes exactly as the base held them.
  const bool marked = base[kUnitMarkerOffset] == 'm' && base[kUnitMarkerOffset + 1] == 'm';
  if (record.unit == LengthUnit::Millimetres) {
    bytes[kUnitMarkerOffset] = 'm';
    bytes[kUnitMarkerOffset + 1] = 'm';
  } else if (marked) {
    // A project converted to inches: the marker goes, or it would still read as millimetres.
    bytes[kUnitMarkerOffset] = 0;
    bytes[kUnitMarkerOffset + 1] = 0;
  }
  return bytes;
}

COM_BINREC deserialiseRecord(const RecordBytes& bytes) {
  // The record starts as inches, so only the two "mm" bytes make it millimetres.
  COM_BINREC record;
  for (std::size_t r = 0; r < 10; ++r) {
    for (std::size_t c = 0; c < 10; ++c) {
      const std::size_t at = 40 * r + 4 * c;
      std::uint32_t bits = 0;
      for (std::size_t b = 0; b < 4; ++b) bits |= std::uint32_t{bytes[at + b]} << (8 * b);
      record.COM_BINVALS[r][c] = std::bit_cast<float>(bits);
    }
  }
  for (const TextField& field : kTextFields) {
    const std::size_t length = std::min<std::size_t>(bytes[field.offset], field.capacity);
    const auto* first = reinterpret_cast<const char*>(bytes.data() + field.offset + 1);
    record.*field.member = std::string(first, length);
  }
  if (bytes[kUnitMarkerOffset] == 'm' && bytes[kUnitMarkerOffset + 1] == 'm')
    record.unit = LengthUnit::Millimetres;
  return record;
}

}  // namespace hm
