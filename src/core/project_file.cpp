#include "project_file.h"

#include "platform/errors.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#endif

namespace hm {
namespace {

[[noreturn]] void fail(const QString& what, const QFile& file, const QString& reason) {
  throw IoError(QStringLiteral("%1 %2: %3")
                    .arg(what, QDir::toNativeSeparators(file.fileName()), reason)
                    .toStdString());
}

// Forces what was written onto the disk, so that "saved" survives a crash or a power cut.
void syncToDisk(QFile& file) {
#ifdef Q_OS_WIN
  if (_commit(file.handle()) != 0)
    fail(QStringLiteral("Cannot save"), file, QStringLiteral("flush failed"));
#elif defined(Q_OS_MACOS)
  if (::fsync(file.handle()) != 0)
    fail(QStringLiteral("Cannot save"), file, QString::fromLocal8Bit(std::strerror(errno)));
#else
  if (::fdatasync(file.handle()) != 0) {
    fail(QStringLiteral("Cannot save"), file, QString::fromLocal8Bit(std::strerror(errno)));
  }
#endif
}

void seekStart(QFile& file) {
  if (!file.seek(0)) fail(QStringLiteral("Cannot position in"), file, file.errorString());
}

}  // namespace

void ProjectFile::writeRecord(QFile& file, const COM_BINREC& record, const RecordBytes& base) {
  const RecordBytes bytes = serialiseRecord(record, base);
  seekStart(file);
  const qint64 written = file.write(reinterpret_cast<const char*>(bytes.data()), kRecordSize);
  if (written != static_cast<qint64>(kRecordSize) || !file.flush()) {
    fail(QStringLiteral("Cannot write"), file, file.errorString());
  }
  if (&file == &file_) read_ = bytes;
}

void ProjectFile::create(const QString& path, const COM_BINREC& record) {
  close();
  QFile file(path);
  // A link, dangling or not, would take the record to wherever it points, outside the data folder.
  if (QFileInfo(path).isSymLink()) {
    fail(QStringLiteral("Cannot create"), file,
         QStringLiteral("a link of that name is in the way"));
  }
  const bool existed = file.exists();
  // NewOnly creates without following a link that appears meanwhile.
  const QIODevice::OpenMode mode = existed ? QIODevice::WriteOnly | QIODevice::Truncate
                                           : QIODevice::WriteOnly | QIODevice::NewOnly;
  if (!file.open(mode | QIODevice::Unbuffered)) {
    fail(QStringLiteral("Cannot create"), file, file.errorString());
  }
  try {
    writeRecord(file, record, RecordBytes{});
    syncToDisk(file);
  } catch (...) {
    // A file made here that never got its record (a full disk) would pass for a project, and
    // its name could not be used again.
    file.close();
    if (!existed) file.remove();
    throw;
  }
  file.close();
  if (file.error() != QFileDevice::NoError) {
    fail(QStringLiteral("Cannot close"), file, file.errorString());
  }
}

void ProjectFile::open(const QString& path) {
  close();
  file_.setFileName(path);
  read_ = RecordBytes{};
  // ExistingOnly: opening never creates a project that the folder does not hold.
  if (!file_.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered)) {
    fail(QStringLiteral("Cannot open"), file_, file_.errorString());
  }
#ifndef Q_OS_WIN
  struct stat opened {};
  if (::fstat(file_.handle(), &opened) != 0) {
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    file_.close();
    fail(QStringLiteral("Cannot open"), file_, reason);
  }
  device_ = opened.st_dev;
  inode_ = opened.st_ino;
#endif
}

void ProjectFile::checkStillAtPath() {
#ifndef Q_OS_WIN
  struct stat now {};
  if (::stat(QFile::encodeName(file_.fileName()).constData(), &now) != 0 || now.st_dev != device_ ||
      now.st_ino != inode_) {
    fail(QStringLiteral("Cannot write"), file_,
         QStringLiteral("the file has been removed or replaced since it was opened"));
  }
#endif
}

void ProjectFile::load(COM_BINREC& record) {
  if (!file_.isOpen())
    fail(QStringLiteral("Cannot read"), file_, QStringLiteral("the file is not open"));
  seekStart(file_);
  RecordBytes bytes{};
  const qint64 got = file_.read(reinterpret_cast<char*>(bytes.data()), kRecordSize);
  if (got < 0) fail(QStringLiteral("Cannot read"), file_, file_.errorString());
  if (got != static_cast<qint64>(kRecordSize)) {
    fail(QStringLiteral("Cannot read"), file_,
         QStringLiteral("the file is shorter than one project record (%1 of %2 bytes)")
             .arg(got)
             .arg(kRecordSize));
  }
  record = deserialiseRecord(bytes);
  read_ = bytes;
  seekStart(file_);
}

void ProjectFile::store(const COM_BINREC& record) {
  if (!file_.isOpen())
    fail(QStringLiteral("Cannot write"), file_, QStringLiteral("the file is not open"));
  checkStillAtPath();
  writeRecord(file_, record, read_);
  // Reported as saved only once it is on the disk.
  syncToDisk(file_);
  seekStart(file_);
}

void ProjectFile::storeAndClose(const COM_BINREC& record) {
  if (!file_.isOpen())
    fail(QStringLiteral("Cannot write"), file_, QStringLiteral("the file is not open"));
  checkStillAtPath();
  writeRecord(file_, record, read_);
  syncToDisk(file_);
  file_.close();
  if (file_.error() != QFileDevice::NoError) {
    fail(QStringLiteral("Cannot close"), file_, file_.errorString());
  }
}

void ProjectFile::close() {
  if (file_.isOpen()) file_.close();
}

bool ProjectFile::remove(const QString& path) { return QFile::remove(path); }

QString projectLockPath(const QString& projectPath) {
  const QFileInfo project(projectPath);
  return project.dir().filePath(QLatin1Char('.') + project.fileName() + QStringLiteral(".lock"));
}

namespace {

// A copy that is taking a lock writes its owner right after making the file; a lock without a
// readable owner is left alone for this long, then counts as a crashed copy's.
constexpr qint64 kLockBeingWrittenMs = 5000;

// Clears the way for a lock that no running copy can hold: a link in its place (never followed,
// whatever it points to), or a file whose owner cannot be read (what a power cut right after
// making it leaves). A lock with a readable owner is left to QLockFile, which takes it over only
// when that owner is no longer running.
void clearUnownedLock(QLockFile& lock, const QString& path) {
  const QFileInfo info(path);
  if (info.isSymLink()) {
    QFile::remove(path);  // removes the link itself
    return;
  }
  if (!info.isFile()) return;
  qint64 pid = 0;
  QString host;
  QString app;
  if (lock.getLockInfo(&pid, &host, &app) && pid > 0) return;
  const QDateTime changed = info.lastModified();
  if (changed.isValid() &&
      changed.msecsTo(QDateTime::currentDateTime()) < kLockBeingWrittenMs) {
    return;
  }
  QFile::remove(path);
}

}  // namespace

std::unique_ptr<QLockFile> lockProject(const QString& projectPath) {
  const QString path = projectLockPath(projectPath);
  auto lock = std::make_unique<QLockFile>(path);
  // Only a dead owner makes a lock stale: a project may stay open for days.
  lock->setStaleLockTime(0);
  clearUnownedLock(*lock, path);
  if (!lock->tryLock(0) && lock->error() == QLockFile::LockFailedError) return nullptr;
  return lock;
}

}  // namespace hm
