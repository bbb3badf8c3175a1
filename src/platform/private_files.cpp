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
#ifndef Q_OS_WIN
  // Every folder above the base counts too: whoever may rename one of them could swap the base.
  if (!HeldFolder::open(base, parts, false)) return std::nullopt;
#endif
  return QDir::toNativeSeparators(path) + QDir::separator();
}

#ifndef Q_OS_WIN
// A folder on the way to the base: of this user or of the system, and nobody else can rename or
// replace what is in it.
bool trustedOnTheWay(const struct stat& st) {
  if (!S_ISDIR(st.st_mode)) return false;
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return false;
  const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  return !othersWrite || (st.st_mode & S_ISVTX) != 0;
}

bool trustedOwn(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Steps from `dir` into its folder `name`, never through a link, and closes `dir`. -1 (with `dir`
// closed) when there is no such folder or it fails `trusted`.
int stepInto(int dir, const QByteArray& name, bool make, bool (*trusted)(const struct stat&)) {
  int next = ::openat(dir, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (next < 0 && errno == ENOENT && make) {
    if (::mkdirat(dir, name.constData(), 0700) == 0 || errno == EEXIST) {
      next = ::openat(dir, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
  }
  ::close(dir);
  if (next < 0) return -1;
  struct stat st {};
  if (::fstat(next, &st) != 0 || !trusted(st)) {
    ::close(next);
    return -1;
  }
  return next;
}

bool plainPart(const QString& part) {
  return !part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..") &&
         !part.contains(QLatin1Char('/'));
}
#endif

}  // namespace

HeldFolder::~HeldFolder() {
#ifndef Q_OS_WIN
  if (fd_ >= 0) ::close(fd_);
#endif
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
  if (this != &other) {
    HeldFolder gone(std::move(*this));
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

std::optional<HeldFolder> HeldFolder::open(const QString& base, const QStringList& parts,
                                           bool make) {
#ifndef Q_OS_WIN
  if (base.isEmpty()) return std::nullopt;
  if (make && !QDir().mkpath(base)) return std::nullopt;
  // Links in the base itself are the user's own choice; from its real place on, every step counts.
  const QString real = QFileInfo(base).canonicalFilePath();
  if (!real.startsWith(QLatin1Char('/'))) return std::nullopt;
  int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !trustedOnTheWay(st)) {
    ::close(fd);
    return std::nullopt;
  }
  for (const QString& step : real.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    fd = stepInto(fd, QFile::encodeName(step), false, trustedOnTheWay);
    if (fd < 0) return std::nullopt;
  }
  for (const QString& part : parts) {
    if (!plainPart(part)) {
      ::close(fd);
      return std::nullopt;
    }
    fd = stepInto(fd, QFile::encodeName(part), make, trustedOwn);
    if (fd < 0) return std::nullopt;
  }
  HeldFolder held;
  held.fd_ = fd;
  return held;
#else
  Q_UNUSED(base);
  Q_UNUSED(parts);
  Q_UNUSED(make);
  return std::nullopt;
#endif
}

int HeldFolder::createFile(const QString& name) const {
#ifndef Q_OS_WIN
  if (fd_ < 0 || !plainPart(name)) return -1;
  const QByteArray native = QFile::encodeName(name);
  if (::unlinkat(fd_, native.constData(), 0) != 0 && errno != ENOENT) return -1;
  return ::openat(fd_, native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0600);
#else
  Q_UNUSED(name);
  return -1;
#endif
}

int HeldFolder::openFile(const QString& name) const {
#ifndef Q_OS_WIN
  if (fd_ < 0 || !plainPart(name)) return -1;
  const int fd = ::openat(fd_, QFile::encodeName(name).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
#else
  Q_UNUSED(name);
  return -1;
#endif
}

bool HeldFolder::remove(const QString& name) const {
#ifndef Q_OS_WIN
  if (fd_ < 0 || !plainPart(name)) return false;
  return ::unlinkat(fd_, QFile::encodeName(name).constData(), 0) == 0 || errno == ENOENT;
#else
  Q_UNUSED(name);
  return false;
#endif
}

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

bool openRegularFile(QFile& file, const QString& path, bool followLinks) {
#ifndef Q_OS_WIN
  const QByteArray native = QFile::encodeName(path);
  // Non-blocking, so that a pipe in its place cannot stall the open.
  const int fd = ::open(native.constData(),
                        O_RDONLY | (followLinks ? 0 : O_NOFOLLOW) | O_NONBLOCK | O_CLOEXEC);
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
  if (followLinks ? !QFileInfo(path).isFile() : !isRegularFileNotLink(path)) return false;
  file.setFileName(path);
  return file.open(QIODevice::ReadOnly);
#endif
}

bool keepToOwner(QFileDevice& file) {
#ifndef Q_OS_WIN
  return file.handle() >= 0 && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) == 0;
#else
  return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
}

std::optional<QString> writeWholeFile(const QString& path, const QByteArray& bytes) {
  // QSaveFile would follow a link and replace the file it points to.
  if (isSomethingElseThanAFile(path)) {
    return QStringLiteral("Cannot write %1: something else than a file is in its place").arg(path);
  }
  QSaveFile file(path);
  // The write is only buffered; a full disk shows when it is flushed.
  if (!file.open(QIODevice::WriteOnly) || !keepToOwner(file) || file.write(bytes) != bytes.size() ||
      !file.flush() || !file.commit()) {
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
