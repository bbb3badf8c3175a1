/*
 * Keeps the program's settings as typed values under section and name: in the Windows registry,
 * elsewhere in a JSON file read through a registered QSettings format that keeps 32-bit integers
 * and strings apart. Every Get and Set call opens a fresh store through openSettingsStore. Getters
 * write their default back when a value is missing or of another type. writeValue turns a store
 * that cannot be written into an IoError, and copies an unreadable file aside before the defaults
 * replace it.
 */
#include "settings_store.h"

#include "platform/errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace hm {
namespace {

#ifndef Q_OS_WIN
// The file keeps {"Section": {"Name": 1, "Other": "text"}}: JSON numbers are 32-bit integers and
// JSON strings are texts, so a read can tell the two types apart as the registry does.
bool readTyped(QIODevice& device, QSettings::SettingsMap& map) {
  const QByteArray data = device.readAll();
  // A blank file reads as an empty store rather than a format error.
  if (data.trimmed().isEmpty()) return true;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
  // Returning false makes QSettings report FormatError, which writeValue checks before it
  // overwrites the file.
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
  const QJsonObject root = doc.object();
  for (auto section = root.begin(); section != root.end(); ++section) {
    // Only objects count as sections; other top-level values are dropped on reading.
    if (!section->isObject()) continue;
    const QJsonObject values = section->toObject();
    for (auto value = values.begin(); value != values.end(); ++value) {
      const QString key = section.key() + QLatin1Char('/') + value.key();
      if (value->isString()) {
        map.insert(key, value->toString());
      } else if (value->isDouble()) {
        const double d = value->toDouble();
        // Only whole numbers within the qint32 range become Int. For example, 3.0 reads as 3,
        // while 3.5 or 3000000000 stay doubles, which isInt rejects, so a getter replaces them
        // with its default.
        if (d >= -2147483648.0 && d <= 2147483647.0 && std::floor(d) == d) {
          map.insert(key, static_cast<qint32>(d));
        } else {
          map.insert(key, value->toVariant());  // kept, but not a usable integer
        }
      } else {
        map.insert(key, value->toVariant());
      }
    }
  }
  return true;
}

bool writeTyped(QIODevice& device, const QSettings::SettingsMap& map) {
  QJsonObject root;
  for (auto it = map.begin(); it != map.end(); ++it) {
    // The key is split at its last slash, so "Application/Unit" gives section "Application" and
    // name "Unit". A key without a slash goes under an empty section name.
    const qsizetype slash = it.key().lastIndexOf(QLatin1Char('/'));
    const QString section = slash < 0 ? QString() : it.key().left(slash);
    const QString name = slash < 0 ? it.key() : it.key().mid(slash + 1);
    // QJsonObject is a value, so the section is fetched, extended and inserted back at 716.
    // Without that reinsertion, the section's earlier values would be lost.
    QJsonObject values = root.value(section).toObject();
    if (it.value().typeId() == QMetaType::Int) {
      values.insert(name, it.value().toInt());
    } else if (it.value().typeId() == QMetaType::QString) {
      values.insert(name, it.value().toString());
    } else {
      values.insert(name, QJsonValue::fromVariant(it.value()));
    }
    root.insert(section, values);
  }
  // A failed write returns -1, and the false result tells QSettings that saving failed.
  return device.write(QJsonDocument(root).toJson()) >= 0;
}

QSettings::Format typedFormat() {
  // The function-local static registers the format once, so openSettingsStore and
  // setSettingsFolder use the same format id.
  static const QSettings::Format format =
      QSettings::registerFormat(QStringLiteral("json"), readTyped, writeTyped, Qt::CaseSensitive);
  return format;
}
#endif

QString programName() {
  QString name = ThisAppName();
  // ThisAppName always ends in a backslash, which is removed here.
  name.chop(1);  // the trailing "\"
  return name;
}

QString keyOf(const QString& Sect, const QString& Ident) { return Sect + QLatin1Char('/') + Ident; }

bool sectionExists(QSettings& store, const QString& Sect) {
  // Only top-level groups are looked at.
  return store.childGroups().contains(Sect);
}

// A store that is a folder cannot be written at all; the user hears of it once per run, not at
// every read that would write a default. A value the user sets is always told.
QString reportedFolder;

// `defaultOnly`: a read writing back its default, which the user did not ask for.
void writeValue(QSettings& store, const QString& Sect, const QString& Ident, const QVariant& value,
                bool defaultOnly = false) {
  const QString key = keyOf(Sect, Ident);
  const QFileInfo file(store.fileName());
  // A folder in the store's place: a default-writing read stays silent once this path has been
  // reported, while an explicit set always throws.
  if (file.isDir()) {
    if (defaultOnly && reportedFolder == store.fileName()) return;
    reportedFolder = store.fileName();
    throw IoError(QStringLiteral("Cannot write the setting %1 / %2: %3 is a folder, not a "
                                 "settings file; settings are not kept until it is moved away")
                      .arg(Sect, Ident, store.fileName())
                      .toStdString());
  }
  if (store.status() == QSettings::FormatError && file.isFile()) {
    // The defaults are about to replace a file that cannot be read; keep it, since it may hold
    // the user's data folder.
    const QString copy = store.fileName() + QStringLiteral(".damaged");
    // QFile::copy does not overwrite, so an older ".damaged" copy is removed first and the newest
    // unreadable file is the one kept.
    QFile::remove(copy);
    if (!QFile::copy(store.fileName(), copy)) {
      throw IoError(QStringLiteral("Cannot keep a copy of the unreadable settings file %1 as %2")
                        .arg(store.fileName(), copy)
                        .toStdString());
    }
  }
  store.setValue(key, value);
  // sync writes now, so the status checked next reflects this write.
  store.sync();
  if (store.status() == QSettings::FormatError) {
    // The file was unreadable when this accessor opened it, and the accessor keeps saying so even
    // after its write has replaced the file by a good one. A fresh accessor tells whether the
    // value is in the store now.
    const auto fresh = openSettingsStore();
    if (fresh->status() == QSettings::NoError && fresh->value(key) == value) return;
  }
  if (store.status() != QSettings::NoError) {
    throw IoError(
        QStringLiteral("Cannot write the setting %1 / %2 to %3: the settings store is not "
                       "writable")
            .arg(Sect, Ident, store.fileName())
            .toStdString());
  }
}

// The types must match exactly: a stored string "1" is not an Int, so GetRegI and GetRegB treat it
// as missing.
bool isInt(const QVariant& v) { return v.typeId() == QMetaType::Int; }
bool isString(const QVariant& v) { return v.typeId() == QMetaType::QString; }

}  // namespace

