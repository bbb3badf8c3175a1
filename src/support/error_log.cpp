#include "error_log.h"

#include "platform/private_files.h"
#include "platform/services.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace hm {

QStringList ERRLOG;
QString ERRFILENAME;

const QString ERRIGNORE = QStringLiteral(
    "\r\n\r\n"
    "Updates will not be available until this is resolved.\r\n"
    "Please check your Internet connection.\r\n"
    "\r\n"
    "Click OK to continue using the application but you may be missing critical updates.\r\n"
    "\r\n"
    "If this is a new issue and you have not already requested support, please consider "
    "submitting a SUPPORT REQUEST by choosing HELP -> SUPPORT. You will receive progress reports "
    "as the error is investigated and resolved.");

namespace {

// Entries of this run that no log file holds yet. A reload of the log keeps them, so that what was
// logged while a child window was open is still there when the window closes.
QStringList PENDING;

// A log file bigger than this is read from its end only.
constexpr qint64 kReadBackMaxBytes = 4 << 20;
constexpr qint64 kReadChunk = 64 << 10;

#ifdef Q_OS_WIN
constexpr char kLineEnd[] = "\r\n";
#else
constexpr char kLineEnd[] = "\n";
#endif

QStringList newest(const QStringList& entries) {
  return entries.size() > kErrLogMaxEntries ? entries.mid(entries.size() - kErrLogMaxEntries)
                                            : entries;
}

// The last kErrLogMaxEntries lines of the file, read from its end: a log that grew large is never
// read whole. Nothing when it is not a regular file or cannot be read.
std::optional<QStringList> readNewestLines(const QString& path);

// Lines of a text read back: CR LF, LF and a lone CR all end a line; the last line end adds no
// entry, but an empty line in between is an entry of its own.
QStringList splitLines(const QString& text) {
  QStringList lines;
  QString current;
  bool open = false;  // a line has begun that no line end has closed yet
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
      lines.append(current);
      current.clear();
      open = false;
    } else {
      current.append(c);
      open = true;
    }
  }
  if (open) lines.append(current);
  return lines;
}

// Replaces the file with the entries; false when it could not. QSaveFile writes beside the target
// and renames at commit, so a failed write leaves the old file as it was, not half written.
bool writeLogFile(const QString& path, const QStringList& entries) {
  // Never written through a link (QSaveFile would follow it and replace what it points to), nor
  // over a folder or a device that sits where the log should be.
  if (isSomethingElseThanAFile(path)) return false;
  QByteArray bytes;
  for (const QString& entry : newest(entries)) {
    bytes += entry.toUtf8();
    bytes += kLineEnd;
  }
  QSaveFile file(path);
  // The write is only buffered; a full disk shows when it is flushed, and commit() would put the
  // short file in place of the old one without a word.
  // The log tells what the user did and where their files are: for their eyes only.
  if (!file.open(QIODevice::WriteOnly) || !keepToOwner(file) || file.write(bytes) != bytes.size() ||
      !file.flush()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

std::optional<QStringList> readNewestLines(const QString& path) {
  QFile file;
  // Only a regular file is read: a link, a folder or a device in its place counts as no log at
  // all, and a pipe must not stall the activation of the project window.
  if (!openRegularFile(file, path)) return std::nullopt;
  const qint64 size = file.size();
  qint64 start = size;
  QByteArray bytes;
  qint64 lineEnds = 0;
  // CR LF counts twice here, so this reads enough lines either way.
  while (start > 0 && size - start < kReadBackMaxBytes && lineEnds <= 2 * (kErrLogMaxEntries + 1)) {
    const qint64 length = std::min(kReadChunk, start);
    start -= length;
    if (!file.seek(start)) return std::nullopt;
    const QByteArray chunk = file.read(length);
    if (chunk.size() != length) return std::nullopt;
    lineEnds += chunk.count('\n') + chunk.count('\r');
    bytes.prepend(chunk);
  }
  QStringDecoder decode(QStringDecoder::Utf8);  // skips a byte-order mark left by an editor
  QStringList lines = splitLines(decode(bytes));
  // Begun in the middle of the file: the first line is only the end of one.
  if (start > 0 && !lines.isEmpty()) lines.removeFirst();
  return newest(lines);
}

}  // namespace

void DefineErrLog() {
  ERRLOG.clear();
  PENDING.clear();
}

bool OpenErrLog() {
  ERRLOG.clear();
  if (!ERRFILENAME.isEmpty()) {
    if (const std::optional<QStringList> lines = readNewestLines(ERRFILENAME)) ERRLOG = *lines;
  }
  // Only entries that reached a file count as unreported; this run's own follow them.
  const bool unreported = !ERRLOG.isEmpty();
  ERRLOG += PENDING;
  return unreported;
}

void LogError(const QString& AUnit, const QString& ASect, const QString& AMsg, bool AShow) {
  if (AShow) services().dialogs->message(AMsg);
  const QString stamp = services().clock->now().toString(QStringLiteral("yyyy-MM-dd hh:mm "));
  const QString entry = stamp + AUnit + QLatin1Char(' ') + ASect + QLatin1Char(' ') + AMsg;
  ERRLOG.append(entry);
  PENDING.append(entry);
}

void CloseErrLog() noexcept {
  if (ERRFILENAME.isEmpty()) return;
  try {
    if (writeLogFile(ERRFILENAME, ERRLOG)) PENDING.clear();
  } catch (...) {
    // The program is closing; there is nobody left to tell.
  }
  ERRLOG.clear();
}

void ClearErrLog() noexcept {
  ERRLOG.clear();
  PENDING.clear();
  if (ERRFILENAME.isEmpty()) return;
  try {
    writeLogFile(ERRFILENAME, ERRLOG);
  } catch (...) {
    // The errors stay in the file and are offered again; nothing else is lost.
  }
}

void CustomErr(const QString& AUnit, const QString& ASect, const QString& AErr) {
  LogError(AUnit, ASect, AErr, false);
  services().dialogs->warning(QStringLiteral("Possible Bug?"), AErr + ERRIGNORE);
}

}  // namespace hm
