#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QFile;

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

// Opens `path` for writing as a new file of this user only: whatever lies there under that name, a
// link included, is removed (never followed), and the file is created exclusively. False when it
// cannot be.
bool openNewFile(QFile& file, const QString& path);

// Opens `path` for reading when it is a regular file itself: never through a link, never a folder,
// device or pipe. False otherwise.
bool openRegularFile(QFile& file, const QString& path);

// Writes `bytes` as the whole file `path`, or leaves what was there: written beside it and renamed
// into place. Never through a link, nor over a folder or device. The error text, or nothing.
std::optional<QString> writeWholeFile(const QString& path, const QByteArray& bytes);

// Whether `path` names a regular file itself, not a link to one.
bool isRegularFileNotLink(const QString& path);

// Whether something lies at `path` that is not a regular file (a link, a folder, a device).
bool isSomethingElseThanAFile(const QString& path);

}  // namespace hm
