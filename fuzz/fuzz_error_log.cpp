// The error log file as it may be found: any bytes (another program, a disk fault, an edit). It is
// read back as at most the newest entries, one line each, and none of them reaches the support
// report with a control character in it.
#include "support/error_log.h"
#include "support/support_report.h"

#include "fuzz_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QString logFile() {
  static QTemporaryDir folder;
  static const QString file = folder.filePath(QStringLiteral("Hollowmere.log"));
  return file;
}

bool hasControl(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString path = logFile();
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  hm::DefineErrLog();
  hm::ERRFILENAME = path;
  hm::OpenErrLog();
  HM_FUZZ_CHECK(hm::ERRLOG.size() <= hm::kErrLogMaxEntries, std::to_string(hm::ERRLOG.size()));
  for (const QString& entry : hm::ERRLOG) {
    HM_FUZZ_CHECK(!entry.contains(QLatin1Char('\n')) && !entry.contains(QLatin1Char('\r')),
                  entry.toStdString());
    const QString shown = hm::escapeControls(entry);
    HM_FUZZ_CHECK(!hasControl(shown), shown.toStdString());
  }
  hm::ERRLOG.clear();
  hm::ERRFILENAME.clear();
  return 0;
}
