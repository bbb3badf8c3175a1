#include "update_check.h"

#include "core/build_settings.h"
#include "core/com_state.h"
#include "core/settings_store.h"
#include "platform/private_files.h"
#include "platform/services.h"
#include "support/error_log.h"

#include <QAction>
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace hm {

QString THISAPP;
QString THISVER;
QString TEMPFLD;
QString TEMPBASE;
QString URL;
QString TEMPVER;
QString REPOVER;
QString REPOLINE;
QString REPOINS;
QString REPOSIG;
QString TEMPINS;
QString UPDATEKEY;

const QString kUpdateAvailable = QStringLiteral("Update available - click to download");

namespace {

const QString kPrivs = QStringLiteral("qvl_privs");
const QString kFindUpdate = QStringLiteral("FindUpdate");
const QString kUnprocessable = QStringLiteral("Unable to process Downloaded Version Control Info");

// Failures warned about in this run. The check runs at every return to the project window; an
// offline user would otherwise be warned each time.
QSet<QString> warnedAlready;

// CustomErr, with the warning left out when the same failure was warned about before in this run
// and the user did not ask. The entry is logged either way.
void customErr(const QString& unit, const QString& section, const QString& message,
               bool alwaysWarn) {
  const QString key = unit + QLatin1Char(' ') + section + QLatin1Char(' ') + message;
  if (alwaysWarn || !warnedAlready.contains(key)) {
    warnedAlready.insert(key);
    CustomErr(unit, section, message);
  } else {
    LogError(unit, section, message, false);
  }
}

// Warned about and logged by CustomErr, then logged once more by the routine itself.
void reportTwice(const QString& section, const QString& message, bool alwaysWarn = true) {
  customErr(kPrivs, section, message, alwaysWarn);
  LogError(kPrivs, section, message, false);
}

QStringList workFolderParts() { return {QStringLiteral("Quorvale"), THISAPP}; }

// The lines of a text: a final line end adds no line.
QStringList textLines(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = t.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

std::optional<QByteArray> fromBase64(const QString& text, qsizetype size) {
  const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != size) return std::nullopt;
  return decoded.decoded;
}

}  // namespace

std::optional<QString> FmtVersion(const QString& AVERSION) {
  QStringList fields = AVERSION.split(QLatin1Char('.'));
  while (fields.size() < 4) fields.append(QString());
  QStringList out;
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    const int n = fields[i].toInt(&ok, 10);
    if (!ok) return std::nullopt;
    // n + 10000 without its first digit: four digits for 0 to 9999.
    out << QString::number(static_cast<qint64>(n) + 10000).mid(1);
  }
  return out.join(QLatin1Char('.'));
}

VersionInfo parseVersionInfo(const QByteArray& bytes) {
  QStringDecoder decode(QStringDecoder::Utf8);
  const QStringList lines = textLines(decode(bytes));
  VersionInfo info;
  if (lines.size() < 2) return info;
  const std::optional<QString> published = FmtVersion(lines[0]);
  if (!published) {
    info.status = VersionInfo::Status::NotAVersion;
    return info;
  }
  if (!installerNameAcceptable(lines[1])) return info;
  info.status = VersionInfo::Status::Ok;
  info.version = *published;
  info.published = lines[0];
  info.installer = lines[1];
  info.signature = lines.value(2).trimmed();
  return info;
}

bool InitAll(QAction* menuItem) {
  const QString sep = QDir::separator();
  QString label = QStringLiteral("MenuItem initialization fault");
  bool ok = menuItem != nullptr;
  if (ok) {
    menuItem->setText(QString());
    label = QStringLiteral("Application name is unknown");
    THISAPP = ThisAppName();
    THISAPP.chop(1);  // the trailing "\"
    ok = !THISAPP.isEmpty();
  }
  if (ok) {
    label = QStringLiteral("Version Control calculation failed");
    const std::optional<QString> running = FmtVersion(COM_APPVERSION);
    ok = running.has_value();
    if (ok) THISVER = *running;
  }
  if (ok) {
    label = QStringLiteral("TMP Environment variable not found");
    // Where TMP is not set, the user's own cache folder stands in: the system's temporary folder
    // is shared with every other user of the computer.
    const std::optional<QString> tmp = services().environment->value(QStringLiteral("TMP"));
    TEMPBASE = tmp && !tmp->isEmpty() ? *tmp
                                      : QDir::toNativeSeparators(QStandardPaths::writableLocation(
                                            QStandardPaths::GenericCacheLocation));
    TEMPFLD = TEMPBASE + sep + QStringLiteral("Quorvale") + sep + THISAPP + sep;
    UPDATEKEY = updateKey();
  }
  if (!ok) {
    reportTwice(QStringLiteral("InitAll"), label);
    return false;
  }
  return true;
}

