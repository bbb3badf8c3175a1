#pragma once

#include <array>
#include <string>
#include <string_view>

// Which kinds of bin part keep their grain (their first size along the sheet's length) and which
// may turn across it to fit better.
namespace hm {

// The kinds of part cut from sheets, as the lists name them.
inline constexpr std::array<const char*, 5> kGrainKinds = {"Side", "Front", "Back", "Base",
                                                           "Divider"};

struct GrainRules {
  // Per kind, in the order of kGrainKinds. The fronts are what the wall shows, so their grain
  // runs the way they were drawn; the other parts are mostly hidden and may turn to fit better.
  std::array<bool, kGrainKinds.size()> keep = {false, true, false, false, false};

  // Whether parts of the list `kind` ("Front") keep their grain; other kinds may turn.
  bool keeps(std::string_view kind) const;
  bool operator==(const GrainRules&) const = default;
};

// Every kind keeping its grain, or none.
GrainRules allKeep();

// "Side=keep" or "Side=turn" for the command line: false for an unknown kind or word.
bool setGrainRule(GrainRules& rules, std::string_view assignment);

// "Sides keep their grain, fronts keep their grain, backs may turn, ...": one line for reports.
std::string grainText(const GrainRules& rules);

// The settings store, section "Stock": "Grain" + kind, 1 to keep, 0 to turn. Missing values are
// the defaults, except that a store which only says "Rotate" = 0 (the single switch of earlier
// versions) keeps every grain. Saving throws IoError when the store cannot be written.
GrainRules loadGrainRules();
void saveGrainRules(const GrainRules& rules);

}  // namespace hm
