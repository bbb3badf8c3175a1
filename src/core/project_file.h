#pragma once

#include "project_record.h"

#include <QFile>
#include <QString>

#include <memory>

class QLockFile;

namespace hm {

// The lock that keeps a project to one copy of the program: hidden, beside the project file, and
// not matching "*.dat" (".wall.dat.lock" for "wall.dat").
QString projectLockPath(const QString& projectPath);

// Takes the project for this copy while the returned lock lives; nothing when another running
// copy holds it. A lock left by a copy that ended without releasing it (a crash) is taken over, and
// so is one whose owner cannot be read (older than a few seconds) or a link in the lock's place,
// which is removed and never followed.
// Where no lock can be made at all (a folder this user may not write), the lock returned holds
// nothing: the project is not open elsewhere, and saving will tell what is wrong.
std::unique_ptr<QLockFile> lockProject(const QString& projectPath);

// A project file: one 520-byte record at offset 0. Every operation checks what the OS did and
// throws IoError naming the reason and the file; bytes after the record are never touched.
class ProjectFile {
 public:
  // Creates (or replaces) the file with `record` as its only content, and closes it again. Never
  // writes through a link.
  void create(const QString& path, const COM_BINREC& record);
  // Opens an existing file for reading and writing.
  void open(const QString& path);
  void load(COM_BINREC& record);
  void store(const COM_BINREC& record);
  void storeAndClose(const COM_BINREC& record);
  // Closes without writing; nothing happens when the file is not open.
  void close();
  bool isOpen() const { return file_.isOpen(); }
  QString path() const { return file_.fileName(); }

  // Deletes a project file; false when the OS refused.
  static bool remove(const QString& path);

 private:
  // Writes `record` over `base`, the bytes the file held, so that bytes it does not use keep
  // their values.
  void writeRecord(QFile& file, const COM_BINREC& record, const RecordBytes& base);
  // Fails when the path no longer names the file that was opened (it was removed, or another file
  // or a folder took its place): a record written now would go where nobody finds it again.
  void checkStillAtPath();
  QFile file_;
  // The bytes last read from or written to the open file.
  RecordBytes read_{};
  // Which file was opened: its device and inode (outside Windows, where an open file cannot be
  // removed).
  unsigned long long device_ = 0;
  unsigned long long inode_ = 0;
};

}  // namespace hm
