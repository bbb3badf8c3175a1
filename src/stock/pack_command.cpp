/*
 * Runs the packing command from its arguments to its JSON output. runPackCommand checks the
 * arguments and reads the instance. readPackInstance parses each line into decimals, then turns
 * every number into a whole count of one shared unit. Sheets go to packSheetSizes with prices
 * filled in by pricedSizes, and pieces go to cheapestBoards through packBoards. Parts or pieces
 * that fit nowhere are named on the error stream with exit status 2. Otherwise writePackJson
 * prints the layouts with each sheet's cuts from cutSequence.
 */
#include "pack_command.h"

#include "cut_sequence.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace hm {
namespace {

constexpr int kMostDecimals = 6;
// These limits count directive lines, so a seventeenth sheet line is refused, not a seventeenth
// part.
constexpr std::size_t kMostSheetSizes = 16;
constexpr std::size_t kMostBoardSizes = 16;
// Below what a hundred thousand boards' cost in cents would overflow.
constexpr std::int64_t kHighestBoardPrice = std::int64_t{1} << 40;

const char* const kUsage =
    "Usage: hollowmere-pack [INSTANCE|-]\n"
    "       hollowmere-pack --help\n";

const char* const kHelp =
    "\n"
    "Lays out rectangular parts on as few sheets as it finds, with guillotine cuts only (rips\n"
    "along the sheet's length first, or crosscuts first where that saves a sheet), counts the\n"
    "fewest boards for pieces cut to length, and prints the layouts as JSON. Reads the instance\n"
    "from the file, or from standard input when it is \"-\" or missing. One directive a line,\n"
    "\"#\" starts a comment, numbers are decimals:\n"
    "  sheet L W [PRICE]  sheet length (x, along the grain) and width (y); required with parts.\n"
    "                     Several lines offer several sizes: the cheapest set is bought (a size\n"
    "                     without a price costs its area)\n"
    "  kerf K             the saw's cut between parts, and on a board after every piece\n"
    "                     (default 0)\n"
    "  trim T             taken off every sheet edge (default 0)\n"
    "  rotate yes|no      whether parts may turn 90 degrees (default yes)\n"
    "  part L W QTY [NAME]\n"
    "  oriented L W QTY [NAME]\n"
    "                     a part that keeps its grain (L along the sheet's length) even when\n"
    "                     the others may turn\n"
    "  board L [PRICE]    a board length; required with pieces. Several lines offer several\n"
    "                     lengths: the cheapest set is bought (a length without a price costs\n"
    "                     its length)\n"
    "  piece L QTY [NAME] pieces to cut from the boards, each taking L and one kerf\n"
    "\n"
    "The board count is the fewest boards when \"proven\" is true; when its search runs out of\n"
    "time, \"optimality\" says so: \"optimal or one more (at least N)\".\n"
    "\n"
    "Exit status: 0 when every part and piece was laid out; 2 for a wrong command line, a bad\n"
    "instance, a part that fits no sheet or a piece that fits no board (told on standard error,\n"
    "nothing printed).\n";

// A decimal as digits and the number of digits after the point; text that is not a plain
// non-negative decimal is refused.
struct Decimal {
  // The number with its point removed: "2.50" gives digits 250 and decimals 2.
  std::int64_t digits = 0;
  int decimals = 0;
};

Decimal readDecimal(const std::string& text) {
  Decimal d;
  bool point = false, any = false;
  for (const char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      // The check runs before the multiply, so digits*10+9 never passes kLargestSheetSize times
      // 10^9.
      if (d.digits > (kLargestSheetSize * 1000000000LL - 9) / 10) {
        throw std::invalid_argument("\"" + text + "\" is too large");
      }
      d.digits = d.digits * 10 + (c - '0');
      any = true;
      // Only digits after the point count as decimals. A second point fails the first test and
      // ends in the "not a number" branch, as do signs, spaces and exponents.
      if (point && ++d.decimals > kMostDecimals) {
        throw std::invalid_argument("\"" + text + "\" has more than 6 decimals");
      }
    } else {
      throw std::invalid_argument("\"" + text + "\" is not a number");
    }
  }
  // "5." reads as 5, but "." or "" has no digit and is refused.
  if (!any) throw std::invalid_argument("\"" + text + "\" is not a number");
  return d;
}