// For example, "/usr/bin/hm" gives "hm\" and "hm.v2.exe" gives "hm.v2\": only the last extension
// is dropped.
QString appNameFromPath(const QString& executablePath) {
  QString name = QFileInfo(executablePath).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);
  return name + QLatin1Char('\\');
}

namespace {
QString& settingsProgram() {
  static QString name;
  return name;
}
}  // namespace

void setSettingsProgram(const QString& programName) { settingsProgram() = programName; }

// A name set through setSettingsProgram wins. Without an application object, the fixed name is
// used, since applicationFilePath needs one.
QString ThisAppName() {
  if (!settingsProgram().isEmpty()) return settingsProgram() + QLatin1Char('\\');
  if (!QCoreApplication::instance()) return QStringLiteral("Hollowmere\\");
  return appNameFromPath(QCoreApplication::applicationFilePath());
}

// A new accessor on each call, so every read sees what earlier calls synced.
std::unique_ptr<QSettings> openSettingsStore() {
#ifdef Q_OS_WIN
  return std::make_unique<QSettings>(
      QStringLiteral("HKEY_CURRENT_USER\\Software\\Quorvale\\") + programName(),
      QSettings::NativeFormat);
#else
  return std::make_unique<QSettings>(typedFormat(), QSettings::UserScope,
                                     QStringLiteral("Quorvale"), programName());
#endif
}

