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
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>

#include <sodium.h>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#else
#include <io.h>
#endif
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <memory>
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
const QString kNotAVersion = QStringLiteral(
    "Downloaded Version Control Info names no version of four numbers from 0 to 9999");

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

void closeFd(int fd) {
#ifndef Q_OS_WIN
  if (fd >= 0) ::close(fd);
#else
  if (fd >= 0) ::_close(fd);
#endif
}

// Whether two descriptors reach the same file.
bool sameFile(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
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
    // Four digits at most, nothing else: a sign, a space or a fifth digit would no longer compare
    // as text ("-1" would sort above "4", "10000" below "9999").
    const QString& field = fields[i];
    if (field.isEmpty() || field.size() > 4 ||
        !std::all_of(field.begin(), field.end(),
                     [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); })) {
      return std::nullopt;
    }
    out << field.rightJustified(4, QLatin1Char('0'));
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

// A file of the work folder, made new and held open with the folder it lies in: nothing that
// happens to the folders on the way changes what is written, read or deleted.
struct WorkFile {
  HeldFolder folder;
  QString name;
  int fd = -1;

  WorkFile() = default;
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;
  ~WorkFile() { closeFd(fd); }

  // Made in the work folder, what lay there under that name removed; nothing when it cannot be.
  static std::unique_ptr<WorkFile> make(const QString& name) {
    std::optional<HeldFolder> folder = HeldFolder::open(TEMPBASE, workFolderParts(), true);
    if (!folder) return nullptr;
    auto file = std::make_unique<WorkFile>();
    file->folder = std::move(*folder);
    file->name = name;
    file->fd = file->folder.createFile(name);
    if (file->fd < 0) return nullptr;
    return file;
  }
  // Closed and deleted, once: the name may belong to a newer file afterwards.
  void discard() {
    closeFd(fd);
    fd = -1;
    if (!discarded) folder.remove(name);
    discarded = true;
  }
  bool discarded = false;
};

// Keeps a check's file while its download runs; the file goes with it when the menu item (and
// with it the download) goes first.
class CheckKeeper final : public QObject {
 public:
  CheckKeeper(QObject& parent, std::shared_ptr<WorkFile> file)
      : QObject(&parent), file_(std::move(file)) {}
  ~CheckKeeper() override { file_->discard(); }
  CheckKeeper(const CheckKeeper&) = delete;
  CheckKeeper& operator=(const CheckKeeper&) = delete;

 private:
  std::shared_ptr<WorkFile> file_;
};

// Up to `max` bytes of the open file from its start; nothing when it cannot be read.
std::optional<QByteArray> readFrom(int fd, std::int64_t max) {
  QFile file;
  if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) ||
      !file.seek(0)) {
    return std::nullopt;
  }
  QByteArray bytes = file.read(max);
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes;
}

// A download into an open file that holds up the caller (not the user's input, which waits).
std::optional<QString> downloadInto(const QString& url, int fd, std::int64_t maxBytes) {
  std::optional<QString> result;
  bool over = false;
  QEventLoop loop;
  QObject context;
  services().http->downloadIntoLater(url, fd, maxBytes, context, {},
                                     [&](const std::optional<QString>& failure) {
                                       result = failure;
                                       over = true;
                                       loop.quit();
                                     });
  if (!over) loop.exec(QEventLoop::ExcludeUserInputEvents);
  return result;
}

// Steps 1 and 2 of the check: the work folder, made private, the addresses and the new file the
// version file goes into. Nothing after the failure was reported.
std::shared_ptr<WorkFile> prepareCheck(bool alwaysWarn) {
  std::shared_ptr<WorkFile> file = WorkFile::make(THISAPP + QStringLiteral(".txt"));
  if (!file) {
    reportTwice(kFindUpdate, QStringLiteral("Unable to allocate Temp Folder"), alwaysWarn);
    return nullptr;
  }
  // Kept in the settings for the maker's other programs; the check itself does not use it.
  GetRegI(QStringLiteral("Application"), QStringLiteral("Nets"), 0);
  URL = updateUrl() + THISAPP + QStringLiteral("/refs/heads/main/") + THISAPP +
        QStringLiteral(".txt");
  TEMPVER = TEMPFLD + file->name;
  return file;
}

