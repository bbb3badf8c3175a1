#pragma once

#include "platform/services.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QObject;

// The update check: a small version file on the update source names the published version and its
// installer; a newer one is announced in the project window's update menu item.
namespace hm {

// The working values of the update code. They keep their values between checks.
extern QString THISAPP;  // the program's file name without folder and extension
extern QString THISVER;  // the running version, normalised
extern QString
    TEMPFLD;  // the work folder: TMP (or the cache folder) + "\Quorvale\" + THISAPP + "\"
extern QString TEMPBASE;  // the folder that TEMPFLD lies in: TMP, or the user's cache folder
extern QString URL;       // the version file's address, then the installer's
extern QString TEMPVER;   // the local copy of the version file
extern QString REPOVER;   // the published version, normalised
extern QString REPOLINE;  // line 1 of the version file as published, which the signature covers
extern QString REPOINS;   // the installer's file name (line 2 of the version file)
extern QString REPOSIG;   // the installer's base64 Ed25519 signature (line 3), or empty
extern QString TEMPINS;   // where the installer is saved
// The public key that installers must be signed with, from the build; empty: no check.
extern QString UPDATEKEY;

// The caption that announces an update; the project window looks for it when the item is clicked.
extern const QString kUpdateAvailable;

// Downloads are capped so that a hostile source cannot fill the disk.
inline constexpr std::int64_t kVersionFileMaxBytes = 64 * 1024;
inline constexpr std::int64_t kInstallerMaxBytes = std::int64_t{1} << 30;

// "1.0.3.12" -> "0001.0000.0003.0012", so that two versions compare as plain texts. Nothing when
// one of the first four fields is missing or not a whole number from 0 to 9999 in plain digits.
std::optional<QString> FmtVersion(const QString& AVERSION);

// What a downloaded version file says. Line 1 is the published version, line 2 the installer's
// file name, line 3 (optional) its signature; later lines are ignored.
struct VersionInfo {
  enum class Status {
    Ok,
    Unprocessable,  // fewer than two lines, or an installer name that is not a plain file name
    NotAVersion,    // line 1 is not a version: the check ends with a log entry, no warning
  };
  Status status = Status::Unprocessable;
  QString version;    // normalised (FmtVersion)
  QString published;  // line 1 as it stands
  QString installer;  // as published
  QString signature;  // trimmed; empty when the file has no third line
};

// Reads the bytes of a version file (UTF-8, lines ended by CRLF, LF or CR).
VersionInfo parseVersionInfo(const QByteArray& bytes);

// Clears the menu item and prepares THISAPP, THISVER, TEMPFLD and UPDATEKEY. On a failure the
// user is warned, the failed step is logged, and the result is false.
bool InitAll(QAction* menuItem);

// Downloads the version file and announces a newer version in the menu item; true exactly when it
// did. Failures are warned about and logged; without an update source nothing happens at all.
// The download holds up the caller (not the user's input, which waits); the project window uses
// FindUpdateLater.
bool FindUpdate(QAction* menuItem);

// The same check, but the window stays usable: the download runs on from the event loop and `done`
// (if any) gets the answer once the menu item has been set. A failure is logged every time but
// warned about once per run only, unless `alwaysWarn` (the user asked). While a check runs, a new
// one joins it. Nothing at all happens without an update source (`done` gets false at once).
void FindUpdateLater(QAction* menuItem, bool alwaysWarn, std::function<void(bool)> done = {});

// Whether a check started by FindUpdateLater is still waiting for its answer.
bool updateCheckRunning();

// Forgets which failures were warned about in this run (a new run; tests).
void forgetUpdateWarnings();

// Downloads the installer named by the last check, from the version file's folder, into TEMPFLD;
// with a key built in, its signature must match too. True when it is ready to start.
bool ExecUpdate();

enum class InstallerFetch {
  Ready,             // downloaded, and with a key built in, its signature proven
  Failed,            // not downloaded (or the work folder cannot be trusted any more)
  SignatureRefused,  // downloaded, but its signature does not hold: deleted again
};
// ExecUpdate with the progress of the download and the reason of a failure.
InstallerFetch fetchInstaller(const Http::Progress& progress);

// The same, but the caller's window stays usable: `done` runs from the event loop once the
// installer is ready or has failed (at once when it cannot even start). When `context` is
// destroyed first, the download stops, the partial file is deleted and `done` never runs.
void fetchInstallerLater(QObject& context, const Http::Progress& progress,
                         std::function<void(InstallerFetch)> done);

// What to start for the installer that the last fetch made ready: the very file that was
// downloaded and checked, reached through the descriptor held on it since ("/proc/self/fd/N"),
// never again by its name. Empty when none is ready.
QString installerProgram();

// Lets go of the installer held ready (tests; a new fetch does it too).
void forgetInstaller();

// An installer name from the network becomes part of a local path: only a plain file name passes,
// with no folder part, "..", drive mark or control character.
bool installerNameAcceptable(const QString& name);

// What the signature on line 3 covers: line 1, a line feed, line 2, a line feed and the SHA-256 of
// the installer's bytes in lower-case hex. So neither an older installer nor another name can be
// served under a newer version.
QByteArray signedText(const QString& versionLine, const QString& installerName,
                      const QByteArray& installerSha256);

// Whether `signatureBase64` is the Ed25519 signature under `publicKeyBase64` of signedText() for
// the installer at `path`.
bool verifyInstaller(const QString& path, const QString& versionLine, const QString& installerName,
                     const QString& signatureBase64, const QString& publicKeyBase64);

}  // namespace hm
