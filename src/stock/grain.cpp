/*
 * Maps each part kind in kGrainKinds to a keep-or-turn flag and moves the flags between three
 * forms: command-line assignments parsed by setGrainRule, a one-line report built by grainText,
 * and the settings store read by loadGrainRules and written by saveGrainRules. Every loop walks
 * kGrainKinds by index, so keep[i] always belongs to the i-th name.
 */
#include "grain.h"

#include "core/settings_store.h"

namespace hm {
namespace {

const QString kSection = QStringLiteral("Stock");

// The store key for kind index `kind`: index 1 gives "GrainFront". `kind` must be below
// kGrainKinds.size().
QString valueName(std::size_t kind) {
  return QStringLiteral("Grain") + QString::fromLatin1(kGrainKinds[kind]);
}

}  // namespace

bool GrainRules::keeps(std::string_view kind) const {
  for (std::size_t i = 0; i < kGrainKinds.size(); ++i) {
    if (kind == kGrainKinds[i]) return keep[i];
  }
  // The match is exact, so a lower-case or plural spelling, like any unknown kind, reads as may
  // turn.
  return false;
}

GrainRules allKeep() {
  GrainRules rules;
  rules.keep.fill(true);
  return rules;
}

bool setGrainRule(GrainRules& rules, std::string_view assignment) {
  const auto eq = assignment.find('=');
  if (eq == std::string_view::npos) return false;
  const std::string_view kind = assignment.substr(0, eq);
  const std::string_view word = assignment.substr(eq + 1);
  if (word != "keep" && word != "turn") return false;
  for (std::size_t i = 0; i < kGrainKinds.size(); ++i) {
    // "Front", "front", "Fronts" and "fronts" all name the fronts.
    std::string name = kGrainKinds[i];
    std::string lower = name;
    // Lowers only the first letter by ASCII arithmetic, which works because every name in
    // kGrainKinds begins with a capital.
    lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
    if (kind == name || kind == lower || kind == name + "s" || kind == lower + "s") {
      rules.keep[i] = word == "keep";
      return true;
    }
  }
  return false;
}

std::string grainText(const GrainRules& rules) {
  std::string text;
  for (std::size_t i = 0; i < kGrainKinds.size(); ++i) {
    std::string name = std::string(kGrainKinds[i]) + "s";
    if (i == 0) {
      text += name;
    } else {
      name[0] = static_cast<char>(name[0] - 'A' + 'a');
      text += ", " + name;
    }
    text += rules.keep[i] ? " keep their grain" : " may turn";
  }
  return text;
}

GrainRules loadGrainRules() {
  GrainRules rules;
  const auto store = openSettingsStore();
  bool any = false;
  for (std::size_t i = 0; i < kGrainKinds.size(); ++i) {
    const QVariant v = store->value(kSection + QLatin1Char('/') + valueName(i));
    // A value stored as anything but an int counts as missing and leaves that kind's default.
    if (v.typeId() != QMetaType::Int) continue;
    rules.keep[i] = v.toInt() != 0;
    any = true;
  }
  if (!any) {
    const QVariant rotate = store->value(kSection + QStringLiteral("/Rotate"));
    if (rotate.typeId() == QMetaType::Int && rotate.toInt() == 0) return allKeep();
  }
  return rules;
}

void saveGrainRules(const GrainRules& rules) {
  for (std::size_t i = 0; i < kGrainKinds.size(); ++i) {
    SetRegB(kSection, valueName(i), rules.keep[i]);
  }
}

}  // namespace hm