void setSettingsFolder(const QString& folder) {
#ifdef Q_OS_WIN
  Q_UNUSED(folder);
#else
  // Only stores opened afterwards use the new folder; on Windows the registry key does not move.
  QSettings::setPath(typedFormat(), QSettings::UserScope, folder);
#endif
}

void SetRegB(const QString& Sect, const QString& Ident, bool Valu) {
  // Booleans are stored as the integers 0 and 1, so GetRegB reads them back through isInt.
  SetRegI(Sect, Ident, Valu ? 1 : 0);
}

void SetRegI(const QString& Sect, const QString& Ident, qint32 Valu) {
  const auto store = openSettingsStore();
  writeValue(*store, Sect, Ident, QVariant::fromValue<qint32>(Valu));
}

void SetRegS(const QString& Sect, const QString& Ident, const QString& Valu) {
  const auto store = openSettingsStore();
  writeValue(*store, Sect, Ident, Valu);
}

bool GetRegB(const QString& Sect, const QString& Ident, bool Valu) {
  const auto store = openSettingsStore();
  // Unlike GetRegI and GetRegS, there is no section check here: any value that is not an Int,
  // absent ones included, gets the default written.
  const QVariant v = store->value(keyOf(Sect, Ident));
  if (isInt(v)) return v.toInt() != 0;
  writeValue(*store, Sect, Ident, QVariant::fromValue<qint32>(Valu ? 1 : 0), true);
  return Valu;
}

qint32 GetRegI(const QString& Sect, const QString& Ident, qint32 Valu) {
  const auto store = openSettingsStore();
  // A missing section returns the default without writing anything.
  if (!sectionExists(*store, Sect)) return Valu;
  const QVariant v = store->value(keyOf(Sect, Ident));
  if (isInt(v)) return v.toInt();
  writeValue(*store, Sect, Ident, QVariant::fromValue<qint32>(Valu), true);
  return Valu;
}

QString GetRegS(const QString& Sect, const QString& Ident, const QString& Valu) {
  const auto store = openSettingsStore();
  // Traced by case: a missing section returns Valu without writing unless Valu is empty. A missing
  // key, a stored empty string or a non-string value all have Valu written and returned.
  QString result = Valu;
  if (sectionExists(*store, Sect)) {
    const QVariant v = store->value(keyOf(Sect, Ident));
    if (!v.isValid()) {
      result.clear();
    } else if (isString(v)) {
      result = v.toString();
    } else {
      writeValue(*store, Sect, Ident, Valu, true);
      return Valu;
    }
  }
  if (result.isEmpty()) {
    writeValue(*store, Sect, Ident, Valu, true);
    return Valu;
  }
  return result;
}

LengthUnit localeUnit(const QLocale& locale) {
  // The C locale counts as inches, whatever measurement system it reports.
  if (locale.language() == QLocale::C) return LengthUnit::Inches;
  return locale.measurementSystem() == QLocale::MetricSystem ? LengthUnit::Millimetres
                                                             : LengthUnit::Inches;
}

LengthUnit defaultUnit() {
  const auto store = openSettingsStore();
  const QVariant v = store->value(keyOf(QStringLiteral("Application"), QStringLiteral("Unit")));
  // An unrecognised symbol falls back to the locale. Nothing is written back, so the stored text
  // stays as it is.
  if (isString(v)) {
    if (const auto unit = unitFromSymbol(v.toString().toStdString())) return *unit;
  }
  return localeUnit(QLocale());
}

void setDefaultUnit(LengthUnit unit) {
  const std::string_view symbol = unitSymbol(unit);
  // Saved as the unit's symbol text, which defaultUnit reads back as a string.
  SetRegS(QStringLiteral("Application"), QStringLiteral("Unit"),
          QString::fromLatin1(symbol.data(), static_cast<qsizetype>(symbol.size())));
}

}  // namespace hm