// The steps after the download: read the file, compare, set the menu item.
bool finishCheck(QAction* menuItem, const std::optional<QString>& failure, bool alwaysWarn,
                 WorkFile& file) {
  if (failure) {
    file.discard();
    customErr(kPrivs, kFindUpdate, QStringLiteral("Unable to Fetch Version Control Info"),
              alwaysWarn);
    LogError(kPrivs, kFindUpdate,
             QStringLiteral("SimpleGet.URL failure: Unable to Fetch Version Control Info"), false);
    return false;
  }

  bool result = false;
  // Read through the file the download wrote, never something put in its place.
  const std::optional<QByteArray> bytes = readFrom(file.fd, kVersionFileMaxBytes + 1);
  file.discard();
  // An unreadable download ends the check without a word.
  if (bytes) {
    const VersionInfo info = parseVersionInfo(*bytes);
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
        // Nothing is announced; the entry tells why, should the user ask.
        LogError(kPrivs, kFindUpdate, kNotAVersion, false);
        break;
    }
  }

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
  std::shared_ptr<WorkFile> file;
  std::vector<std::function<void(bool)>> waiting;
};
RunningCheck runningCheck;

}  // namespace

bool FindUpdate(QAction* menuItem) {
  if (updateUrl().isEmpty()) return false;  // this copy has no update source: nothing to check
  const std::shared_ptr<WorkFile> file = prepareCheck(true);
  if (!file) return false;
  const std::optional<QString> failure = downloadInto(URL, file->fd, kVersionFileMaxBytes);
  return finishCheck(menuItem, failure, true, *file);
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
  if (updateUrl().isEmpty() || !menuItem) {
    if (done) done(false);
    return;
  }
  check.file = prepareCheck(alwaysWarn);
  if (!check.file) {
    if (done) done(false);
    return;
  }
  check.running = true;
  check.alwaysWarn = alwaysWarn;
  check.item = menuItem;
  if (done) check.waiting.push_back(std::move(done));
  // Tied to the menu item: when the window goes, the download and its file go with it and nobody
  // is called.
  auto* keeper = new CheckKeeper(*menuItem, check.file);
  services().http->downloadIntoLater(
      URL, check.file->fd, kVersionFileMaxBytes, *keeper, {},
      [keeper](const std::optional<QString>& failure) {
        keeper->deleteLater();
        RunningCheck finished = std::move(runningCheck);
        runningCheck = RunningCheck{};
        if (!finished.item || !finished.file) return;
        const bool found = finishCheck(finished.item, failure, finished.alwaysWarn, *finished.file);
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

namespace {

// Whether the signature holds for the installer's bytes read from `device`.
bool verifyBytes(QIODevice& device, const QString& versionLine, const QString& installerName,
                 const QString& signatureBase64, const QString& publicKeyBase64) {
  if (sodium_init() < 0) return false;
  const std::optional<QByteArray> key = fromBase64(publicKeyBase64, crypto_sign_PUBLICKEYBYTES);
  const std::optional<QByteArray> signature = fromBase64(signatureBase64, crypto_sign_BYTES);
  if (!key || !signature) return false;
  QCryptographicHash sha(QCryptographicHash::Sha256);
  if (!sha.addData(&device)) return false;
  const QByteArray message = signedText(versionLine, installerName, sha.result());
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->constData()),
                                     reinterpret_cast<const unsigned char*>(message.constData()),
                                     static_cast<unsigned long long>(message.size()),
                                     reinterpret_cast<const unsigned char*>(key->constData())) == 0;
}

// The installer that was downloaded and proven, held open read-only until it is started: the
// file that was checked is the one that runs, whatever is renamed meanwhile.
int heldInstaller = -1;

// One installer download, tied to the context it was started for. Dropped before it ends (the
// context went, or the user cancelled), it deletes the partial file.
class InstallerDownload final : public QObject {
 public:
  InstallerDownload(QObject& context, std::unique_ptr<WorkFile> file,
                    std::function<void(InstallerFetch)> done)
      : QObject(&context), file_(std::move(file)), done_(std::move(done)) {
    // A check that answers while the installer downloads must not change what it is checked
    // against.
    version_ = REPOLINE;
    name_ = REPOINS;
    signature_ = REPOSIG;
  }
  ~InstallerDownload() override {
    if (!settled_) file_->discard();
  }
  InstallerDownload(const InstallerDownload&) = delete;
  InstallerDownload& operator=(const InstallerDownload&) = delete;

  int fd() const { return file_->fd; }

  void arrived(const std::optional<QString>& failure) {
    settled_ = true;
    const InstallerFetch result = settle(failure);
    // `done` may end the context; this object must outlive the call.
    setParent(nullptr);
    deleteLater();
    const std::function<void(InstallerFetch)> done = std::move(done_);
    if (done) done(result);
  }

 private:
  InstallerFetch settle(const std::optional<QString>& failure) {
    if (failure) {
      file_->discard();
      return InstallerFetch::Failed;
    }
    // The download's own descriptor writes; an installer still open for writing cannot be
    // started. The same file is opened again for reading, proven the same by its identity.
    const int reading = file_->folder.openFile(file_->name);
    if (reading < 0 || !sameFile(reading, file_->fd)) {
      closeFd(reading);
      file_->discard();
      return InstallerFetch::Failed;
    }
    closeFd(file_->fd);
    file_->fd = -1;
    if (!UPDATEKEY.isEmpty()) {
      QFile device;
      const bool proven =
          device.open(reading, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) &&
          verifyBytes(device, version_, name_, signature_, UPDATEKEY);
      device.close();
      if (!proven) {
        closeFd(reading);
        file_->discard();  // nothing unproven is left lying where it could be started
        return InstallerFetch::SignatureRefused;
      }
    }
#ifndef Q_OS_WIN
    // A download arrives without the execute bit, and the installer is there to be started; it is
    // not to be changed any more.
    ::fchmod(reading, S_IRUSR | S_IXUSR);
#endif
    heldInstaller = reading;
    return InstallerFetch::Ready;
  }

  std::unique_ptr<WorkFile> file_;
  std::function<void(InstallerFetch)> done_;
  QString version_;
  QString name_;
  QString signature_;
  bool settled_ = false;
};

}  // namespace

bool verifyInstaller(const QString& path, const QString& versionLine, const QString& installerName,
                     const QString& signatureBase64, const QString& publicKeyBase64) {
  QFile file;
  if (!openRegularFile(file, path)) return false;
  return verifyBytes(file, versionLine, installerName, signatureBase64, publicKeyBase64) &&
         file.error() == QFileDevice::NoError;
}

void forgetInstaller() {
  closeFd(heldInstaller);
  heldInstaller = -1;
}

QString installerProgram() {
  if (heldInstaller < 0) return {};
#ifndef Q_OS_WIN
  // The installer is started next: its descriptor is handed on to the program that runs it.
  const int flags = ::fcntl(heldInstaller, F_GETFD);
  if (flags >= 0) ::fcntl(heldInstaller, F_SETFD, flags & ~FD_CLOEXEC);
#ifdef Q_OS_LINUX
  return QStringLiteral("/proc/self/fd/%1").arg(heldInstaller);
#else
  return QStringLiteral("/dev/fd/%1").arg(heldInstaller);
#endif
#else
  return TEMPINS;
#endif
}

void fetchInstallerLater(QObject& context, const Http::Progress& progress,
                         std::function<void(InstallerFetch)> done) {
  forgetInstaller();
  // The name is one path segment of the address: "#", "?", "%" and spaces are part of it.
  URL = URL.left(URL.lastIndexOf(QLatin1Char('/')) + 1) +
        QString::fromLatin1(QUrl::toPercentEncoding(REPOINS));
  TEMPINS = TEMPFLD + REPOINS;
  std::unique_ptr<WorkFile> file;
  // The folder is checked again, from the root down: only a folder nobody else can write to keeps
  // the installer that is checked the very one that is started.
  if (installerNameAcceptable(REPOINS)) file = WorkFile::make(REPOINS);
  if (!file) {
    if (done) done(InstallerFetch::Failed);
    return;
  }
  auto* download = new InstallerDownload(context, std::move(file), std::move(done));
  services().http->downloadIntoLater(
      URL, download->fd(), kInstallerMaxBytes, *download, progress,
      [download](const std::optional<QString>& failure) { download->arrived(failure); });
}

InstallerFetch fetchInstaller(const Http::Progress& progress) {
  std::optional<InstallerFetch> result;
  QEventLoop loop;
  QObject context;
  fetchInstallerLater(context, progress, [&](InstallerFetch fetched) {
    result = fetched;
    loop.quit();
  });
  if (!result) loop.exec(QEventLoop::ExcludeUserInputEvents);
  return *result;
}

bool ExecUpdate() { return fetchInstaller(Http::Progress()) == InstallerFetch::Ready; }

}  // namespace hm