// n is at most kMostDecimals here, and n <= 0 gives 1.
std::int64_t power10(int n) {
  std::int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// What a line says, before the scale of the whole instance is known.
struct RawPart {
  Decimal length, width;
  int quantity = 0;
  std::string name;
  int line = 0;
  bool oriented = false;
};

struct RawSheet {
  Decimal length, width;
  // -1 when the line gives no price.
  std::int64_t price = -1;  // cents
};

struct RawPiece {
  Decimal length;
  int quantity = 0;
  std::string name;
  int line = 0;
};

// A price with at most two decimals, in cents.
std::int64_t readPrice(const std::string& text) {
  const Decimal d = readDecimal(text);
  if (d.decimals > 2) throw std::invalid_argument("a price has at most 2 decimals");
  // The bound is checked before scaling, so multiplying by at most 100 stays well inside int64.
  if (d.digits > std::int64_t{1} << 50) throw std::invalid_argument("the price is too large");
  // "12.5" has digits 125 and 1 decimal, giving 1250 cents. "3" gives 300.
  return d.digits * (d.decimals == 0 ? 100 : d.decimals == 1 ? 10 : 1);
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  // Strips spaces, tabs and carriage returns from both ends. An all-blank name becomes "", which
  // the caller replaces with a numbered default.
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

// Splits value into value/scale and the remainder, writing the remainder with as many digits as
// scale has zeros, then drops trailing zeros. 1230 at scale 1000 gives rest 230, digits "230",
// then "1.23". scale is a power of ten.
std::string scaledText(std::int64_t value, std::int64_t scale) {
  std::string text = std::to_string(value / scale);
  std::int64_t rest = value % scale;
  if (rest == 0) return text;
  std::string fraction;
  // Leading zeros of the fraction are kept: 1005 at scale 1000 gives rest 5, digits "005", then
  // "1.005".
  for (std::int64_t p = scale / 10; p > 0; p /= 10) {
    fraction += static_cast<char>('0' + rest / p);
    rest %= p;
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return text + "." + fraction;
}

namespace {

// The length of the well-formed UTF-8 sequence at `i`, or 0 when the bytes there are not one
// (a stray continuation byte, a cut sequence, an overlong form, a surrogate, past U+10FFFF).
std::size_t utf8SequenceAt(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  // Only the second byte's range depends on the lead byte. Later continuation bytes are always
  // 0x80 to 0xBF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Checked before any continuation byte is read, so a sequence cut off by the string's end never
  // reads past it.
  if (text.size() - i < length) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else if (u < 0x80) {
      out += c;
    } else if (const std::size_t length = utf8SequenceAt(text, i); length > 0) {
      out.append(text, i, length);
      // Jumps to the sequence's last byte; the loop's ++i then moves past it.
      i += length - 1;
    } else {
      // JSON is UTF-8: a byte that is not part of a character becomes the replacement character.
      out += "\\ufffd";
    }
  }
  return out + "\"";
}

// Works in two passes. The loop keeps every number as a Decimal, because the common scale depends
// on the finest number anywhere in the file. After the loop, every size is multiplied up to that
// scale and checked.
PackInstance readPackInstance(std::istream& in) {
  Decimal kerf, trim;
  std::vector<RawSheet> sheets;
  bool rotate = true;
  std::vector<RawPart> raw;
  std::vector<RawSheet> boards;  // lengths only
  std::vector<RawPiece> rawPieces;
  std::string line;
  int number = 0;
  try {
    while (std::getline(in, line)) {
      ++number;
      // The comment is cut off before the words are split, so a "#" inside a part's name ends the
      // name there.
      if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
      std::istringstream words(line);
      std::string directive;
      if (!(words >> directive)) continue;
      std::vector<std::string> args;
      std::string word;
      if (directive == "part" || directive == "oriented") {
        // Only the first three words are split. The rest of the line, spaces included, becomes the
        // name.
        for (int i = 0; i < 3 && words >> word; ++i) args.push_back(word);
        std::string rest;
        std::getline(words, rest);
        if (args.size() < 3) throw std::invalid_argument(directive + " needs L W QTY [NAME]");
        RawPart p{readDecimal(args[0]), readDecimal(args[1]), 0, trimmed(rest), number,
                  directive == "oriented"};
        const Decimal q = readDecimal(args[2]);
        // A quantity of 0 passes and adds nothing to the part count.
        if (q.decimals > 0 || q.digits > static_cast<std::int64_t>(kMostSheetParts)) {
          throw std::invalid_argument("the quantity must be a whole number up to " +
                                      std::to_string(kMostSheetParts));
        }
        p.quantity = static_cast<int>(q.digits);
        // Numbered by position among the part and oriented lines: an unnamed third such line
        // becomes "part 3".
        if (p.name.empty()) p.name = "part " + std::to_string(raw.size() + 1);
        raw.push_back(p);
        continue;
      }
      if (directive == "piece") {
        for (int i = 0; i < 2 && words >> word; ++i) args.push_back(word);
        std::string rest;
        std::getline(words, rest);
        if (args.size() < 2) throw std::invalid_argument("piece needs L QTY [NAME]");
        RawPiece p{readDecimal(args[0]), 0, trimmed(rest), number};
        const Decimal q = readDecimal(args[1]);
        if (q.decimals > 0 || q.digits > static_cast<std::int64_t>(kMostSheetParts)) {
          throw std::invalid_argument("the quantity must be a whole number up to " +
                                      std::to_string(kMostSheetParts));
        }
        p.quantity = static_cast<int>(q.digits);
        if (p.name.empty()) p.name = "piece " + std::to_string(rawPieces.size() + 1);
        rawPieces.push_back(p);
        continue;
      }
      while (words >> word) args.push_back(word);
      auto want = [&](std::size_t n) {
        if (args.size() != n) {
          throw std::invalid_argument(directive + " takes " + std::to_string(n) +
                                      (n == 1 ? " value" : " values"));
        }
      };
      if (directive == "sheet") {
        if (args.size() != 2 && args.size() != 3) {
          throw std::invalid_argument("sheet takes 2 values and a price");
        }
        // The count is checked before the push, so sixteen sizes are accepted.
        if (sheets.size() >= kMostSheetSizes) throw std::invalid_argument("too many sheet sizes");
        sheets.push_back(RawSheet{readDecimal(args[0]), readDecimal(args[1]),
                                  args.size() == 3 ? readPrice(args[2]) : -1});
      } else if (directive == "board") {
        if (args.size() != 1 && args.size() != 2) {
          throw std::invalid_argument("board takes 1 value and a price");
        }
        if (boards.size() >= kMostBoardSizes) throw std::invalid_argument("too many board lengths");
        const std::int64_t price = args.size() == 2 ? readPrice(args[1]) : -1;
        // Compared in cents, after readPrice has scaled the text.
        if (price > kHighestBoardPrice) throw std::invalid_argument("the price is too large");
        // A board reuses RawSheet and leaves its width empty.
        boards.push_back(RawSheet{readDecimal(args[0]), Decimal{}, price});
      } else if (directive == "kerf") {
        want(1);
        kerf = readDecimal(args[0]);
      } else if (directive == "trim") {
        want(1);
        trim = readDecimal(args[0]);
      } else if (directive == "rotate") {
        want(1);
        if (args[0] != "yes" && args[0] != "no") throw std::invalid_argument("rotate yes or no");
        rotate = args[0] == "yes";
      } else {
        throw std::invalid_argument("unknown directive \"" + directive + "\"");
      }
    }
  } catch (const std::invalid_argument& e) {
    // Every error thrown inside the loop gets the line it was read on. Errors after the loop carry
    // their own line numbers or none.
    throw std::invalid_argument("line " + std::to_string(number) + ": " + e.what());
  }
  if (sheets.empty() && !raw.empty()) throw std::invalid_argument("no \"sheet L W\" line");
  if (boards.empty() && !rawPieces.empty()) throw std::invalid_argument("no \"board L\" line");
  if (sheets.empty() && boards.empty()) {
    throw std::invalid_argument("no \"sheet L W\" or \"board L\" line");
  }

  // One scale for the whole instance: every number becomes a whole count of the finest unit used.
  int decimals = std::max(kerf.decimals, trim.decimals);
  for (const RawSheet& s : sheets) decimals = std::max({decimals, s.length.decimals, s.width.decimals});
  for (const RawPart& p : raw) decimals = std::max({decimals, p.length.decimals, p.width.decimals});
  for (const RawSheet& b : boards) decimals = std::max(decimals, b.length.decimals);
  for (const RawPiece& p : rawPieces) decimals = std::max(decimals, p.length.decimals);
  PackInstance instance;
  instance.scale = power10(decimals);
  // `at` is 0 for sheets, boards, kerf and trim, which are refused when oversized. For parts and
  // pieces, `at` is their line number, so an oversized one is capped and its line still accepted.
  auto whole = [&](const Decimal& d, int at) {
    const std::int64_t factor = power10(decimals - d.decimals);
    // Sizes above the largest sheet are too large anyway; capping them keeps every sum exact.
    if (d.digits > (kLargestSheetSize * 4) / factor) {
      if (at == 0) throw std::invalid_argument("the sheet, kerf or trim is too large");
      return kLargestSheetSize * 4;
    }
    return d.digits * factor;
  };
  for (const RawSheet& s : sheets) {
    const SheetSize size{whole(s.length, 0), whole(s.width, 0), s.price};
    if (size.length <= 0 || size.width <= 0) {
      throw std::invalid_argument("the sheet must be longer and wider than 0");
    }
    if (size.length > kLargestSheetSize || size.width > kLargestSheetSize) {
      throw std::invalid_argument("the sheet, kerf or trim is too large");
    }
    instance.sizes.push_back(size);
  }
  for (const RawSheet& b : boards) {
    const BoardSize size{whole(b.length, 0), b.price};
    if (size.length <= 0) throw std::invalid_argument("a board must be longer than 0");
    if (size.length > kLargestSheetSize) throw std::invalid_argument("the board is too long");
    instance.boards.push_back(size);
  }
  // With only board lines there is no sheet size, and the stock keeps a zero-sized sheet.
  // packBoards uses its kerf.
  const SheetSize first = instance.sizes.empty() ? SheetSize{} : instance.sizes[0];
  instance.stock = SheetStock{first.length, first.width, whole(kerf, 0), whole(trim, 0), rotate};
  if (instance.stock.kerf > kLargestSheetSize || instance.stock.trim > kLargestSheetSize) {
    throw std::invalid_argument("the sheet, kerf or trim is too large");
  }
  // Parts and pieces each have their own total; the second count restarts at 0 below.
  std::size_t total = 0;
  for (const RawPart& p : raw) {
    SheetPart part{p.name, whole(p.length, p.line), whole(p.width, p.line), p.quantity,
                   p.oriented};
    if (part.length <= 0 || part.width <= 0) {
      throw std::invalid_argument("line " + std::to_string(p.line) +
                                  ": a part must be longer and wider than 0");
    }
    total += static_cast<std::size_t>(p.quantity);
    if (total > kMostSheetParts) {
      throw std::invalid_argument("more than " + std::to_string(kMostSheetParts) + " parts");
    }
    instance.parts.push_back(std::move(part));
  }
  total = 0;
  for (const RawPiece& p : rawPieces) {
    PackPiece piece{p.name, whole(p.length, p.line), p.quantity};
    if (piece.length <= 0) {
      throw std::invalid_argument("line " + std::to_string(p.line) +
                                  ": a piece must be longer than 0");
    }
    total += static_cast<std::size_t>(p.quantity);
    if (total > kMostSheetParts) {
      throw std::invalid_argument("more than " + std::to_string(kMostSheetParts) + " pieces");
    }
    instance.pieces.push_back(std::move(piece));
  }
  return instance;
}

namespace {

// What the plan's sizes cost, as the engine counts it: with prices on some sizes only, the others
// are priced at their area in the instance's units, a cent a hundredth of a unit squared, so that
// the cost is in the currency throughout.
std::vector<SheetSize> pricedSizes(const PackInstance& instance) {
  // When every size or no size has a price, the sizes are returned as given.
  std::vector<SheetSize> sizes = instance.sizes;
  const bool some = std::any_of(sizes.begin(), sizes.end(), [](const SheetSize& s) { return s.price >= 0; });
  const bool all = std::all_of(sizes.begin(), sizes.end(), [](const SheetSize& s) { return s.price >= 0; });
  if (some && !all) {
    // length*width*100 can pass int64 at fine scales, so the product is formed in 128 bits.
    __extension__ using Wide = __int128;
    const Wide unit = Wide{instance.scale} * instance.scale;
    for (SheetSize& s : sizes) {
      if (s.price < 0) {
        // Rounded up. At scale 10, a 2.5 by 1.0 size is 25 by 10 units: 250*100 = 25000, over unit
        // 100, gives 250 cents, which is 2.50 for 2.5 squared units.
        s.price = static_cast<std::int64_t>((Wide{s.length} * s.width * 100 + unit - 1) / unit);
      }
    }
  }
  return sizes;
}

void writeSheets(const PackInstance& instance, const SheetPlan& plan, std::ostream& out) {
  const std::int64_t s = instance.scale;
  const bool unpriced = std::all_of(instance.sizes.begin(), instance.sizes.end(),
                                    [](const SheetSize& size) { return size.price < 0; });
  // A priced plan's cost is in cents, printed as "12.34". When no size has a price, it is replaced
  // by the area below.
  std::string cost = scaledText(plan.cost, 100);
  if (unpriced) {
    // The area bought, added up here since in fine units it can pass what the plan's cost holds.
    __extension__ using Wide = __int128;
    Wide area = 0;
    for (const SheetLayout& sheet : plan.sheets) {
      const SheetSize& size = instance.sizes.at(sheet.size);
      area += Wide{size.length} * size.width;
    }
    const Wide unit = Wide{s} * s;
    const std::string fraction = scaledText(static_cast<std::int64_t>(area % unit), s * s);
    // The fraction text begins with "0.", so dropping its first character leaves ".25", or "" when
    // scaledText returned "0" for a whole area.
    cost = std::to_string(static_cast<long long>(area / unit)) + fraction.substr(1);
  }
  out << "\"sheets\": " << plan.sheets.size() << ", \"lowerBound\": " << plan.lowerBound
      << ", \"cost\": " << cost << ", \"layouts\": [";
  for (std::size_t i = 0; i < plan.sheets.size(); ++i) {
    const SheetSize& size = instance.sizes.at(plan.sheets[i].size);
    out << (i ? ",\n  " : "\n  ") << "{\"length\": " << scaledText(size.length, s)
        << ", \"width\": " << scaledText(size.width, s) << ", \"parts\": [";
    const auto& parts = plan.sheets[i].parts;
    for (std::size_t j = 0; j < parts.size(); ++j) {
      const PlacedPart& p = parts[j];
      out << (j ? ",\n    " : "\n    ") << "{\"name\": " << jsonString(instance.parts[p.part].name)
          << ", \"x\": " << scaledText(p.x, s) << ", \"y\": " << scaledText(p.y, s)
          << ", \"length\": " << scaledText(p.length, s)
          << ", \"width\": " << scaledText(p.width, s)
          << ", \"rotated\": " << (p.rotated ? "true" : "false") << "}";
    }
    out << "],\n   \"cuts\": [";
    // Each layout is cut at its own sheet size, with the kerf, trim and rotation shared by the
    // instance. cutSequence throws for a layout it cannot cut, and runPackCommand catches that.
    SheetStock stock = instance.stock;
    stock.length = size.length;
    stock.width = size.width;
    const std::vector<SheetCut> cuts = cutSequence(stock, plan.sheets[i]);
    for (std::size_t j = 0; j < cuts.size(); ++j) {
      const SheetCut& c = cuts[j];
      out << (j ? ",\n    " : "\n    ") << "{\"x1\": " << scaledText(c.x1, s)
          << ", \"y1\": " << scaledText(c.y1, s) << ", \"x2\": " << scaledText(c.x2, s)
          << ", \"y2\": " << scaledText(c.y2, s) << "}";
    }
    out << "]}";
  }
  out << "]";
}

// The boards as cheapestBoards prices them, in the same way as the sheets: with prices on some
// lengths only, the others cost their length in the instance's units, a cent a hundredth.
std::vector<BoardSize> pricedBoards(const PackInstance& instance) {
  std::vector<BoardSize> boards = instance.boards;
  const bool some = std::any_of(boards.begin(), boards.end(), [](const BoardSize& b) { return b.price >= 0; });
  const bool all = std::all_of(boards.begin(), boards.end(), [](const BoardSize& b) { return b.price >= 0; });
  if (some && !all) {
    for (BoardSize& b : boards) {
      // Rounded up: at scale 10, a board of 25 units (2.5) costs 2500/10 = 250 cents.
      if (b.price < 0) b.price = (b.length * 100 + instance.scale - 1) / instance.scale;
    }
  }
  return boards;
}

// What the board count says of itself, in the shopping list's words.
std::string optimality(const BoardPurchase& purchase) {
  if (purchase.proven) return "optimal";
  const std::size_t count = purchase.boards.size();
  // How many boards the count lies above its lower bound, floored at 0. 7 boards with a bound of 5
  // gives "at most 2 more than needed (at least 5)".
  const std::size_t above = count - std::min(count, purchase.lowerBound);
  return (above <= 1 ? std::string("optimal or one more")
                     : "at most " + std::to_string(above) + " more than needed") +
         " (at least " + std::to_string(purchase.lowerBound) + ")";
}

void writeBoards(const PackInstance& instance, const PackBoards& boards, std::ostream& out) {
  const std::int64_t s = instance.scale;
  const BoardPurchase& p = boards.purchase;
  const bool unpriced = std::all_of(instance.boards.begin(), instance.boards.end(),
                                    [](const BoardSize& b) { return b.price < 0; });
  // When no length has a price, the cost is a total length, printed in the instance's units
  // instead of in cents.
  out << "\"boards\": {\"count\": " << p.boards.size() << ", \"lowerBound\": " << p.lowerBound
      << ", \"cost\": " << scaledText(p.cost, unpriced ? s : 100)
      << ", \"proven\": " << (p.proven ? "true" : "false")
      << ", \"optimality\": " << jsonString(optimality(p)) << ", \"layouts\": [";
  for (std::size_t b = 0; b < p.boards.size(); ++b) {
    out << (b ? ",\n  " : "\n  ") << "{\"length\": "
        << scaledText(instance.boards.at(p.sizeOf.at(b)).length, s) << ", \"pieces\": [";
    for (std::size_t j = 0; j < p.boards[b].size(); ++j) {
      const PackPiece& piece = instance.pieces.at(boards.pieceOf.at(p.boards[b][j]));
      out << (j ? ", " : "") << "{\"name\": " << jsonString(piece.name)
          << ", \"length\": " << scaledText(piece.length, s) << "}";
    }
    out << "]}";
  }
  out << "]}";
}

}  // namespace

// Every piece needs its length plus one kerf, and one entry is added per unit of quantity. A 500
// piece with quantity 3 and kerf 3 adds three lengths of 503. pieceOf holds each entry's piece
// index in the same order, so writeBoards can name the pieces in a purchase.
PackBoards packBoards(const PackInstance& instance, std::size_t steps) {
  PackBoards result;
  if (instance.boards.empty()) return result;
  std::int64_t longest = 0;
  for (const BoardSize& b : instance.boards) longest = std::max(longest, b.length);
  const std::int64_t kerf = instance.stock.kerf;
  std::vector<std::int64_t> lengths;
  for (std::size_t i = 0; i < instance.pieces.size(); ++i) {
    const PackPiece& p = instance.pieces[i];
    // Compared with the longest board only, since a piece that fits it can be bought for.
    if (p.length + kerf > longest) {
      result.tooLong.push_back(i);
      continue;
    }
    lengths.insert(lengths.end(), static_cast<std::size_t>(p.quantity), p.length + kerf);
    result.pieceOf.insert(result.pieceOf.end(), static_cast<std::size_t>(p.quantity), i);
  }
  // With any piece too long, the purchase stays empty and the caller reports the pieces.
  if (!result.tooLong.empty()) return result;
  result.purchase = cheapestBoards(lengths, pricedBoards(instance), steps);
  return result;
}

void writePackJson(const PackInstance& instance, const SheetPlan& plan, const PackBoards* boards,
                   std::ostream& stream) {
  // Whole or not at all: the cuts of every layout are found before anything is written.
  std::ostringstream out;
  // The sheets' keys even without sheets, for the scripts that read them.
  out << "{";
  writeSheets(instance, plan, out);
  if (boards) {
    out << ",\n ";
    writeBoards(instance, *boards, out);
  }
  out << "}\n";
  stream << out.str();
}

int runPackCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err) {
  // --help is honoured only as the sole argument.
  if (args.size() == 1 && args[0] == "--help") {
    out << kUsage << kHelp;
    return 0;
  }
  // Refuses more than one argument, or one that starts with "-" and is longer than one character.
  // A lone "-" means standard input.
  if (args.size() > 1 || (args.size() == 1 && args[0].size() > 1 && args[0][0] == '-')) {
    err << kUsage;
    return 2;
  }
  const std::string source = args.empty() ? "-" : args[0];
  try {
    PackInstance instance;
    if (source == "-") {
      instance = readPackInstance(in);
    } else {
      std::ifstream file(source);
      if (!file) {
        err << "hollowmere-pack: cannot read " << source << "\n";
        return 2;
      }
      instance = readPackInstance(file);
      // The end of the file sets eof and fail but not bad, so only a read error reaches this.
      if (file.bad()) throw std::invalid_argument("the file could not be read to its end");
    }
    const SheetStock& stock = instance.stock;
    // Without sheet lines the plan is empty, and writeSheets prints zero sheets.
    const SheetPlan plan = instance.sizes.empty()
                               ? SheetPlan{}
                               : packSheetSizes(pricedSizes(instance), stock.kerf, stock.trim,
                                                stock.rotate, instance.parts);
    const PackBoards boards = packBoards(instance);
    if (!plan.tooLarge.empty()) {
      // A part that keeps its grain but would fit turned is told apart: turning it is the
      // woodworker's call, not ours.
      std::vector<std::size_t> grain, large;
      for (const std::size_t i : plan.tooLarge) {
        const SheetPart& p = instance.parts[i];
        // Whether the part swapped end for end fits inside the trimmed edges of any offered size.
        const bool turned = std::any_of(
            instance.sizes.begin(), instance.sizes.end(), [&](const SheetSize& size) {
              return p.width <= size.length - 2 * stock.trim &&
                     p.length <= size.width - 2 * stock.trim;
            });
        (p.oriented && stock.rotate && turned ? grain : large).push_back(i);
      }
      if (!large.empty()) {
        err << "hollowmere-pack: " << source << ": does not fit the sheet:";
        for (const std::size_t i : large) err << " " << jsonString(instance.parts[i].name);
        err << "\n";
      }
      if (!grain.empty()) {
        err << "hollowmere-pack: " << source << ": fits the sheet only turned, against its grain:";
        for (const std::size_t i : grain) err << " " << jsonString(instance.parts[i].name);
        err << "\n";
      }
    }
    if (!boards.tooLong.empty()) {
      err << "hollowmere-pack: " << source << ": does not fit a board:";
      for (const std::size_t i : boards.tooLong) err << " " << jsonString(instance.pieces[i].name);
      err << "\n";
    }
    // Both lists are reported before returning, and nothing reaches the output stream.
    if (!plan.tooLarge.empty() || !boards.tooLong.empty()) return 2;
    // The boards block appears only when the instance has board lines.
    writePackJson(instance, plan, instance.boards.empty() ? nullptr : &boards, out);
    return 0;
  } catch (const std::exception& e) {
    err << "hollowmere-pack: " << source << ": " << e.what() << "\n";
    return 2;
  }
}

}  // namespace hm
