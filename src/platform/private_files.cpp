#include "private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace hm {
namespace {

#ifndef Q_OS_WIN
// Nobody but this user (or the system) may be able to rename or replace what is in the folder.
bool trustedBase(const QByteArray& path) {
  struct stat st {};
  if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return false;
  const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  return !othersWrite || (st.st_mode & S_ISVTX) != 0;
}

// A folder itself (not a link), of this user, that nobody else can write to.
bool trustedOwnFolder(const QByteArray& path) {
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
#endif

std::optional<QString> walk(const QString& base, const QStringList& parts, bool make) {
  if (base.isEmpty()) return std::nullopt;
  if (make && !QDir().mkpath(base)) return std::nullopt;
  // The base is taken as it really is: a link in TMP itself is the user's own choice.
  QString path = QFileInfo(base).canonicalFilePath();
  if (path.isEmpty()) return std::nullopt;
#ifndef Q_OS_WIN
  if (!trustedBase(QFile::encodeName(path))) return std::nullopt;
#endif
  for (const QString& part : parts) {
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") ||
        part.contains(QLatin1Char('/')) || part.contains(QDir::separator())) {
      return std::nullopt;
    }
    path += QLatin1Char('/') + part;
#ifndef Q_OS_WIN
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (make && ::lstat(native.constData(), &st) != 0 && errno == ENOENT) {
      // Another user cannot have made it in between unnoticed: the check below follows.
      if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    }
    if (!trustedOwnFolder(native)) return std::nullopt;
#else
    if (make && !QDir().mkpath(path)) return std::nullopt;
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink()) return std::nullopt;
#endif
  }
  return QDir::toNativeSeparators(path) + QDir::separator();
}

}  // namespace

std::optional<QString> makePrivateFolder(const QString& base, const QStringList& parts) {
  return walk(base, parts, true);
}

bool privateFolderStill(const QString& base, const QStringList& parts) {
  return walk(base, parts, false).has_value();
}

bool openNewFile(QFile& file, const QString& path) {
#ifndef Q_OS_WIN
  const QByteArray native = QFile::encodeName(path);
  if (::unlink(native.constData()) != 0 && errno != ENOENT) return false;
  const int fd =
      ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  file.setFileName(path);
  if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return false;
  }
  return true;
#else
  if (QFileInfo(path).isSymLink() || QFileInfo::exists(path)) QFile::remove(path);
  file.setFileName(path);
  return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
#endif
}

bool openRegularFile(QFile& file, const QString& path) {
#ifndef Q_OS_WIN
  const QByteArray native = QFile::encodeName(path);
  // Non-blocking, so that a pipe in its place cannot stall the open.
  const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  file.setFileName(path);
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return false;
  }
  return true;
#else
  if (!isRegularFileNotLink(path)) return false;
  file.setFileName(path);
  return file.open(QIODevice::ReadOnly);
#endif
}

std::optional<QString> writeWholeFile(const QString& path, const QByteArray& bytes) {
  // QSaveFile would follow a link and replace the file it points to.
  if (isSomethingElseThanAFile(path)) {
    return QStringLiteral("Cannot write %1: something else than a file is in its place").arg(path);
  }
  QSaveFile file(path);
  // The write is only buffered; a full disk shows when it is flushed.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
      !file.commit()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return QStringLiteral("Cannot write %1: %2").arg(path, reason);
  }
  return std::nullopt;
}

bool isRegularFileNotLink(const QString& path) {
  const QFileInfo info(path);
  return !info.isSymLink() && info.isFile();
}

bool isSomethingElseThanAFile(const QString& path) {
  const QFileInfo info(path);
  if (info.isSymLink()) return true;  // dangling links included
  return info.exists() && !info.isFile();
}

}  // namespace hm
