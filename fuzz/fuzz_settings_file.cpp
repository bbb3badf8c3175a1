// The settings file as a user may have edited it by hand: any bytes. Reading it never fails in
// another way than falling back to defaults, and sheet settings that pass their checks give a
// usable sheet.
#include "core/settings_store.h"
#include "stock/stock_sheets.h"

#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The store's file in a folder of this run, made once.
QString storeFile() {
  static QTemporaryDir folder;
  static const QString file = [] {
    hm::setSettingsProgram(QStringLiteral("Hollowmere"));
    hm::setSettingsFolder(folder.path());
    const QString path = hm::openSettingsStore()->fileName();
    QDir().mkpath(QFileInfo(path).path());
    return path;
  }();
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return 0;
  const QString path = storeFile();
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  {
    const std::unique_ptr<QSettings> store = hm::openSettingsStore();
    for (const QString& key : store->allKeys()) (void)store->value(key).toString();
  }
  const hm::SheetSettings sheets = hm::loadSheetSettings();
  if (hm::sheetSettingsFault(sheets).empty()) {
    try {
      const hm::SheetStock stock = hm::sheetStock(sheets);
      HM_FUZZ_CHECK(stock.length > 0 && stock.width > 0 && stock.kerf >= 0 && stock.trim >= 0,
                    sheets.length + " x " + sheets.width);
      HM_FUZZ_CHECK(2 * stock.trim < stock.length && 2 * stock.trim < stock.width, sheets.trim);
    } catch (const std::invalid_argument& e) {
      HM_FUZZ_CHECK(false, e.what());
    }
  }
  return 0;
}