namespace {

// Steps 1 and 2 of the check: the work folder, made private, and the addresses. False after the
// failure was reported.
bool prepareCheck(bool alwaysWarn) {
  if (!makePrivateFolder(TEMPBASE, workFolderParts())) {
    reportTwice(kFindUpdate, QStringLiteral("Unable to allocate Temp Folder"), alwaysWarn);
    return false;
  }
  // Kept in the settings for the maker's other programs; the check itself does not use it.
  GetRegI(QStringLiteral("Application"), QStringLiteral("Nets"), 0);
  URL = updateUrl() + THISAPP + QStringLiteral("/refs/heads/main/") + THISAPP +
        QStringLiteral(".txt");
  TEMPVER = TEMPFLD + THISAPP + QStringLiteral(".txt");
  return true;
}

// The steps after the download: read the file, compare, set the menu item.
bool finishCheck(QAction* menuItem, const std::optional<QString>& failure, bool alwaysWarn) {
  if (failure) {
    customErr(kPrivs, kFindUpdate, QStringLiteral("Unable to Fetch Version Control Info"),
              alwaysWarn);
    LogError(kPrivs, kFindUpdate,
             QStringLiteral("SimpleGet.URL failure: Unable to Fetch Version Control Info"), false);
    return false;
  }

  bool result = false;
  QFile file;
  QByteArray bytes;
  // Only the regular file that the download made is read, never something put in its place.
  bool readable = openRegularFile(file, TEMPVER);
  if (readable) {
    bytes = file.read(kVersionFileMaxBytes + 1);
    readable = file.error() == QFileDevice::NoError;
    file.close();
  }
  // An unreadable download ends the check without a word.
  if (readable) {
    const VersionInfo info = parseVersionInfo(bytes);
    switch (info.status) {
      case VersionInfo::Status::Ok:
        result = true;
        REPOVER = info.version;
        REPOLINE = info.published;
        REPOINS = info.installer;
        REPOSIG = info.signature;
        break;
      case VersionInfo::Status::Unprocessable:
        reportTwice(kFindUpdate, kUnprocessable, alwaysWarn);
        break;
      case VersionInfo::Status::NotAVersion:
        break;  // a first line that is not a version ends the check without a word
    }
  }
  QFile::remove(TEMPVER);

  if (result && REPOVER > THISVER) {
    menuItem->setText(kUpdateAvailable);
    return true;
  }
  menuItem->setText(QString());
  return false;
}

// The check that FindUpdateLater started and is waiting for, with everyone waiting for its answer.
struct RunningCheck {
  bool running = false;
  bool alwaysWarn = false;
  QPointer<QAction> item;
  std::vector<std::function<void(bool)>> waiting;
};
RunningCheck runningCheck;

}  // namespace

bool FindUpdate(QAction* menuItem) {
  if (updateUrl().isEmpty()) return false;  // this copy has no update source: nothing to check
  if (!prepareCheck(true)) return false;
  const std::optional<QString> failure =
      services().http->download(URL, TEMPVER, kVersionFileMaxBytes);
  return finishCheck(menuItem, failure, true);
}

