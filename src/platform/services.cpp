/*
 * Holds the process-wide service registry, the download stall time-out that callers can change,
 * and two kinds of conversion into the Windows names that support reports use. One turns
 * localeconv() currency flags into Windows format codes; the other turns Linux cpuinfo text into
 * processor fields. The registry is a function-local static: it is built on the first call and
 * every caller shares the same slots. The converters keep no state and depend only on their
 * arguments.
 */
#include "services.h"

#include <QMap>

#include <climits>

namespace hm {

Services& services() {
  static Services registry;
  return registry;
}

namespace {

// Read on every call of downloadStallMs(); the default is 8000 ms.
int stallMs = 8000;

}  // namespace

int downloadStallMs() { return stallMs; }

void setDownloadStallMs(int ms) { stallMs = ms; }

namespace {

// localeconv() reports a char field it has no value for as CHAR_MAX, so only other values count as
// given.
bool given(int value) { return value != CHAR_MAX; }

}  // namespace

int windowsCurrencyFormat(int csPrecedes, int sepBySpace) {
  // A symbol position that is not given counts as symbol first; a space counts only when it is
  // given and nonzero.
  const bool first = !given(csPrecedes) || csPrecedes != 0;
  const bool space = given(sepBySpace) && sepBySpace != 0;
  // Example: cs_precedes 0 and sep_by_space 1 give 3, "1 $".
  if (first) return space ? 2 : 0;
  return space ? 3 : 1;
}

int windowsNegCurrFormat(int csPrecedes, int sepBySpace, int signPosn) {
  const bool first = !given(csPrecedes) || csPrecedes != 0;
  const bool space = given(sepBySpace) && sepBySpace != 0;
  // Rows: sign_posn 0 to 4; columns: symbol first / after, each without and with a space.
  static constexpr int kCodes[5][4] = {
      {0, 14, 4, 15},  // (  ) around: ($1.1) ($ 1.1) (1.1$) (1.1 $)
      {1, 9, 5, 8},    // sign before both: -$1.1 -$ 1.1 -1.1$ -1.1 $
      {3, 11, 7, 10},  // sign after both: $1.1- $ 1.1- 1.1$- 1.1 $-
      {1, 9, 6, 13},   // sign just before the symbol: -$1.1 -$ 1.1 1.1-$ 1.1- $
      {2, 12, 7, 10},  // sign just after the symbol: $-1.1 $ -1.1 1.1$- 1.1 $-
  };
  // A missing or out-of-range sign position falls back to row 1, the sign before both. Example:
  // signPosn 0, symbol after, with a space gives kCodes[0][3] = 15.
  const int row = given(signPosn) && signPosn >= 0 && signPosn <= 4 ? signPosn : 1;
  return kCodes[row][(first ? 0 : 2) + (space ? 1 : 0)];
}

ProcessorInfo processorFromCpuInfo(const QString& cpuinfo, const QString& architecture) {
  // The first processor's block is enough: the fields are the same for every core.
  QMap<QString, QString> fields;
  // Leading blank lines are skipped; the first blank line after any field ends the block.
  for (const QString& line : cpuinfo.split(QLatin1Char('\n'))) {
    if (line.trimmed().isEmpty()) {
      if (!fields.isEmpty()) break;
      continue;
    }
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0) continue;
    const QString key = line.left(colon).trimmed();
    // The first value of a repeated key wins.
    if (!fields.contains(key)) fields.insert(key, line.mid(colon + 1).trimmed());
  }
  ProcessorInfo info;
  const QString vendor = fields.value(QStringLiteral("vendor_id"));
  const QString family = fields.value(QStringLiteral("cpu family"));
  const QString model = fields.value(QStringLiteral("model"));
  const QString stepping = fields.value(QStringLiteral("stepping"));
  bool modelOk = false;
  bool steppingOk = false;
  const int modelNumber = model.toInt(&modelOk);
  const int steppingNumber = stepping.toInt(&steppingOk);
  // The x86 form needs all four fields, with model and stepping readable as integers; otherwise
  // the generic names below are used.
  if (!vendor.isEmpty() && !family.isEmpty() && modelOk && steppingOk) {
    QString prefix = QStringLiteral("x86");
    // Any architecture text containing "64" picks AMD64 for an AuthenticAMD vendor and Intel64 for
    // every other vendor.
    if (architecture.contains(QLatin1String("64"))) {
      prefix = vendor == QLatin1String("AuthenticAMD") ? QStringLiteral("AMD64")
                                                       : QStringLiteral("Intel64");
    }
    info.identifier = QStringLiteral("%1 Family %2 Model %3 Stepping %4, %5")
                          .arg(prefix, family, model, stepping, vendor);
    info.level = family;
    // Each number becomes two lowercase hex digits padded with '0'. Example: model 158 and
    // stepping 10 give "9e" and "0a", so "9e0a".
    info.revision = QStringLiteral("%1%2")
                        .arg(modelNumber, 2, 16, QLatin1Char('0'))
                        .arg(steppingNumber, 2, 16, QLatin1Char('0'));
    return info;
  }
  // Other processors (ARM, say) name themselves in one of these.
  for (const char* key : {"model name", "Processor", "Hardware", "cpu model"}) {
    const QString value = fields.value(QString::fromLatin1(key));
    if (!value.isEmpty()) {
      info.identifier = value;
      break;
    }
  }
  // Either field is empty when its key is missing.
  info.level = fields.value(QStringLiteral("CPU architecture"));
  info.revision = fields.value(QStringLiteral("CPU revision"));
  return info;
}

}  // namespace hm
