#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QFile;
class QFileDevice;

// Folders and files that only this user can touch. The update work folder may lie where another
// user of the computer got first (a shared temporary folder), so every folder on the way is checked
// and every file in it is made new, never opened through a link somebody left there.
namespace hm {

// Makes `base` + `parts` (one folder each) where missing, the new ones readable by this user only,
// and returns the path with a trailing separator. Nothing when a folder cannot be made or cannot be
// trusted: `base` must be a folder of this user or of the system that nobody else can write to, or
// one whose sticky bit keeps others from swapping what is in it; every folder below it must be a
// real folder (no link) of this user that nobody else can write to.
std::optional<QString> makePrivateFolder(const QString& base, const QStringList& parts);

// Whether `path` is such a folder below `base` still (the check of makePrivateFolder, making
// nothing).
bool privateFolderStill(const QString& base, const QStringList& parts);

// A private folder held open: made and checked as makePrivateFolder does, but every folder from the
// root of the file system down is checked too (of this user or of the system, and nobody else can
// write to it unless its sticky bit protects what is in it), one step at a time through
// descriptors and never through a link. Files in it are made, opened and deleted through the held
// folder, so that renaming a folder on the way afterwards changes nothing of what is reached.
class HeldFolder {
 public:
  HeldFolder() = default;
  ~HeldFolder();
  HeldFolder(HeldFolder&& other) noexcept;
  HeldFolder& operator=(HeldFolder&& other) noexcept;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  // Nothing when a folder on the way cannot be made or trusted. `make`: missing folders of
  // `parts` are made, readable by this user only.
  static std::optional<HeldFolder> open(const QString& base, const QStringList& parts, bool make);

  // A new file `name` of this user only, open for reading and writing: whatever lay there under
  // that name is removed first, never followed. The descriptor (the caller closes it), or -1.
  int createFile(const QString& name) const;
  // The regular file `name` itself, open for reading (never a link, folder, device or pipe); -1
  // when there is none.
  int openFile(const QString& name) const;
  // Removes `name` (a file or a link, never what a link points to); true when nothing is left.
  bool remove(const QString& name) const;

 private:
  int fd_ = -1;
};

// Opens `path` for writing as a new file of this user only: whatever lies there under that name, a
// link included, is removed (never followed), and the file is created exclusively. False when it
// cannot be.
bool openNewFile(QFile& file, const QString& path);

// Opens `path` for reading when it is a regular file itself: never through a link (unless
// `followLinks`), never a folder, device or pipe, and never waiting on one. False otherwise.
bool openRegularFile(QFile& file, const QString& path, bool followLinks = false);

// Makes the open file readable and writable by this user only (a QSaveFile: the file that will
// take the name at commit). False when it cannot be.
bool keepToOwner(QFileDevice& file);

// Writes `bytes` as the whole file `path`, or leaves what was there: written beside it and renamed
// into place, readable by this user only. Never through a link, nor over a folder or device. The
// error text, or nothing.
std::optional<QString> writeWholeFile(const QString& path, const QByteArray& bytes);

// Whether `path` names a regular file itself, not a link to one.
bool isRegularFileNotLink(const QString& path);

// Whether something lies at `path` that is not a regular file (a link, a folder, a device).
bool isSomethingElseThanAFile(const QString& path);

}  // namespace hm