void FindUpdateLater(QAction* menuItem, bool alwaysWarn, std::function<void(bool)> done) {
  RunningCheck& check = runningCheck;
  if (check.running && check.item) {
    // One check at a time: the work folder and the addresses belong to it. The new caller gets
    // the same answer, and its wish to hear about a failure counts.
    check.alwaysWarn = check.alwaysWarn || alwaysWarn;
    if (done) check.waiting.push_back(std::move(done));
    return;
  }
  check = RunningCheck{};
  if (updateUrl().isEmpty() || !menuItem || !prepareCheck(alwaysWarn)) {
    if (done) done(false);
    return;
  }
  check.running = true;
  check.alwaysWarn = alwaysWarn;
  check.item = menuItem;
  if (done) check.waiting.push_back(std::move(done));
  // Tied to the menu item: when the window goes, the download goes with it and nobody is called.
  services().http->downloadLater(
      URL, TEMPVER, kVersionFileMaxBytes, *menuItem, [](const std::optional<QString>& failure) {
        RunningCheck finished = std::move(runningCheck);
        runningCheck = RunningCheck{};
        if (!finished.item) return;
        const bool found = finishCheck(finished.item, failure, finished.alwaysWarn);
        for (const auto& waiting : finished.waiting) waiting(found);
      });
}

bool updateCheckRunning() { return runningCheck.running && runningCheck.item; }

void forgetUpdateWarnings() { warnedAlready.clear(); }

bool installerNameAcceptable(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String(".."))) {
    return false;
  }
  return std::none_of(name.begin(), name.end(), [](QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
           c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control;
  });
}

QByteArray signedText(const QString& versionLine, const QString& installerName,
                      const QByteArray& installerSha256) {
  return versionLine.toUtf8() + '\n' + installerName.toUtf8() + '\n' + installerSha256.toHex();
}

bool verifyInstaller(const QString& path, const QString& versionLine, const QString& installerName,
                     const QString& signatureBase64, const QString& publicKeyBase64) {
  if (sodium_init() < 0) return false;
  const std::optional<QByteArray> key = fromBase64(publicKeyBase64, crypto_sign_PUBLICKEYBYTES);
  const std::optional<QByteArray> signature = fromBase64(signatureBase64, crypto_sign_BYTES);
  if (!key || !signature) return false;
  QFile file;
  if (!openRegularFile(file, path)) return false;
  QCryptographicHash sha(QCryptographicHash::Sha256);
  if (!sha.addData(&file) || file.error() != QFileDevice::NoError) return false;
  const QByteArray message = signedText(versionLine, installerName, sha.result());
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->constData()),
                                     reinterpret_cast<const unsigned char*>(message.constData()),
                                     static_cast<unsigned long long>(message.size()),
                                     reinterpret_cast<const unsigned char*>(key->constData())) == 0;
}

InstallerFetch fetchInstaller(const Http::Progress& progress) {
  // The name is one path segment of the address: "#", "?", "%" and spaces are part of it.
  URL = URL.left(URL.lastIndexOf(QLatin1Char('/')) + 1) +
        QString::fromLatin1(QUrl::toPercentEncoding(REPOINS));
  TEMPINS = TEMPFLD + REPOINS;
  if (!installerNameAcceptable(REPOINS)) return InstallerFetch::Failed;
  // The folder is checked again: only a folder nobody else can write keeps the installer that is
  // checked the very one that is started.
  if (!makePrivateFolder(TEMPBASE, workFolderParts())) return InstallerFetch::Failed;
  // A check that answers while the installer downloads must not change what it is checked against.
  const QString version = REPOLINE;
  const QString name = REPOINS;
  const QString signature = REPOSIG;
  const QString installer = TEMPINS;
  if (services().http->download(URL, installer, kInstallerMaxBytes, progress)) {
    return InstallerFetch::Failed;
  }
  TEMPINS = installer;
  if (!UPDATEKEY.isEmpty() && !verifyInstaller(TEMPINS, version, name, signature, UPDATEKEY)) {
    QFile::remove(TEMPINS);  // nothing unproven is left lying where it could be started
    return InstallerFetch::SignatureRefused;
  }
#ifndef Q_OS_WIN
  // A download arrives without the execute bit, and the installer is there to be started; it is
  // not to be changed any more.
  QFile::setPermissions(TEMPINS, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
#endif
  return InstallerFetch::Ready;
}

bool ExecUpdate() { return fetchInstaller(Http::Progress()) == InstallerFetch::Ready; }

}  // namespace hm
